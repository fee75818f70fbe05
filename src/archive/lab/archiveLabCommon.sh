# Shared by the archive's lab tests (sourced after labTestCommon.sh, not run). Expects `$work`,
# and alpha's output in $work/a.out.

# clickAt WINDOW X Y: a click at (X, Y) inside WINDOW.
clickAt() {
  x mousemove --window "$1" "$2" "$3"
  x click 1
  sleep 0.3
}

# openArchives: opens the archive window from alpha's main window `$AW` (Window > Archives
# Window, Ctrl+E) and sets `$ARCH` to it, with its places below the menu bar: the folder pop-up
# at the top left (`$popupX`, `$popupY`), the list's first row below the buttons and the list's
# header (`$rowX`, `$rowY`).
openArchives() {
  front "$AW"
  x key ctrl+e
  ARCH=$(newWindow 20 '^Archives$') || fail "no archive window"
  front "$ARCH"
  sleep 1
  popupX=60 popupY=50 rowX=60 rowY=100
}

# popUp KEY...: opens the folder pop-up of the archive window `$ARCH` (at `$popupX`, `$popupY`)
# and walks its items with the keys.
popUp() {
  clickAt "$ARCH" "$popupX" "$popupY"
  sleep 0.3
  x key "$@"
  sleep 1
}

# hangUpForANote WINDOW: the main window WINDOW (beta's) chooses alpha, writes "hello archive"
# and hangs up; alpha, which archives on hang-up, asks for a note, which gets "lab note". Tab goes
# from the composition field to the recipient list, and twice to Hang up.
hangUpForANote() {
  local note
  choose "$1" a
  x type --delay 40 "hello archive"
  x key Return
  waitForText "$work/a.out" 20 "transcript: beta: hello archive" || fail "alpha did not get beta's text"
  compose "$1"
  x key Tab Tab space
  note=$(newWindow 20 '^Archive Transcript$') || fail "alpha asked for no note on the hang-up"
  front "$note"
  x type --delay 40 "lab note"
  shot note
  x key Return
}
