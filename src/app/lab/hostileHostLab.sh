#!/usr/bin/env bash
# A host on the office network without the pass phrase can neither take a member's mail nor have
# recorded traffic shown again. Alpha (peer 1, the real program, messages to the transcript, on a
# private Xvfb display with openbox) is enciphered with the default pass phrase, as are the test
# peers bob (peer 2) and carol (peer 3); eve (peer 4) holds no pass phrase and speaks bytes.
#   - eve announces "bob" by UDP hello from its own address and answers every connection with a
#     plain "+": alpha logs the changed address, its message to bob is never logged delivered
#     while eve holds the address, and once bob is heard from again the message reaches bob;
#   - eve passes carol's connections to alpha on and records them; the recorded message played
#     back to alpha, and again after alpha restarts, is answered "+" and not shown again.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: hostileHostLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_hostile_host_lab Xvfb openbox xdotool
labTestBegin app_hostile_host_lab hhostile
labTestUp 4
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
labOutputs=(a.out a2.out eve.out bob.out relay.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) B=$("$labTool" addr "$name" 2)
C=$("$labTool" addr "$name" 3) E=$("$labTool" addr "$name" 4)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed alpha"
# startAlpha OUT: alpha on the display, its output in $work/OUT; sets alphaMain and alphaPid.
startAlpha() {
  "$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/$1" 2>&1 &
  alphaPid=$!
  labPids+=($alphaPid)
  alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
}
startAlpha a.out

# --- mail for bob, answered by eve ---------------------------------------------------------
"$labTool" exec "$name" 2 "$peer" ping bob "$B" alpha "$A" 30 >"$work/bob-ping.out" 2>&1 ||
  fail "alpha does not answer bob: $(cat "$work/bob-ping.out")"
waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 20 "bob" ||
  fail "alpha's list of users does not name bob"
"$labTool" exec "$name" 4 "$peer" impostor bob "$E" "$A" 60 >"$work/eve.out" 2>&1 &
evePid=$!
labPids+=($evePid)
waitForText "$alphaLog" 20 "The address of bob changed from $B to $E" ||
  fail "alpha logged no move of bob's address to eve's"
echo "ok: alpha logs bob's address moving to eve's"

choose "$alphaMain" bob
x type --delay 50 "For bob only"
x key Return
waitForText "$work/a.out" 10 "transcript: alpha: For bob only" || fail "alpha did not send"
waitForText "$alphaLog" 20 "Delivery to bob failed (the answer to an enciphered message" ||
  fail "alpha's send to eve's address did not fail as unsealed"
sleep 2
grep -qF "Message to bob delivered" "$alphaLog" && fail "alpha logged its message to bob delivered"
grep -q '^answered ' "$work/eve.out" || fail "eve was never asked"
echo "ok: eve's plain \"+\" delivers nothing ($(grep -c '^answered ' "$work/eve.out") answers)"
kill "$evePid" 2>/dev/null
wait "$evePid" 2>/dev/null

# Bob heard from again: its entry comes back, and the message with it.
"$labTool" exec "$name" 2 "$peer" listen bob "$B" alpha "$A" 60 "For bob only" \
  >"$work/bob.out" 2>&1 || fail "bob never got the message: $(cat "$work/bob.out")"
waitForText "$alphaLog" 10 "Message to bob delivered" || fail "alpha did not log the delivery"
echo "ok: the message reaches bob once bob is heard from"

# --- a recorded connection played back ------------------------------------------------------
mkdir -p "$work/rec"
"$labTool" exec "$name" 4 "$peer" relay "$E" "$A" "$work/rec" 60 >"$work/relay.out" 2>&1 &
relayPid=$!
labPids+=($relayPid)
sleep 1
"$labTool" exec "$name" 3 "$peer" send carol "$C" alpha "$E" "Say it once" 30 \
  >"$work/carol.out" 2>&1 || fail "carol's message did not go through eve: $(cat "$work/carol.out")"
waitForText "$work/a.out" 10 "transcript: carol: Say it once" || fail "alpha did not show carol's"
# Carol's ping, then her message: the largest of what eve recorded.
recorded() { [ "$(grep -c '^recorded ' "$work/relay.out")" -ge 2 ]; }
waitFor 10 recorded || fail "eve recorded no message: $(cat "$work/relay.out")"
kill "$relayPid" 2>/dev/null
wait "$relayPid" 2>/dev/null
recording="$work/rec/$(ls -S "$work/rec" | head -1)"

# replayTo OUT: eve plays the recorded message back to alpha; alpha must answer "+" and show
# nothing more in OUT.
replayTo() {
  "$labTool" exec "$name" 4 "$peer" replay "$E" "$A" "$recording" 20 >"$work/replay.out" 2>&1 ||
    fail "the play-back got no answer: $(cat "$work/replay.out")"
  grep -qx "answer +" "$work/replay.out" || fail "the play-back: $(cat "$work/replay.out")"
  sleep 3
  [ "$(grep -c "^transcript: carol: Say it once" "$work/$1")" = "$2" ] ||
    fail "the play-back was shown again"
}
replayTo a.out 1
echo "ok: the play-back is answered and not shown again"
kill -TERM "$alphaPid"
waitFor 20 sh -c "! kill -0 $alphaPid 2>/dev/null" || fail "alpha did not quit"
startAlpha a2.out
replayTo a2.out 0
echo "ok: after a restart too"
echo "PASS"
