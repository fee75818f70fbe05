#!/usr/bin/env bash
# A server's returns to a writer who takes them at a MB/s or two all reach him: those waiting
# their turn behind the ones moving to him are not deleted when their delivery period ends, nor
# is one whose own send is still moving. Alpha (peer 1) is the real program serving the office,
# offscreen, alert windows off; meg (peer 3), a member it knows, is the real program too, then
# stopped. Wes (peer 2, a test peer) hands alpha COUNT alerts (12 by default) of a text of MIB MiB
# (8 by default) one after another for meg, and takes them back as returned mail through a link
# that brings him KBIT kbit/s at most (12,000 by default, 1.5 MB/s). Alpha returns those whose
# period ended at each of its fifteen-second rounds together and sends three at once, each at
# about a third of the link; the others wait their turn, longer than their own delivery period
# (ten seconds). Wes waits for them for count x size / rate twice over and a minute more, and
# the lab then judges that:
#   - every alert alpha took came back to wes whole ("figure server_returns_returned");
#   - alpha's log holds no return deleted ("figure server_returns_deleted", the lines "...
#     waiting to be returned ... has timed out and is being deleted", and how many of them came
#     right after their own send to wes was aborted);
#   - alpha holds none of wes's alerts at the end.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverReturnsLab.sh LAB QUILLET SEED PEER [COUNT [MIB [KBIT]]]. Needs root; skips
# itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 count=${5:-12} mib=${6:-8} kbit=${7:-12000}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_server_returns_lab
labNeedTools "$test" perl tc
labTestBegin "$test" sret
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
alphaLog="$(data 1)/log"
labOutputs=(a.out wes.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) W=$("$labTool" addr "$name" 2)
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"
started=$(nowMs)

"$labTool" exec "$name" 1 "$seed" alpha --server --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/a.out") 2>&1 &
labPids+=($!)
"$labTool" exec "$name" 3 "$seed" meg --no-alert-windows >/dev/null || fail "seed meg"
"$labTool" run "$name" 3 --program "$quillet" >"$work/meg.out" 2>&1 &
labPids+=($!)
waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 90 meg ||
  fail "alpha's list of users does not name meg"
waitFor 60 "$labTool" exec "$name" 2 "$peer" ping wes "$W" alpha "$A" 5 >/dev/null ||
  fail "alpha does not answer"
kill -KILL "$(programPid 3)" || fail "meg did not stop"

# Only what goes from the bridge toward wes is shaped: the returns, and the answers to his own
# sends. A link that drops nothing, as a slow reader's flow control: the queue is long enough
# never to fill, and wes's windows, capped at 256 KiB, keep it short (the three sends at once
# hold about half a second of it), so that a new connection to him is not starved.
"$labTool" exec "$name" 2 sysctl -qw net.ipv4.tcp_rmem="4096 65536 262144" || fail "wes's windows"
# Alpha's sends keep at most 1 MiB in the kernel: one that wrote its last byte there has it on
# the link within a few seconds, as on a LAN, not after the ten seconds a send may wait for its
# answer.
"$labTool" exec "$name" 1 sysctl -qw net.ipv4.tcp_wmem="4096 16384 1048576" || fail "alpha's buffers"
ip netns exec "$name-br" tc qdisc add dev p2 root tbf rate "${kbit}kbit" burst 32k latency 60s ||
  fail "wes's link"

perl -e 'print "Returns wait their turn. " x int($ARGV[0] * 1024 * 1024 / 25)' "$mib" \
  >"$work/text.txt"
# Each return carries its text and a notice: a twentieth more on the wire, counted generously.
returnSeconds=$((count * mib * 1100 * 1024 * 8 / 1000 / kbit * 2 + 60))
echo "wes: $count alerts of $mib MiB, returns at $kbit kbit/s, waited for $returnSeconds s at most"
QUILLET_LAB_TEXT_FILE="$work/text.txt" QUILLET_LAB_HAND_SECONDS=120 \
  QUILLET_LAB_RETURN_SECONDS="$returnSeconds" \
  "$labTool" exec "$name" 2 "$peer" hand wes "$W" alpha "$A" meg "$count" \
  $((returnSeconds + 150)) >"$work/wes.out" 2>&1

taken=$(grep -c '^taken ' "$work/wes.out")
whole=$(grep -c '^returned [0-9]* [0-9]* whole$' "$work/wes.out")
deleted=$(grep -c "has timed out and is being deleted" "$alphaLog" "$work/a.out" |
  awk -F: '{ n += $NF } END { print n + 0 }')
last=$(sed -n 's/^returned [0-9]* \([0-9]*\) .*/\1/p' "$work/wes.out" | sort -n | tail -1)
echo "figure server_returns_returned $whole of $taken taken ($(grep -c '^refused ' "$work/wes.out")" \
  "refused; the last back ${last:-never} ms after its send; $(tail -1 "$work/wes.out"))"
cut=$(grep -F -A1 "Delivery to wes failed (sending was aborted)" "$alphaLog" |
  grep -cF "has timed out and is being deleted")
echo "figure server_returns_deleted $deleted ($cut right after their own send was aborted)"
echo "figure server_returns_wall_s $((($(nowMs) - started) / 1000))"
grep -F "has timed out and is being deleted" "$alphaLog" | head -3
grep '^returned .* cut' "$work/wes.out" | head -3
faults=""
((taken >= 4)) || faults+=" alpha took $taken of wes's alerts, too few to wait their turn;"
((whole == taken)) || faults+=" $((taken - whole)) of wes's alerts did not come back whole;"
((deleted == 0)) || faults+=" alpha deleted $deleted returns waiting for wes;"
held=$(grep -lF "[hand " "$(data 1)/messages/"* 2>/dev/null | wc -l)
((held == 0)) || faults+=" alpha still holds $held of wes's alerts;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
