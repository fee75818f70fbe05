#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace quillet::betaStuff {

#if defined(__cpp_lib_source_location)
using sourcePlace = std::source_location;
#else
// Where a call was made, for a compiler whose C++ library offers no std::source_location (the
// clang that builds the fuzz targets against Debian 12's library): the same three facts from
// the compilers' builtins. The function is then named without its class.
struct sourcePlace {
  static constexpr sourcePlace current(const char* function = __builtin_FUNCTION(),
                                       const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) noexcept {
    sourcePlace here;
    here.function_ = function;
    here.file_ = file;
    here.line_ = line;
    return here;
  }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

  const char* function_ = "";
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

// How the reporter reaches the user and ends the program. The core is headless, so these are
// hooks: the UI layer installs a real message box at start-up, and tests install fakes.
struct betaHooks {
  // Shows the report in a modal box with an OK button. Default: the text on stderr.
  std::function<void(const QString& message)> showMessage;
  // Asks the program to end. Default: QCoreApplication::exit(1), queued so that it takes effect
  // when the event loop next runs (also one not yet started); with no application object at
  // all, std::exit(1). An unexpected error is not a success, hence the non-zero code.
  std::function<void()> quit;
};

// The hooks in force. Replace members to change them; `defaultHooks()` gives the originals.
betaHooks& hooks();
betaHooks defaultHooks();

// Reports an unexpected runtime error caught at `place` and ends the program: the kind (named
// after the first of our exception types in core/exceptions.h that it is, else
// "unknownExceptionType"), " in ", `place` and ":  " is logged at level 1 under
// "betaException", shown in the box unless the application is already quitting, and the quit
// is asked. EndException and ThreadEndException pass unreported. The report is not logged
// through a logger that is itself in the middle of an entry, and a report raised while one is
// under way only asks the quit again, so a failing logger or hook cannot loop.
void betaException(const std::exception& exception, const QString& place);

// Names a place in the code for a report: the function, then the file under src and the line,
// as in "XJnode::readyRead (transport/XJnode.cpp:120)".
QString placeOf(const sourcePlace& where);

template <class Body, class Place>
auto runReporting(Body& body, const Place& place) -> std::invoke_result_t<Body&> {
  try {
    return body();
  } catch (const std::exception& e) {
    betaException(e, place());
  } catch (...) {
    betaException(std::runtime_error("unknown"), place());
  }
  using result = std::invoke_result_t<Body&>;
  if constexpr (!std::is_void_v<result>) return result{};
}

// Runs `body`; any exception it throws goes to `betaException` with the place of the call, and
// then a default value is returned. Put it where control enters from outside (a socket, timer or
// signal handler, a menu or button action, a start-up or quit step, a callback posted back from
// a worker), so that no exception reaches Qt's event loop; code called from there needs none.
template <class Body>
auto guarded(Body&& body, sourcePlace where = sourcePlace::current())
    -> std::invoke_result_t<Body&> {
  return runReporting(body, [&] { return placeOf(where); });
}

// The same, with a detail that the place alone cannot give (the peer of a connection, the
// message of a window) after the place.
template <class Body>
auto guarded(Body&& body, const QString& detail, sourcePlace where = sourcePlace::current())
    -> std::invoke_result_t<Body&> {
  return runReporting(body, [&] { return placeOf(where) + u' ' + detail; });
}

// Makes `body` a guarded handler to give a signal, a timer or a posted callback: the callable it
// returns runs `body` with the arguments it is called with (as many as `body` takes), guarded as
// above with the place where it was made, the line that connects it. So the handler is an entry
// with a guard of its own and its callees need none:
//   connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_Action(); }));
template <class Body>
auto guardedSlot(Body body, sourcePlace where = sourcePlace::current()) {
  return [body = std::move(body),
          where](auto&&... args) mutable -> std::invoke_result_t<Body&, decltype(args)...> {
    return guarded([&] { return body(std::forward<decltype(args)>(args)...); }, where);
  };
}

}  // namespace quillet::betaStuff
