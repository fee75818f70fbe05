#!/usr/bin/env bash
# A host without the pass phrase that hands a member's connections on to another member cannot
# have the program take the other member's "+" for the first one's. Alpha (peer 1, the real
# program, offscreen, with an automatic reply active) is enciphered with the default pass
# phrase, as are the test peers bob (peer 2), carol (peer 3) and dave (peer 5); eve (peer 4)
# holds no pass phrase and speaks bytes.
#   - bob is known to alpha from bob's own ping, at bob's address, and never answered a ping of
#     alpha's;
#   - eve sends alpha one UDP hello naming bob from its own address and passes every connection
#     to that address on to carol: alpha logs bob's address moving to eve's;
#   - dave hands alpha a message written by bob, and alpha's automatic reply to bob goes to
#     eve's address, where carol, who is no bob, refuses it ("no user of that name here"), and
#     a ping of alpha's to bob there has carol's sealed "+": alpha must not log the reply
#     delivered to bob, and logs the ping's answer as sealed by another member;
#   - once bob is heard from again, the reply reaches bob and is logged delivered.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: relayedAnswerLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_relayed_answer_lab socat
labTestBegin app_relayed_answer_lab relayed
labTestUp 5
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
labOutputs=(a.out bob-ping.out carol.out relay.out dave.out bob.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) B=$(addr 2) C=$(addr 3) E=$(addr 4) D=$(addr 5)
reply="I've gone home for the day. (AutoReply)"

"$labTool" exec "$name" 1 "$seed" alpha --log-level 5 >/dev/null || fail "seed alpha"
QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 1 --program "$quillet" \
  >"$work/a.out" 2>&1 &
labPids+=($!)

# Bob pings alpha: alpha knows bob at bob's address, but bob never answered a ping of alpha's.
"$labTool" exec "$name" 2 "$peer" ping bob "$B" alpha "$A" 30 >"$work/bob-ping.out" 2>&1 ||
  fail "alpha does not answer bob: $(cat "$work/bob-ping.out")"
waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 20 "bob" ||
  fail "alpha's list of users does not name bob"

# Carol listens for whatever comes (alpha's reply to bob, handed on by eve).
"$labTool" exec "$name" 3 "$peer" listen carol "$C" alpha "$A" 90 "$reply" \
  >"$work/carol.out" 2>&1 &
carolPid=$!
labPids+=($carolPid)
waitForText "$work/carol.out" 30 "hello alpha" || fail "carol does not know alpha"

mkdir -p "$work/rec"
"$labTool" exec "$name" 4 "$peer" relay "$E" "$C" "$work/rec" 90 >"$work/relay.out" 2>&1 &
relayPid=$!
labPids+=($relayPid)
sleep 1
printf 'hello\r\nbob\r\nlinux\r\n5.0\r\n\r\n' |
  "$labTool" exec "$name" 4 socat -u STDIN "UDP-SENDTO:$A:3484,bind=$E" ||
  fail "eve's hello did not go"
waitForText "$alphaLog" 20 "The address of bob changed from $B to $E" ||
  fail "alpha logged no move of bob's address to eve's"
echo "ok: one hello from eve moves bob's address to eve's"

# A message written by bob, handed to alpha by dave: alpha's automatic reply goes to bob.
"$labTool" exec "$name" 5 "$peer" send dave "$D" alpha "$A" "Are you in today" 30 bob \
  >"$work/dave.out" 2>&1 || fail "dave's message did not reach alpha: $(cat "$work/dave.out")"
ended() { grep -qE "Delivery to bob failed|Message to bob delivered" "$alphaLog"; }
waitFor 20 ended || fail "alpha's send to eve's address never ended"
sleep 2
grep -qF "Message to bob delivered" "$alphaLog" && fail "alpha logged its reply to bob delivered"
grep -qF "received hang alpha autoreply=1: $reply" "$work/carol.out" &&
  fail "carol took alpha's reply to bob"
grep -qF "Delivery to bob failed (recipient did not accept the message and gave the error message: no user of that name here)" \
  "$alphaLog" || fail "alpha's send to eve's address did not fail with carol's refusal"
grep -qF "Answer for bob from $E sealed by another member" "$alphaLog" ||
  fail "alpha logged no answer from another member"
echo "ok: carol refuses alpha's reply to bob, and her sealed \"+\" to a ping proves no bob"
kill "$relayPid" 2>/dev/null
wait "$relayPid" 2>/dev/null

# Bob heard from again: its entry comes back, and the reply with it.
"$labTool" exec "$name" 2 "$peer" listen bob "$B" alpha "$A" 60 "$reply" \
  >"$work/bob.out" 2>&1 || fail "bob never got the reply: $(cat "$work/bob.out")"
waitForText "$alphaLog" 10 "Message to bob delivered" || fail "alpha did not log the delivery"
echo "ok: the reply reaches bob once bob is heard from, and is logged delivered"
echo "PASS"
