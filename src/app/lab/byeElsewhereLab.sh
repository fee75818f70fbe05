#!/usr/bin/env bash
# A bye from elsewhere than a member's recorded address takes him off-line only when he does not
# answer there. Alpha (peer 1, the real program, offscreen) is enciphered with the default pass
# phrase, as are the test peers bob (peer 2) and dave (peer 3).
#   - bob listens at his address and pings alpha: alpha has him on-line there;
#   - dave sends alpha a bye that names bob: alpha pings bob at bob's address, bob answers, and
#     bob stays on-line;
#   - bob moves to another address of his host (his first one goes) and quits from there: his
#     bye comes from the new address, alpha's ping to the old one finds nobody, and alpha shows
#     bob off-line within seconds.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: byeElsewhereLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_bye_elsewhere_lab byelse
labTestUp 3
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
labOutputs=(a.out bob.out dave.out bob2.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) B=$(addr 2) D=$(addr 3)
B2=${subnet%.0/24}.200

"$labTool" exec "$name" 1 "$seed" alpha --log-level 5 >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
waitForText "$alphaLog" 30 "alpha came on-line" || fail "alpha did not start"

# Bob listens at his address and pings alpha: alpha has him on-line there.
"$labTool" exec "$name" 2 "$peer" listen bob "$B" alpha "$A" 120 "nothing comes" \
  >"$work/bob.out" 2>&1 &
bobPid=$!
labPids+=($bobPid)
waitForText "$work/bob.out" 20 "hello alpha" || fail "alpha did not answer bob"
echo "ok: alpha has bob on-line at $B"

# --- a bye naming bob from dave's address --------------------------------------------------
logged() { grep -c "$1" "$alphaLog"; }
offs=$(logged "bob went off-line")
"$labTool" exec "$name" 3 "$peer" bye bob "$D" alpha "$A" 30 >"$work/dave.out" 2>&1 ||
  fail "dave's bye did not reach alpha: $(cat "$work/dave.out")"
waitForText "$alphaLog" 15 "bob at $B answered after a bye from elsewhere" ||
  fail "alpha did not ping bob at $B after a bye from $D"
[ "$(logged "bob went off-line")" = "$offs" ] || fail "a bye from $D took bob off-line"
echo "ok: a bye naming bob from $D has alpha ping bob at $B, who answers and stays on-line"

# --- bob moves, then quits --------------------------------------------------------------------
kill "$bobPid" 2>/dev/null
wait "$bobPid" 2>/dev/null
# The old address goes first: with it would go every address added after it.
"$labTool" exec "$name" 2 ip addr del "$B/24" dev lab0 || fail "address $B gone"
"$labTool" exec "$name" 2 ip addr add "$B2/24" dev lab0 || fail "address $B2"
nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
start=$(nowMs)
"$labTool" exec "$name" 2 "$peer" bye bob "$B2" alpha "$A" 30 >"$work/bob2.out" 2>&1 ||
  fail "bob's bye did not reach alpha: $(cat "$work/bob2.out")"
waitFor 20 sh -c "[ \"\$(grep -c 'bob went off-line' '$alphaLog')\" -gt $offs ]" ||
  fail "bob, moved to $B2 and gone, is still on-line"
echo "figure moved_member_off_line_ms $(($(nowMs) - start))"
echo "ok: bob, moved to $B2, quit and is shown off-line"
echo "PASS"
