#!/usr/bin/env bash
# A quit by an end signal, with the real program in a lab: alpha (peer 1) archives its
# transcript at a quit; gamma (peer 2, a test peer) sends it a file, which waits in alpha's
# attachment well; a UDP listener (peer 3) hears the good-byes. Then SIGTERM, as at a logout:
# alpha asks nothing (no "You have attachments.", no note for the archive), says bye by UDP
# within 5 s, ends with status 0, and leaves the received file on disk and the transcript in
# its archive.
# Usage: quitLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_quit_lab hquit
labTestUp 3

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) G=$(addr 2) U=$(addr 3)
storage="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5"
labOutputs=(a.out udp.out send.out "$storage/Data/log")

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --archive-on-hangup >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 3 "$peer" udp "$U" 120 >"$work/udp.out" 2>&1 &
labPids+=($!)
waitForText "$work/udp.out" 10 "listening for UDP" || fail "UDP listener did not start"

"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
alphaPid=$!
labPids+=($alphaPid)
waitForText "$work/udp.out" 30 "udp hello $A" || fail "no UDP hello from alpha"

mkdir -p "$work/files"
echo "the quarter's figures" >"$work/files/figures.txt"
QUILLET_LAB_ATTACH="$work/files/figures.txt" "$labTool" exec "$name" 2 "$peer" send gamma "$G" \
  alpha "$A" "the figures, attached" 30 >"$work/send.out" 2>&1 ||
  fail "file to alpha: $(cat "$work/send.out")"
waitForText "$work/a.out" 10 "transcript: gamma: the figures, attached" ||
  fail "the message is not in alpha's transcript"
received() { find "$storage/Data/attachments" -name figures.txt 2>/dev/null | grep -q .; }
waitFor 20 received || fail "the file was not unpacked into alpha's attachments"
sleep 1
echo "ok: gamma's file waits in alpha's attachment well"

kill -TERM "$alphaPid"
waitForText "$work/udp.out" 5 "udp bye $A" || fail "no UDP bye within 5 s of SIGTERM"
alphaGone() { ! kill -0 "$alphaPid" 2>/dev/null; }
waitFor 5 alphaGone || fail "alpha still runs 5 s after SIGTERM"
wait "$alphaPid"
status=$?
[ "$status" = 0 ] || fail "alpha ended with status $status"
echo "ok: SIGTERM asked nothing, said bye by UDP and ended the program"

received || fail "the received file was deleted"
grep -rqF "the figures, attached" "$storage/Data/messages" 2>/dev/null ||
  fail "the transcript was not archived"
echo "ok: the received file stays on disk and the transcript is in the archive"
echo "PASS"
