#!/usr/bin/env bash
# A message that goes round a loop of servers comes back to its writer with the reason. Alpha
# (peer 1) and beta (peer 2) are the real program, offscreen, both serving the office, enciphered
# with the default pass phrase and the default hop limit (maxHops 5). Both lists of users name
# ghost as a name list leaves a user whose server has since stopped serving: never heard from,
# no server recorded, so that each routes ghost through the other. Mona (peer 3, a test peer)
# asks alpha to pass a long alert (56 KiB) on to ghost; its copy coming back takes longer on the
# wire than the answer to the copy before, so each server has let its own copy go by then, and
# the copies that come round carry the same id each time:
#   - the alert goes alpha -> beta -> alpha -> ... until a server would send it past the hop
#     limit: each server takes it three times, and neither takes a copy that came back round the
#     loop for a repeat;
#   - the server at the limit returns it, and mona gets it back within 20 s of her send as
#     returned mail ("Delivery Failed") with the hop-count reason;
#   - afterwards neither server holds a message any more.
# Prints the figure seen: the time from mona's send to the returned mail.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverLoopLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_server_loop_lab sloop
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/${name}/p$1/data/Quillet 5/Data"; }
alphaLog="$(data 1)/log" betaLog="$(data 2)/log"
labOutputs=(a.out b.out mona.out "$alphaLog" "$betaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) B=$("$labTool" addr "$name" 2) M=$("$labTool" addr "$name" 3)
for k in 1 2; do
  who=$([ "$k" = 1 ] && echo alpha || echo beta)
  "$labTool" exec "$name" "$k" "$seed" "$who" --server --no-alert-windows --log-level 5 \
    --user ghost >/dev/null || fail "seed $who"
  grep -qF ghost "$QUILLET_LAB_DIR/$name/p$k/data/Quillet 5 users" ||
    fail "$who's list of users does not name ghost"
done
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
"$labTool" run "$name" 2 --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)

# Each server hears the other's hello, pings it and, once answered, takes it as a route and asks
# it for its list of users: that request delivered is the sign.
asked() { grep -qF "Message to $2 delivered" "$1" 2>/dev/null; }
waitFor 60 asked "$alphaLog" beta || fail "alpha never took beta as a server"
waitFor 30 asked "$betaLog" alpha || fail "beta never took alpha as a server"
echo "ok: alpha and beta serve each other"

alert=$(printf 'Has anyone seen ghost? %.0s' $(seq 2500))
"$labTool" exec "$name" 3 "$peer" forward mona "$M" alpha "$A" ghost "$alert" 30 beta "$B" \
  >"$work/mona.out" 2>&1
grep -qx delivered "$work/mona.out" || fail "alpha did not take mona's alert"
took=$(sed -n 's/^returned after \([0-9]*\) ms$/\1/p' "$work/mona.out")
echo "figure server_loop_returned_ms ${took:-none}"
[ -n "$took" ] || fail "mona got nothing back within 30 s"
grep -F "received ret " "$work/mona.out" | grep -F "Delivery Failed" |
  grep -qF "hop count exceeded when forwarding message originally to ghost" ||
  fail "what came back to mona does not give the hop-count reason"
((took <= 20000)) || fail "mona got her alert back only after $took ms"
echo "ok: mona gets her alert back with the hop-count reason after $took ms"

for log in "$alphaLog" "$betaLog"; do
  grep -qF "arrived again" "$log" && fail "a server took a copy from the loop for a repeat"
  n=$(grep -cF "Arrival from mona for forwarding to ghost" "$log")
  [ "$n" = 3 ] || fail "a server passed the alert on $n times, not 3: $log"
done
echo "ok: each server passed the alert on three times, none took a copy for a repeat"

held() { find "$(data 1)/messages" "$(data 2)/messages" -type f 2>/dev/null; }
empty() { [ -z "$(held)" ]; }
waitFor 10 empty || fail "a server still holds a message: $(held)"
echo "ok: neither server holds a message any more"
echo "PASS"
