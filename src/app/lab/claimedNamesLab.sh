#!/usr/bin/env bash
# A host that says hello in the names of many members the office knows, from addresses whose
# listeners never answer, cannot keep the program from following another member who moves.
# Alpha (peer 1, the real program, offscreen) is enciphered with the default pass phrase; bob and
# sixteen other members (peer 2, test peers) hold it too; the host (peer 3, hostileLabPeer)
# holds none.
#   - the sixteen members and bob each say hello from an address of their own and answer
#     alpha's ping there: seventeen members are proven;
#   - bob moves to a second address and says hello from there: alpha follows him (the figure
#     with no name claimed);
#   - the host takes CLAIMED (16 unless QUILLET_CLAIMED says otherwise) more addresses, each with
#     a listener that takes every connection and never answers, and says hello from each in the
#     name of another of the sixteen members, so that alpha pings each to prove the member moved
#     and those pings hang; once they hang,
#   - bob moves to a third address and says hello from there: alpha follows him within 5 s.
# Prints the figures seen: the ms until alpha followed bob with no name claimed and with the
# host's claims (from alpha hearing his hello, and from starting his test peer), and the
# connections the host's listeners took.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: claimedNamesLab.sh LAB QUILLET SEED PEER HOSTILE. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 hostile=$5
claimed=${QUILLET_CLAIMED:-16}
((claimed >= 1 && claimed <= 16)) || {
  echo "QUILLET_CLAIMED must be 1 to 16"
  exit 2
}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=movingMemberCommon.sh
. "$(dirname "$0")/movingMemberCommon.sh"
labTestBegin app_claimed_names_lab claimed
labTestUp 3
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
labOutputs=(a.out bob1.out bob2.out bob3.out member1.out host.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

net=${subnet%.0/24}
A=$("$labTool" addr "$name" 1) B1=$("$labTool" addr "$name" 2)
# shellcheck disable=SC2034 # bob's addresses, read by name in bobMoves
B2=$net.200 B3=$net.201

"$labTool" exec "$name" 1 "$seed" alpha --log-level 5 >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
sleep 3

# The sixteen other members, at .21 to .36 of the lab's subnet on bob's host: each says hello
# until alpha pings it there, and stays.
for ((i = 1; i <= 16; i++)); do
  "$labTool" exec "$name" 2 ip addr add "$net.$((20 + i))/24" dev lab0 ||
    fail "address $net.$((20 + i))"
  "$labTool" exec "$name" 2 "$peer" hello "member$i" "$net.$((20 + i))" "$A" 150 "nothing comes" \
    >"$work/member$i.out" 2>&1 &
  labPids+=($!)
done
for ((i = 1; i <= 16; i++)); do
  waitForText "$work/member$i.out" 30 "pinged by $A" || fail "alpha never answered member$i's hello"
done
echo "ok: sixteen members answered alpha's pings"

bobSays 1
waitForText "$work/bob1.out" 20 "pinged by $A" || fail "alpha never answered bob's hello"
echo "ok: bob answered alpha's ping at $B1"

bobMoves 1 2
quiet=$took
echo "figure claimed_names_0_followed_ms $quiet"
echo "figure claimed_names_0_followed_from_start_ms $started"

# The host's addresses: .100 on, one for each name it claims.
sources=() names=()
for ((i = 1; i <= claimed; i++)); do
  "$labTool" exec "$name" 3 ip addr add "$net.$((99 + i))/24" dev lab0 ||
    fail "address $net.$((99 + i))"
  sources+=("$net.$((99 + i))")
  names+=("member$i")
done
claims=$(IFS=,; echo "${names[*]}")
# They stay silent long enough for bob's move and the pings it brings.
"$labTool" exec "$name" 3 "$hostile" claim "$A" 30 "$claims" "${sources[@]}" \
  >"$work/host.out" 2>&1 &
hostPid=$!
labPids+=($hostPid)
waitForText "$work/host.out" 20 "taken $((claimed < 4 ? claimed : 4))" ||
  fail "alpha pinged none of the host's addresses"
grep -qF "hello from member1(${sources[0]}) moves nothing until that address answers a ping" \
  "$alphaLog" ||
  fail "alpha did not take the host's hello as a known member's"
sleep 2

bobMoves 2 3
echo "figure claimed_names_${claimed}_followed_ms $took"
echo "figure claimed_names_${claimed}_followed_from_start_ms $started"
wait "$hostPid"
echo "figure host_connections_taken $(sed -n 's/^taken \([0-9]*\) in all$/\1/p' "$work/host.out")"
((took <= 5000)) || fail "alpha followed bob only after $took ms (with no name claimed: $quiet ms)"
echo "ok: alpha followed bob in $took ms past the host's claims of $claimed members' names"
echo "PASS"
