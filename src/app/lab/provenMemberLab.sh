#!/usr/bin/env bash
# A hello datagram from a host without the pass phrase cannot take a member's mail once that
# member has answered the program at its own address, and a member that really moves is still
# followed. Alpha (peer 1, the real program, offscreen, with an automatic reply active) is
# enciphered with the default pass phrase, as are the test peers bob (peer 2) and dave (peer 3);
# eve (peer 4) holds no pass phrase and speaks bytes.
#   - bob says hello by UDP and alpha's ping, its answer to the hello, is answered by bob: bob
#     has proven itself to alpha at bob's address;
#   - eve announces "bob" by a UDP hello from its own address every second and answers every
#     connection with a plain "+": alpha logs that the hello moves nothing, never logs bob's
#     address changing to eve's, and its automatic reply to a message that dave hands it, written
#     by bob, reaches bob;
#   - bob moves to another address of its host and says hello from there: alpha pings it there,
#     bob answers, and alpha logs bob's address changing within 10 s.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: provenMemberLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_proven_member_lab pmember
labTestUp 4
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
users="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5 users"
labOutputs=(a.out bob.out eve.out dave.out bob2.out dave2.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) B=$(addr 2) D=$(addr 3) E=$(addr 4)
B2=${subnet%.0/24}.200
reply="I've gone home for the day. (AutoReply)"

"$labTool" exec "$name" 1 "$seed" alpha --log-level 5 >/dev/null || fail "seed alpha"
QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 1 --program "$quillet" \
  >"$work/a.out" 2>&1 &
labPids+=($!)
sleep 3

# Bob says hello and answers alpha's ping: alpha records the answer with bob's entry.
"$labTool" exec "$name" 2 "$peer" hello bob "$B" "$A" 60 "$reply" >"$work/bob.out" 2>&1 &
bobPid=$!
labPids+=($bobPid)
waitForText "$work/bob.out" 20 "pinged by $A" || fail "alpha never answered bob's hello"
bobProven() { tr -d '\r' <"$users" 2>/dev/null | grep -A1 -x bob | grep -q 'ping='; }
waitFor 10 bobProven || fail "alpha did not record bob's answer"
echo "ok: bob answered alpha's ping at $B"

# --- eve's hellos naming bob ----------------------------------------------------------------
"$labTool" exec "$name" 4 "$peer" impostor bob "$E" "$A" 40 >"$work/eve.out" 2>&1 &
evePid=$!
labPids+=($evePid)
sleep 5
grep -qF "The address of bob changed from $B to $E" "$alphaLog" &&
  fail "eve's hello moved bob's address"
grep -qF "hello from bob($E) moves nothing until that address answers a ping" "$alphaLog" ||
  fail "alpha did not log holding bob's entry against eve's hello"
echo "ok: eve's hellos leave bob at $B"

# A message written by bob, handed to alpha by dave: alpha's automatic reply goes to bob.
"$labTool" exec "$name" 3 "$peer" send dave "$D" alpha "$A" "Are you in today" 30 bob \
  >"$work/dave.out" 2>&1 || fail "dave's message did not reach alpha: $(cat "$work/dave.out")"
waitFor 20 sh -c "! kill -0 $bobPid 2>/dev/null" || fail "bob did not get alpha's reply"
wait "$bobPid" || fail "bob did not get alpha's reply: $(cat "$work/bob.out")"
waitForText "$alphaLog" 10 "Message to bob delivered" || fail "alpha did not log the delivery"
echo "ok: alpha's reply reaches bob while eve says hello as bob"
kill "$evePid" 2>/dev/null
wait "$evePid" 2>/dev/null

# --- bob moves -------------------------------------------------------------------------------
"$labTool" exec "$name" 2 ip addr add "$B2/24" dev lab0 || fail "address $B2"
nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
start=$(nowMs)
"$labTool" exec "$name" 2 "$peer" hello bob "$B2" "$A" 30 "nothing comes" >"$work/bob2.out" 2>&1 &
labPids+=($!)
waitForText "$alphaLog" 10 "The address of bob changed from $B to $B2" ||
  fail "alpha did not follow bob to $B2"
echo "figure moved_member_followed_ms $(($(nowMs) - start))"
echo "ok: bob, moved to $B2 and answering there, is followed"
echo "PASS"
