#!/usr/bin/env bash
# The main window end to end: alpha (peer 1) and beta (peer 2), each the real program on one
# Xvfb display with openbox, typed at and clicked with real X input (xdotool). Checks, in order:
#   - alpha types "b" and Return in the recipient list (beta is chosen), then "hello" and
#     Return in the composition field: beta's transcript shows it, and alpha's its echo;
#   - beta clicks Hang up: alpha's transcript shows beta's hang-up;
#   - alpha chooses beta again and types Ctrl+1: beta gets the quick reply "Yes.";
#   - a second launch of alpha with a file and a folder attaches them; Return sends them to
#     beta, whose copies, unpacked from the bundle, equal the originals;
#   - the same from beta to alpha.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: mainWindowLab.sh LAB QUILLET SEED FIXTURES. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 fixtures=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools mainwindow_lab Xvfb openbox xdotool
labTestBegin mainwindow_lab mwlab
labTestUp 2
labOutputs=(a.out b.out)
storage() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5"; }
labDisplay

labStartAlphaBeta "$seed" "$quillet"
shot started

choose "$A" b
x type --delay 50 hello
x key Return
waitForText "$work/b.out" 20 "transcript: alpha: hello" || fail "beta's transcript lacks alpha's hello"
waitForText "$work/a.out" 1 "transcript: alpha: hello" || fail "alpha's transcript lacks its echo"
shot hello
echo "ok: alpha's message is in beta's transcript and alpha's echo in its own"

# From the composition field Tab reaches the list, then Hang up (Send, disabled, is passed by).
compose "$B"
x key Tab Tab space
waitForText "$work/a.out" 20 "[Hang Up]" || fail "alpha's transcript lacks beta's hang-up"
grep -F "[Hang Up]" "$work/a.out" | grep -qF "transcript: beta:" ||
  fail "the hang-up in alpha's transcript is not beta's"
shot hangup
echo "ok: beta's hang-up is in alpha's transcript"

choose "$A" b
x key ctrl+1
waitForText "$work/b.out" 20 "transcript: alpha: Yes." || fail "Ctrl+1 sent no \"Yes.\" to beta"
sleep 1
[ "$(grep -cF "transcript: alpha: Yes." "$work/b.out")" = 1 ] || fail "Ctrl+1 sent more than once"
shot quickreply
echo "ok: Ctrl+1 sent \"Yes.\" once"

# Sends the fixtures from peer $1 (window $2) to the other, whose storage is $3 and output $4.
sendFixtures() {
  local before
  before=$(find "$3/Data" -path '*attachments*' -name notes.txt 2>/dev/null | wc -l)
  timeout 30 "$labTool" run "$name" "$1" --display "$DISPLAY" --program "$quillet" \
    "$fixtures/notes.txt" "$fixtures/folder" >"$work/second$1.out" 2>&1 ||
    fail "peer $1's second launch did not end by itself: $(cat "$work/second$1.out")"
  compose "$2"
  x key Return
  local i copy=""
  for ((i = 0; i < 300; i++)); do
    copy=$(find "$3/Data" -path '*attachments*' -name notes.txt 2>/dev/null | sort | tail -1)
    [ -n "$copy" ] && [ "$(find "$3/Data" -path '*attachments*' -name notes.txt | wc -l)" -gt "$before" ] && break
    copy=""
    sleep 0.1
  done
  [ -n "$copy" ] || fail "peer $1's attachments were not unpacked on the other side"
  sleep 1
  cmp "$fixtures/notes.txt" "$copy" || fail "the unpacked file differs"
  diff -r "$fixtures/folder" "$(dirname "$copy")/folder" || fail "the unpacked folder differs"
  waitForText "$4" 10 "Attachments: notes.txt, folder" || fail "the message naming the attachments is missing"
}

sendFixtures 1 "$A" "$(storage 2)" "$work/b.out"
shot attachments-to-beta
echo "ok: alpha's file and folder reached beta whole"

sendFixtures 2 "$B" "$(storage 1)" "$work/a.out"
shot attachments-to-alpha
echo "ok: beta's file and folder reached alpha whole"
