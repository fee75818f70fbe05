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
#   - the automatic reply's text, edited in beta's window, is what gamma receives;
#   - a reminder chosen in alpha's main window ("Custom…", one minute) holds the message until
#     then and it reaches gamma with its "Mdelay".
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: alertsLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_alerts_lab Xvfb openbox xdotool import
labTestBegin app_alerts_lab halerts
labTestUp 3
labOutputs=(a.out b.out "$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC  # the title's date as the tests everywhere read it

A=$("$labTool" addr "$name" 1)
B=$("$labTool" addr "$name" 2) G=$("$labTool" addr "$name" 3)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha --reminder-default d1.0 --log-level 5 >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta >/dev/null || fail "seed beta"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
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
shot alert
echo "ok: gamma's messages share one alert window titled \"$title\""

# Ctrl+1: the first quick reply as an alert.
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" alpha "$A" "Lunch?" 40 \
  >"$work/ctrl1.out" 2>&1 &
conversePid=$!
labPids+=($conversePid)
# The key answers the window once the new message is in it.
waitForText "$work/ctrl1.out" 20 "delivered" || fail "Lunch? was not delivered"
sleep 0.5
xdotool windowactivate --sync "$win" && xdotool key --window "$win" ctrl+1
wait "$conversePid" || fail "no reply to Ctrl+1: $(cat "$work/ctrl1.out")"
grep -qF "received alert alpha autoreply=0: Yes." "$work/ctrl1.out" ||
  fail "Ctrl+1: $(cat "$work/ctrl1.out")"
oneWindow 5 "^Message from gamma on " >/dev/null && fail "Ctrl+1 left the alert window open"
shot after-ctrl1
echo "ok: Ctrl+1 sent gamma \"Yes.\" as an alert"

# A quick-reply button: the row's last, one step back from the reply field.
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" alpha "$A" "Can I call?" 40 \
  >"$work/button.out" 2>&1 &
conversePid=$!
labPids+=($conversePid)
waitForText "$work/button.out" 20 "delivered" || fail "Can I call? was not delivered"
win=$(oneWindow 20 "^Message from gamma on ") || fail "no alert window for the button"
xdotool windowactivate --sync "$win" && sleep 0.5 && xdotool key --window "$win" shift+Tab space
wait "$conversePid" || fail "no reply to the button: $(cat "$work/button.out")"
grep -qF "received hang alpha autoreply=0: Please tell them to hold." "$work/button.out" ||
  fail "button: $(cat "$work/button.out")"
echo "ok: a quick-reply button sent gamma a hang-up"

# The automatic reply as edited in its window.
arwin=$(oneWindow 20 "^Quillet AutoReply$") || fail "no active automatic reply window on beta"
shot autoreply
xdotool windowactivate --sync "$arwin" && sleep 0.5 &&
  xdotool key --window "$arwin" ctrl+a BackSpace && xdotool type --window "$arwin" "Back at nine"
sleep 0.5
"$labTool" exec "$name" 3 "$peer" converse gamma "$G" beta "$B" "Where are you?" 40 \
  >"$work/auto.out" 2>&1 || fail "no automatic reply: $(cat "$work/auto.out")"
grep -qF "received hang beta autoreply=1: Back at nine (AutoReply)" "$work/auto.out" ||
  fail "automatic reply: $(cat "$work/auto.out")"
shot autoreply-edited
echo "ok: the automatic reply as edited in its window reached gamma"

# A reminder chosen in alpha's main window: "Custom…", the last choice of the menu of the clock
# button beside the composing field, opens the custom dialog preset (by alpha's seed) to one
# minute, and OK takes it. The message waits on alpha until then and reaches gamma with it.
"$labTool" exec "$name" 3 "$peer" listen gamma "$G" alpha "$A" 150 "Call Bob back" \
  >"$work/remind.out" 2>&1 &
listenPid=$!
labPids+=($listenPid)
waitForText "$work/remind.out" 20 "hello alpha" || fail "gamma does not listen: $(cat "$work/remind.out")"
waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 20 "gamma" ||
  fail "alpha's list of users does not name gamma"
choose "$alphaMain" g
x type --delay 50 "Call Bob back"
# The button: 314, 404 (36 x 22) in the 582-wide design, kept at its distance to the right and
# bottom edges; its middle is 21 above the bottom while the quick replies are hidden.
read -r w h <<<"$(xdotool getwindowgeometry "$alphaMain" |
  sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
totalNow() { echo $(($(date +%s) + 2082844800)); }  # total seconds: from 1904 rather than 1970
chosen=$(totalNow)
x mousemove --window "$alphaMain" $((w - 250)) $((h - 21))
x click 1
sleep 0.5
shot reminder-menu
# Off the menu, so that no choice is under the pointer: Up then takes the last, "Custom…".
x mousemove --window "$alphaMain" 5 5
x key Up Return
dialog=$(oneWindow 10 "^Reminder$") || fail "\"Custom…\" opened no reminder dialog"
shot reminder-dialog
# OK: 185, 140 (69 x 20) in the dialog's design. (Return stays in its value field.)
x mousemove --window "$dialog" 219 150
x click 1
oneWindow 5 "^Reminder$" >/dev/null && fail "the reminder dialog stayed open"
sleep 0.5
compose "$alphaMain"
x key Return
sent=$(totalNow)
waitForText "$work/a.out" 5 "transcript: alpha: Call Bob back" || fail "alpha did not send"
wait "$listenPid" || fail "gamma got no message: $(cat "$work/remind.out")"
arrived=$(totalNow)
grep -qF "received alert alpha autoreply=0: Call Bob back" "$work/remind.out" ||
  fail "reminder: $(cat "$work/remind.out")"
delay=$(sed -n 's/^Mdelay \([0-9]*\)$/\1/p' "$work/remind.out")
[ -n "$delay" ] || fail "the message carries no Mdelay: $(cat "$work/remind.out")"
# A minute after OK, which came between the choice and the send.
((delay >= chosen + 59 && delay <= sent + 61)) ||
  fail "Mdelay is $((delay - chosen)) s after the choice and $((delay - sent)) s after the send"
((arrived >= delay - 2)) || fail "the message arrived $((delay - arrived)) s before its reminder"
shot reminder-sent
echo "ok: a reminder in one minute, chosen in alpha's main window, reached gamma then as Mdelay" \
  "(chosen at $((chosen - delay)) s, sent at $((sent - delay)) s, arrived at $((arrived - delay)) s)"
echo "PASS"
