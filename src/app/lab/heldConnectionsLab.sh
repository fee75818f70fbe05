#!/usr/bin/env bash
# Connections held open cannot shut honest peers out of the real program: a host without the
# pass phrase (peer 2, hostileLabPeer, with 100 addresses of its own) holds 500 idle connections
# to alpha (peer 1, the program, offscreen), 5 from each address, opening again a second later
# whatever alpha closes. Meanwhile delta (peer 4, a test peer) pings alpha every 200 ms for 30 s,
# and every ping is answered within 2 s; and gamma (peer 3, a test peer) sends alpha five
# messages, each delivered within 10 s. Prints the figures seen: the longest ping, the slowest
# delivery, and how many connections the host opened and had refused.
# Usage: heldConnectionsLab.sh LAB QUILLET SEED PEER HOSTILE. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 hostile=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_held_connections_lab hheld
labTestUp 4
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 3) D=$("$labTool" addr "$name" 4)
storage="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5"
labOutputs=(a.out hold.out watch.out send.out "$storage/Data/log")

# The hostile host's addresses: .100 to .199 of the lab's subnet.
labSources 2

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --log-level 5 >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
alphaPid=$!
labPids+=($alphaPid)
"$labTool" exec "$name" 4 "$peer" ping delta "$D" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"

"$labTool" exec "$name" 2 "$hostile" hold "$A" 5 45 "${sources[@]}" >"$work/hold.out" 2>&1 &
holder=$!
labPids+=($holder)
sleep 5  # every slot and place to wait is taken by now, and idle ones are being closed

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
"$labTool" exec "$name" 4 "$peer" watch delta "$D" "$A" 30 >"$work/watch.out" 2>&1 &
watcher=$!
labPids+=($watcher)
slowest=0 failed=0
for i in 1 2 3 4 5; do
  start=$(nowMs)
  if "$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "message $i amid the held" 10 \
    >>"$work/send.out" 2>&1; then
    took=$(($(nowMs) - start))
    ((took > slowest)) && slowest=$took
  else
    failed=$((failed + 1))
  fi
  sleep 3
done
wait "$watcher"
watchStatus=$?
wait "$holder"
kill -0 "$alphaPid" 2>/dev/null || fail "alpha ended while the connections were held"

longest=$(sed -n 's/^longest //p' "$work/watch.out")
unanswered=$(grep -c '^unanswered' "$work/watch.out")
answered=$(grep -c '^ping' "$work/watch.out")
echo "figure pings_answered $answered"
echo "figure pings_unanswered $unanswered"
echo "figure ping_longest_ms ${longest:-none}"
echo "figure messages_failed $failed"
echo "figure message_slowest_ms $slowest"
echo "figure hostile $(cat "$work/hold.out")"

[ "$failed" = 0 ] || fail "$failed of 5 messages were not delivered within 10 s"
[ "$watchStatus" = 0 ] || fail "$unanswered pings went unanswered"
awk -v l="$longest" 'BEGIN { exit !(l != "" && l < 2000) }' ||
  fail "a ping took 2 s or more ($longest ms)"
echo "ok: with 500 connections held, pings answered within 2 s and messages delivered within 10 s"
echo "PASS"
