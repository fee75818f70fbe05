#!/usr/bin/env bash
# Connections held open cannot shut honest peers out of the real program. A host without the
# pass phrase (peer 2, hostileLabPeer, with addresses of its own) holds connections to alpha
# (peer 1, the program, offscreen) and opens again whatever alpha closes:
#   idle:     500 idle connections, 5 from each of 100 addresses, again a second later;
#   steady13: 65 connections from 13 addresses, and
#   steady64: 64 from 64 addresses, each playing back at 1.25 KiB/s, and again at once, one
#             recorded enciphered exchange of gamma's (a 2 MB alert), which the host relayed.
# In each, once the host holds every slot, delta (peer 4, a test peer) pings alpha every 200 ms
# for 20 s, and every ping is answered within 2 s; and gamma (peer 3, a test peer) sends alpha
# four messages, each delivered within 10 s. The played-back connections are watched from the
# start of their hold, a second after the host began, when none has held its slot for long:
# there a call may wait for its whole wait (9 s) for a slot, so in the first 8 s every ping is
# answered within 10 s, and every message delivered within 12 s. A busy machine slows every
# exchange, held or not, so each limit is what the hold may add to the same exchange just before
# it: the time gamma takes to send alpha a message (its start included), and three times the
# longest of delta's pings over 12 s (a held ping crosses the program's busy loop more than once,
# waiting to be taken and then answered; one that waited for a slot takes seconds more still).
# Both are printed first. Prints the figures seen in each case: the pings answered,
# the longest in the first 8 s and after, the messages not delivered in time, the slowest, and how
# many connections the host opened and had refused.
# Usage: heldConnectionsLab.sh LAB QUILLET SEED PEER HOSTILE. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 hostile=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_held_connections_lab hheld
labTestUp 4
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) E=$("$labTool" addr "$name" 2)
G=$("$labTool" addr "$name" 3) D=$("$labTool" addr "$name" 4)
storage="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5"
labOutputs=(a.out relay.out "$storage/Data/log")

# The hostile host's addresses: .100 to .199 of the lab's subnet.
labSources 2

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --log-level 5 >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
alphaPid=$!
labPids+=($alphaPid)
"$labTool" exec "$name" 4 "$peer" ping delta "$D" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"

# The host relays gamma's alert with 2 MB attached to alpha, and records it.
head -c 2000000 /dev/urandom >"$work/2mb.bin"
mkdir -p "$work/rec"
"$labTool" exec "$name" 2 "$peer" relay "$E" "$A" "$work/rec" 60 >"$work/relay.out" 2>&1 &
relayPid=$!
labPids+=($relayPid)
sleep 1
QUILLET_LAB_ATTACH="$work/2mb.bin" "$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$E" \
  "2 MB through the host" 30 >"$work/record.out" 2>&1 ||
  fail "gamma's alert did not go through the host: $(cat "$work/record.out")"
recorded() { [ "$(grep -c '^recorded ' "$work/relay.out")" -ge 2 ]; }
waitFor 10 recorded || fail "the host recorded no alert: $(cat "$work/relay.out")"
kill "$relayPid" 2>/dev/null
wait "$relayPid" 2>/dev/null
recording="$work/rec/$(ls -S "$work/rec" | head -1)"
(($(stat -c %s "$recording") > 2000000)) || fail "the recording holds no 2 MB alert"

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
"$labTool" exec "$name" 4 "$peer" watch delta "$D" "$A" 12 >"$work/base-watch.out" 2>&1 ||
  fail "alpha left pings unanswered before any hold: $(cat "$work/base-watch.out")"
basePingMs=$(sed -n 's/^longest //p' "$work/base-watch.out")
start=$(nowMs)
"$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "before the hold" 30 \
  >"$work/base-send.out" 2>&1 || fail "gamma's message before the hold: $(cat "$work/base-send.out")"
baseSendMs=$(($(nowMs) - start))
echo "figure base ping_longest_ms $basePingMs"
echo "figure base message_ms $baseSendMs"

# measure CASE SETTLE FIRST MESSAGE HOSTILE-ARGUMENT...: the host holds connections as its
# arguments say; once SETTLE seconds have passed, delta pings and gamma sends, as above: pings are
# answered within FIRST seconds in the first 8 s and within 2 s after, and each message is
# delivered within MESSAGE seconds, beyond what they took before the hold.
measure() {
  local case=$1 settle=$2 first=$3 within=$4 holder watcher watchStatus slowest=0 failed=0 i
  local start took
  shift 4
  "$labTool" exec "$name" 2 "$hostile" "$@" >"$work/$case-hold.out" 2>&1 &
  holder=$!
  labPids+=($holder)
  sleep "$settle"
  # The first 8 s, then the rest, each with its longest ping.
  {
    "$labTool" exec "$name" 4 "$peer" watch delta "$D" "$A" 8 >"$work/$case-start.out" 2>&1
    startStatus=$?
    "$labTool" exec "$name" 4 "$peer" watch delta "$D" "$A" 12 >"$work/$case-watch.out" 2>&1
    exit $((startStatus | $?))
  } &
  watcher=$!
  labPids+=($watcher)
  for i in 1 2 3 4; do
    start=$(nowMs)
    if "$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "$case message $i" \
      $((within + (baseSendMs + 999) / 1000)) \
      >>"$work/$case-send.out" 2>&1; then
      took=$(($(nowMs) - start))
      ((took > slowest)) && slowest=$took
      ((took - baseSendMs < within * 1000)) || failed=$((failed + 1))
    else
      failed=$((failed + 1))
    fi
    sleep 4
  done
  wait "$watcher"
  watchStatus=$?
  wait "$holder"
  kill -0 "$alphaPid" 2>/dev/null || fail "$case: alpha ended while the connections were held"

  local longest longestStart answered unanswered
  longestStart=$(sed -n 's/^longest //p' "$work/$case-start.out")
  longest=$(sed -n 's/^longest //p' "$work/$case-watch.out")
  answered=$(cat "$work/$case-start.out" "$work/$case-watch.out" | grep -c '^ping')
  unanswered=$(cat "$work/$case-start.out" "$work/$case-watch.out" | grep -c '^unanswered')
  echo "figure $case pings_answered $answered"
  echo "figure $case pings_unanswered $unanswered"
  echo "figure $case ping_longest_ms_first_8s ${longestStart:-none}"
  echo "figure $case ping_longest_ms_after ${longest:-none}"
  echo "figure $case messages_failed $failed"
  echo "figure $case message_slowest_ms $slowest"
  echo "figure $case hostile $(cat "$work/$case-hold.out")"

  # Every case is measured before the test fails, so that the figures of all are seen.
  local was=${#faults[@]}
  local before="before the hold ($baseSendMs ms a message, 3 x $basePingMs ms a ping)"
  [ "$failed" = 0 ] ||
    faults+=("$case: $failed of 4 messages were not delivered within $within s beyond $before")
  [ "$watchStatus" = 0 ] || faults+=("$case: $unanswered pings went unanswered")
  awk -v s="$longestStart" -v f="$first" -v b="$basePingMs" \
    'BEGIN { exit !(s != "" && s - 3 * b < f * 1000) }' ||
    faults+=("$case: a ping in the first 8 s took $longestStart ms, $first s or more beyond $before")
  awk -v l="$longest" -v b="$basePingMs" 'BEGIN { exit !(l != "" && l - 3 * b < 2000) }' ||
    faults+=("$case: a ping after the first 8 s took $longest ms, 2 s or more beyond $before")
  ((${#faults[@]} > was)) || echo "ok: $case: pings answered within $first s in the first 8 s" \
    "and within 2 s after, messages delivered within $within s, beyond what they took before"
}
faults=()

# Every slot and place to wait is taken within moments, and idle ones are being closed.
measure idle 5 2 10 hold "$A" 5 30 "${sources[@]}"
# Watched from the start of the hold: the played-back connections hold their slots past the
# program's wait for one (9 s) unless a newcomer takes them.
measure steady13 1 10 12 play "$A" "$recording" 1280 5 26 "${sources[@]:0:13}"
measure steady64 1 10 12 play "$A" "$recording" 1280 1 26 "${sources[@]:0:64}"
((${#faults[@]} == 0)) || fail "$(printf '%s; ' "${faults[@]}")"
# The players came straight back whenever closed.
for case in steady13 steady64; do
  read -r _ held _ opened _ <"$work/$case-hold.out"
  ((opened > held)) || fail "$case: no played-back connection was closed ($(cat "$work/$case-hold.out"))"
done
grep -q "which made the least progress" "$storage/Data/log" ||
  fail "alpha's log names no connection closed for a newcomer"
echo "PASS"
