#!/usr/bin/env bash
# A peer's right-to-left override, with the real program on a private Xvfb display with a window
# manager, driven by real X input (xdotool). Alpha (peer 1) shows alert windows; gamma (peer 3)
# is the test peer that writes to it. Checks:
#   - gamma's "invoice" + RLO + "txt.exe www.ab.cd" opens an alert window on alpha, which shows
#     "txt.exe" in the order it was written with a mark where the override was (see the
#     picture), and the line selected there with the mouse gives the X selection the text
#     exactly as it came (xclip);
#   - beta (peer 2), which shows no alert windows, shows it in its transcript the same way (see
#     the picture), and Select All and Copy there give the text as it came.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: bidiLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_bidi_lab Xvfb openbox xdotool xclip import
labTestBegin app_bidi_lab hbidi
labTestUp 3
labOutputs=(a.out b.out "$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1)
B=$("$labTool" addr "$name" 2) G=$("$labTool" addr "$name" 3)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
main=$(newMainWindow "") || fail "alpha's main window did not show"
"$labTool" exec "$name" 3 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"

text=$(printf 'invoice\u202etxt.exe www.ab.cd')
"$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "$text" 30 >"$work/send.out" 2>&1 ||
  fail "message: $(cat "$work/send.out")"
win=$(oneWindow 20 "^Message from gamma on ") || fail "no alert window from gamma: [$win]"
front "$win"
# The message field: 25, 14 (326 x 129) in the window's design; a triple click takes its first
# line, and the selection goes to the X selection.
x mousemove --window "$win" 60 24
x click --repeat 3 --delay 80 1
sleep 0.5
shot alert
selected=$(xclip -o -selection primary 2>/dev/null)
[ "$selected" = "$text" ] ||
  fail "the selection gives [$(od -An -c <<<"$selected" | tr -s ' ')], not the text as it came"
echo "ok: the alert window's selection gives the text with its override, as it came"

# Beta shows no alert windows: the message goes to its transcript. A click in the transcript,
# Select All and Copy put the transcript on the clipboard, the message as it came.
"$labTool" exec "$name" 2 "$seed" beta --no-alert-windows >/dev/null || fail "seed beta"
"$labTool" run "$name" 2 --display "$DISPLAY" --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
betaMain=$(newMainWindow "$main") || fail "beta's main window did not show"
"$labTool" exec "$name" 3 "$peer" ping gamma "$G" beta "$B" 30 >"$work/ping2.out" 2>&1 ||
  fail "beta does not answer: $(cat "$work/ping2.out")"
"$labTool" exec "$name" 3 "$peer" send gamma "$G" beta "$B" "$text" 30 >"$work/send2.out" 2>&1 ||
  fail "message to beta: $(cat "$work/send2.out")"
waitForText "$work/b.out" 10 "transcript: gamma:" || fail "beta's transcript shows no message"
front "$betaMain"
# The transcript: the upper left of the main window, below the buttons row.
x mousemove --window "$betaMain" 100 150
x click 1
x key ctrl+a ctrl+c
sleep 0.5
shot transcript
copied=$(xclip -o -selection clipboard 2>/dev/null | tr '\r' '\n')
[ "$copied" = "gamma: $text" ] ||
  fail "the transcript copies as [$(od -An -c <<<"$copied" | tr -s ' ')], not the text as it came"
echo "ok: the transcript's copy gives the text with its override, as it came"
echo "PASS"
