# Shared by the lab tests of the password lock (sourced after labTestCommon.sh, not run): alpha is
# the real program as peer `$k` (1 unless set), gamma the test peer 2 at `$G` that writes to it at
# `$A`. Below: what of alpha shows, bounded checks that hold for a while, and starting, stopping
# and launching alpha again.

# alpha's visible windows, one "ID WIDTH TITLE" line each (the tray's icon, docked in the tray,
# is the tray's).
shown() {
  local id w
  for id in $(xdotool search --onlyvisible --pid "$alphaPid" 2>/dev/null); do
    w=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    [ -n "$w" ] && ((w > 60)) && echo "$id $w $(xdotool getwindowname "$id")"
  done
}
# What shows, and which window has the keyboard, for a failure's message.
listShown() {
  echo "$(shown | cut -d' ' -f3- | paste -sd,); the keyboard's: $(xdotool getactivewindow getwindowname 2>&1 | head -1)"
}
# Nothing of alpha shows.
nothing() { [ -z "$(shown)" ]; }
# Only the unlock prompt shows: one window titled "Quillet", far narrower than the main window.
onlyPrompt() {
  local s
  s=$(shown)
  [ "$(wc -l <<<"$s")" = 1 ] && [[ "$s" =~ ^[0-9]+\ ([0-9]+)\ Quillet$ ]] &&
    ((BASH_REMATCH[1] < 450))
}
# Nothing but, at most, the prompt (which an arrival may bring up, without the keyboard).
atMostPrompt() { nothing || onlyPrompt; }
promptId() { shown | awk '{print $1}'; }
# The main window shows.
mainShows() { shown | awk '$2 >= 450 && $3 == "Quillet"' | grep -q .; }
# Holds for SECONDS: fails when CHECK stops holding (a window may come up late).
holds() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    "${@:2}" || return 1
    sleep 0.1
  done
}
expectPrompt() {
  waitFor 10 onlyPrompt || fail "$1: not the prompt alone: [$(listShown)]"
  holds 1 onlyPrompt || fail "$1: more than the prompt: [$(listShown)]"
}

startAlpha() {
  "$labTool" run "$name" "${k:-1}" --display "$DISPLAY" --program "$quillet" >>"$work/a.out" 2>&1 &
  labPids+=($!)
  main=$(newMainWindow "") || fail "alpha shows no window"
  alphaPid=$(xdotool getwindowpid "$main") || fail "alpha's window names no process"
}
stopAlpha() {
  kill -TERM "$alphaPid"
  waitFor 30 sh -c "! kill -0 $alphaPid 2>/dev/null" || fail "alpha did not quit"
}
# A later launch, with the files named: hands them over and ends.
laterLaunch() {
  timeout 30 "$labTool" run "$name" "${k:-1}" --display "$DISPLAY" --program "$quillet" "$@" \
    >>"$work/later.out" 2>&1 || fail "a later launch failed or did not end"
}
message() {
  "$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "$1" 30 >"$work/send.out" 2>&1 ||
    fail "gamma's message: $(cat "$work/send.out")"
}
