#!/usr/bin/env bash
# The alert and active-reply windows of the real program, on a private Xvfb display with a window
# manager, driven by real X input (xdotool). Alpha (peer 1) shows alert windows; beta (peer 2)
# has the automatic reply "Gone Home" active; gamma (peer 3) is the test peer that writes to
# them and prints what comes back. Checks, in order:
#   - gamma's message opens an alert window on alpha titled "Message from gamma on ...", and a
#     second message joins that window instead of opening another;
#   - Ctrl+1 in the alert window sends gamma the first quick reply, "Yes.", as an "alert";
#   - the last quick-reply button (one Shift+Tab back from the reply field, then Space) sends
#     gamma its text as a hang-up;
#   - the automatic reply's text, edited in beta's window, is what gamma receives.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: alertsLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_alerts_lab halerts
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || {
    echo "app_alerts_lab: skipped: needs $tool"
    exit 0
  }
done
labTestUp 3
export LC_ALL=en_US.UTF-8 TZ=UTC  # the title's date as the tests everywhere read it

A=$("$labTool" addr "$name" 1)
B=$("$labTool" addr "$name" 2) G=$("$labTool" addr "$name" 3)
mkdir -p "$work/shots"

fail() {
  echo "FAIL: $*"
  for f in a.out b.out; do [ -f "$work/$f" ] && { echo "--- $f"; tail -30 "$work/$f"; }; done
  shot failure
  exit 1
}

# A free display of our own.
for ((d = 60; d < 100; d++)); do [ -e "/tmp/.X11-unix/X$d" ] || break; done
export DISPLAY=":$d"
xvfbOut=$("$labTool" xvfb "$DISPLAY") || fail "no Xvfb: $xvfbOut"
labPids+=("$(sed -n 's/.*pid \([0-9]*\).*/\1/p' <<<"$xvfbOut")")
openbox >"$work/openbox.out" 2>&1 &
labPids+=($!)

shot() { import -window root "$work/shots/$1.png" 2>/dev/null || true; }

# Waits up to $1 seconds for exactly one window whose title matches $2; prints its id.
oneWindow() {
  local i ids
  for ((i = 0; i < $1 * 10; i++)); do
    ids=$(xdotool search --onlyvisible --name "$2" 2>/dev/null)
    [ "$(wc -w <<<"$ids")" = 1 ] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  echo "$ids"
  return 1
}

"$labTool" exec "$name" 1 "$seed" alpha >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta >/dev/null || fail "seed beta"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 2 --display "$DISPLAY" \
  --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
"$labTool" exec "$name" 3 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"

# An alert window, and a second message that joins it.
"$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "Are you there?" 30 \
  >"$work/send1.out" 2>&1 || fail "first message: $(cat "$work/send1.out")"
win=$(oneWindow 20 "^Message from gamma on ") || fail "no alert window from gamma: [$win]"
title=$(xdotool getwindowname "$win")
[[ "$title" =~ ^Message\ from\ gamma\ on\ [0-9]{1,2}:[0-9]{2}:[0-9]{2}\ [AP]M\ UTC\ [0-9]{1,2}/[0-9]{1,2}/[0-9]{2}$ ]] ||
  fail "alert window title: $title"
"$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "Second message" 30 \
  >"$work/send2.out" 2>&1 || fail "second message: $(cat "$work/send2.out")"
sleep 1
win2=$(oneWindow 5 "^Message from gamma on ") || fail "the second message opened another window"
[ "$win2" = "$win" ] || fail "the second message's window is another one"
shot 1-alert
echo "ok: gamma's messages share one alert window titled \"$title\""

# Ctrl+1: the first quick reply as an alert.
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" alpha "$A" "Lunch?" 40 \
  >"$work/ctrl1.out" 2>&1 &
conversePid=$!
labPids+=($conversePid)
# The key answers the window once the new message is in it.
waitFor "$work/ctrl1.out" 20 "delivered" || fail "Lunch? was not delivered"
sleep 0.5
xdotool windowactivate --sync "$win" && xdotool key --window "$win" ctrl+1
wait "$conversePid" || fail "no reply to Ctrl+1: $(cat "$work/ctrl1.out")"
grep -qF "received alert alpha autoreply=0: Yes." "$work/ctrl1.out" ||
  fail "Ctrl+1: $(cat "$work/ctrl1.out")"
oneWindow 5 "^Message from gamma on " >/dev/null && fail "Ctrl+1 left the alert window open"
shot 2-after-ctrl1
echo "ok: Ctrl+1 sent gamma \"Yes.\" as an alert"

# A quick-reply button: the row's last, one step back from the reply field.
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" alpha "$A" "Can I call?" 40 \
  >"$work/button.out" 2>&1 &
conversePid=$!
labPids+=($conversePid)
waitFor "$work/button.out" 20 "delivered" || fail "Can I call? was not delivered"
win=$(oneWindow 20 "^Message from gamma on ") || fail "no alert window for the button"
xdotool windowactivate --sync "$win" && sleep 0.5 && xdotool key --window "$win" shift+Tab space
wait "$conversePid" || fail "no reply to the button: $(cat "$work/button.out")"
grep -qF "received hang alpha autoreply=0: Please tell them to hold." "$work/button.out" ||
  fail "button: $(cat "$work/button.out")"
echo "ok: a quick-reply button sent gamma a hang-up"

# The automatic reply as edited in its window.
arwin=$(oneWindow 20 "^Quillet AutoReply$") || fail "no active automatic reply window on beta"
shot 3-autoreply
xdotool windowactivate --sync "$arwin" && sleep 0.5 &&
  xdotool key --window "$arwin" ctrl+a BackSpace && xdotool type --window "$arwin" "Back at nine"
sleep 0.5
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" beta "$B" "Where are you?" 40 \
  >"$work/auto.out" 2>&1 || fail "no automatic reply: $(cat "$work/auto.out")"
grep -qF "received hang beta autoreply=1: Back at nine (AutoReply)" "$work/auto.out" ||
  fail "automatic reply: $(cat "$work/auto.out")"
shot 4-done
echo "ok: the automatic reply as edited in its window reached gamma"
echo "PASS"
