#!/usr/bin/env bash
# A host that holds many addresses whose listeners never answer cannot keep the program from
# following a member it knows. Alpha (peer 1, the real program, offscreen) and bob (peer 2, a
# test peer) are enciphered with the default pass phrase; the host (peer 3, hostileLabPeer)
# holds none.
#   - bob says hello from his own address and answers alpha's ping there;
#   - bob moves to a second address and says hello from there: alpha follows him (the figure
#     without the host);
#   - the host takes 100 more addresses, each with a listener that takes every connection and
#     never answers, and says hello from each as a server of a made-up name, so that alpha pings
#     each to prove it and those pings hang until alpha gives them up; once they hang,
#   - bob moves to a third address and says hello from there: alpha follows him within 5 s.
# Prints the figures seen: the ms until alpha followed bob without and with the host, and the
# connections the host's listeners took in all.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: silentAddressesLab.sh LAB QUILLET SEED PEER HOSTILE. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 hostile=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=movingMemberCommon.sh
. "$(dirname "$0")/movingMemberCommon.sh"
labTestBegin app_silent_addresses_lab silent
labTestUp 3
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
labOutputs=(a.out bob1.out bob2.out bob3.out host.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) B1=$("$labTool" addr "$name" 2)
B2=${subnet%.0/24}.200 B3=${subnet%.0/24}.201

"$labTool" exec "$name" 1 "$seed" alpha --log-level 5 >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
sleep 3

bobSays 1
waitForText "$work/bob1.out" 20 "pinged by $A" || fail "alpha never answered bob's hello"
echo "ok: bob answered alpha's ping at $B1"

bobMoves 1 2
quiet=$started
echo "figure followed_ms_without_host $quiet"

# The host's addresses: .100 to .199 of the lab's subnet.
labSources 3
# They stay silent long enough for bob's move and the pings it brings.
"$labTool" exec "$name" 3 "$hostile" silent "$A" 25 0 "${sources[@]}" >"$work/host.out" 2>&1 &
hostPid=$!
labPids+=($hostPid)
waitForText "$work/host.out" 20 "taken 4" || fail "alpha pinged none of the host's addresses"
sleep 2

bobMoves 2 3
echo "figure followed_ms_with_host $started"
wait "$hostPid"
echo "figure host_connections_taken $(sed -n 's/^taken \([0-9]*\) in all$/\1/p' "$work/host.out")"
((started <= 5000)) ||
  fail "alpha followed bob only after $started ms (without the host: $quiet ms)"
echo "ok: alpha followed bob in $started ms past the host's 100 silent addresses"
echo "PASS"
