#!/usr/bin/env bash
# Answer first, with the real program on a private Xvfb display with a window manager, driven by
# real X input (xdotool). Alpha (peer 1) archives its transcript on every received hang-up and
# asks for the archive's note ("Archive Transcript"); gamma (peer 2) is the test peer. Checks, in
# order:
#   - gamma's hang-up is answered ("+") within 5 s while nobody has touched alpha, and alpha's
#     note dialog is open afterwards: the answer did not wait for the person;
#   - while the dialog stays open, alpha answers gamma's pings and takes gamma's message;
#   - a note typed into the dialog and Return close it, and the archive holds the note;
#   - a second hang-up is answered too and opens no second dialog (the archive is brought up to
#     date).
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: arriveLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_arrive_lab Xvfb openbox xdotool
labTestBegin app_arrive_lab harrive
labTestUp 2
data="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data"
labOutputs=(a.out hang1.out ping.out send.out hang2.out "$data/log")

A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha --archive-on-hangup --log-level 5 >/dev/null ||
  fail "seed alpha"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
newMainWindow "" >/dev/null || fail "alpha's main window did not show"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping0.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping0.out")"

# The hang-up: answered although the note dialog it opens waits for the person.
started=$(date +%s%N)
"$labTool" exec "$name" 2 "$peer" hangup gamma "$G" alpha "$A" 5 >"$work/hang1.out" 2>&1 ||
  fail "the hang-up was not answered within 5 s"
answered=$((($(date +%s%N) - started) / 1000000))
waitForText "$work/a.out" 5 "transcript: gamma:  [Hang Up]" || fail "alpha shows no hang-up"
dialog=$(oneWindow 10 "^Archive Transcript$") || fail "no note dialog after the hang-up: [$dialog]"
shot note-dialog
echo "ok: gamma's hang-up was answered in $answered ms (ping and exchange) while alpha's" \
  "\"Archive Transcript\" dialog waited for its note"

# The dialog open: alpha still answers and takes messages.
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 2 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer pings while its note dialog is open"
"$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "Still there?" 5 \
  >"$work/send.out" 2>&1 || fail "alpha takes no message while its note dialog is open"
oneWindow 2 "^Archive Transcript$" >/dev/null || fail "the note dialog closed by itself"
echo "ok: with the dialog open alpha answered a ping and took a message"

# The note, typed by the person, and Return: the archive is made with it.
front "$dialog"
x type --delay 50 "Lab note"
shot note-typed
x key Return
waitFor 10 sh -c '! xdotool search --onlyvisible --name "^Archive Transcript$" >/dev/null' ||
  fail "the note dialog stayed open after Return"
waitFor 20 grep -rqF "Lab note" "$data" || fail "no archive holds the note"
shot archived
echo "ok: the note typed into the dialog closed it and went into the archive"

# A second hang-up brings that archive up to date: answered, and no second dialog.
"$labTool" exec "$name" 2 "$peer" hangup gamma "$G" alpha "$A" 5 >"$work/hang2.out" 2>&1 ||
  fail "the second hang-up was not answered within 5 s"
sleep 1
ids=$(xdotool search --onlyvisible --name "^Archive Transcript$" 2>/dev/null)
[ -z "$ids" ] || fail "the second hang-up opened another note dialog"
echo "ok: the second hang-up was answered and asked nothing"
echo "PASS"
