#!/usr/bin/env bash
# The alert window and the keyboard, with the real program on a private Xvfb display with a
# window manager, driven by real X input (xdotool). Alpha (peer 1) shows alert windows; gamma
# (peer 3) is the test peer that writes to it. Checks, in order:
#   - while another application (xmessage) has the keyboard's focus, gamma's message opens an
#     alert window on alpha and the focus stays with the other application;
#   - moved by the person down to the screen's bottom edge, then activated and typed into, the
#     alert window shows its reply field with what was typed and grows upwards as it must to stay
#     wholly on the screen; Return sends the reply to gamma as a hang-up, as "Zib" does.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: alertFocusLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_alert_focus_lab Xvfb openbox xdotool xmessage import
labTestBegin app_alert_focus_lab hfocus
labTestUp 3
labOutputs=(a.out "$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1)
G=$("$labTool" addr "$name" 3)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
newMainWindow "" >/dev/null || fail "alpha's main window did not show"
"$labTool" exec "$name" 3 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"

# Another application has the keyboard when the message arrives.
xmessage -name other -title "Other application" "typing elsewhere" &
labPids+=($!)
other=$(oneWindow 10 "^Other application$") || fail "no other application's window"
front "$other"
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" alpha "$A" "Are you there?" 60 \
  >"$work/converse.out" 2>&1 &
conversePid=$!
labPids+=($conversePid)
win=$(oneWindow 20 "^Message from gamma on ") || fail "no alert window from gamma: [$win]"
sleep 1
shot alert-arrived
[ "$(xdotool getactivewindow)" = "$other" ] ||
  fail "the alert window took the keyboard's focus from the other application"
echo "ok: the alert window opened without taking the focus from another application"

# The person moves the alert window down to the screen's bottom edge, then activates it and
# types: the window grows a row for the reply field, which shows what is typed (see the picture),
# and comes up so that the whole of it stays on the screen.
height() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }
top() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: [0-9-]*,\([0-9-]*\).*/\1/p'; }
screenHeight=$(xdotool getdisplaygeometry | cut -d' ' -f2)
before=$(height "$win")
# The window manager may place the frame rather than the window: a first move tells by how much.
wanted=$((screenHeight - before - 8))
x windowmove --sync "$win" 40 "$wanted"
sleep 0.5
x windowmove --sync "$win" 40 $((2 * wanted - $(top "$win")))
sleep 0.5
low=$(top "$win")
((low + before <= screenHeight && low + before + 40 > screenHeight)) ||
  fail "the alert window was not moved low: top $low, $before high, screen $screenHeight high"
front "$win"
x type --delay 50 "On my way"
sleep 0.5
shot reply-typed
after=$(height "$win")
((after > before)) || fail "the alert window shows no reply field ($before high, then $after)"
echo "ok: activated, the alert window grew from $before to $after high to show its reply field"
grown=$(top "$win")
((grown + after <= screenHeight)) ||
  fail "the grown alert window runs past the screen's bottom: top $grown, $after high, screen $screenHeight high"
echo "ok: moved low by the person, the grown alert window came up from $low to $grown, inside the screen"
x key Return
wait "$conversePid" || fail "no reply to Return: $(cat "$work/converse.out")"
grep -qF "received hang alpha autoreply=0: On my way" "$work/converse.out" ||
  fail "Return: $(cat "$work/converse.out")"
oneWindow 3 "^Message from gamma on " >/dev/null && fail "Return left the alert window open"
echo "ok: Return in the reply field sent gamma the typed text as a hang-up"
echo "PASS"
