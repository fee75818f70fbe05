# Installs the build into PREFIX and checks what a desktop needs to offer the program: the
# program, its media module, its resources, an application entry that starts the installed program, and its icon.
# Usage: cmake -DBUILD=<build folder> -DPREFIX=<empty folder to install into> -P installCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB_RECURSE media RELATIVE "${PREFIX}" "${PREFIX}/lib*/quillet5/libquillet_media.so")
if(NOT media)
  message(FATAL_ERROR "not installed: the media module")
endif()
foreach(f bin/quillet share/quillet5/QuilletNew.wav share/quillet5/logoBig.png
          share/applications/quillet5.desktop share/icons/hicolor/scalable/apps/quillet5.svg)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/quillet5.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Quillet 5" "Icon=quillet5"
             "Exec=\"${PREFIX}/bin/quillet\" %F")
  list(FIND entry "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the application entry lacks the line ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "installed layout checked")
