#!/usr/bin/env bash
# A client follows its server to a new address within seconds of that address becoming
# reachable, even when it could not reach it at first. Alpha (peer 1, the real program,
# offscreen, "server" on) and beta (peer 2, the real program, offscreen, a client with an
# automatic reply active) meet; gamma (peer 3, a test peer) sends beta an alert and then listens
# for nothing, so that beta hands its automatic reply to alpha. Then, for each OUTAGE in seconds:
# alpha quits, its host takes another address and alpha starts there, and beta cannot reach that
# address until OUTAGE seconds after alpha's hello from there reached it (as while a machine is
# still starting or its network settles), as MODEL says:
#   dropped      beta's packets to the new address are lost (a neighbour entry that leads nowhere),
#                so its connections there hang;
#   unreachable  beta's connections there fail at once (a route that says so).
# Alpha's hello still reaches beta. Beta must log alpha's address changing to the new one within
# 8 s of the address becoming reachable, and hand gamma's next alert's reply to alpha there.
# Prints the figures seen: the time from the end of each outage to beta's log line.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverMovesLab.sh MODEL LAB QUILLET SEED PEER OUTAGE... Needs root; skips itself
# without.
set -u
model=$1 labTool=$2 quillet=$3 seed=$4 peer=$5
shift 5
outages=("$@")
# shellcheck source=serverLabCommon.sh
. "$(dirname "$0")/serverLabCommon.sh"
case "$model" in
  dropped | unreachable) ;;
  *) echo "usage: serverMovesLab.sh dropped|unreachable LAB QUILLET SEED PEER OUTAGE..." && exit 2 ;;
esac
serverLabBegin "app_server_moves_${model}_lab" "smoves"
net=${subnet%.0/24}

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
startAlpha() {
  "$labTool" run "$name" 1 --program "$quillet" >>"$work/a.out" 2>&1 &
  alphaPid=$!
  labPids+=("$alphaPid")
}
# forwardedBy ADDRESS COUNT: gamma sends beta an alert; beta's automatic reply to gamma, which
# listens for nothing, must reach alpha: the COUNTth "Arrival from beta for forwarding to gamma"
# in alpha's log (which the restarts keep) within 20 s.
forwarded() { (($(grep -cF "Arrival from beta for forwarding to gamma" "$alphaLog" 2>/dev/null) >= $1)); }
forwardedBy() {
  "$labTool" exec "$name" 3 "$peer" send gamma "$G" beta "$B" "Are you in today $2" 30 \
    >"$work/gamma.out" 2>&1 || fail "gamma's alert did not reach beta: $(cat "$work/gamma.out")"
  waitFor 20 forwarded "$2" || fail "beta did not hand its reply to alpha at $1"
}

startAlpha
sleep 3
QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 2 --program "$quillet" \
  >"$work/b.out" 2>&1 &
labPids+=($!)
forwardedBy "$A" 1
echo "ok: beta uses alpha at $A"

old=$A
round=1
for outage in "${outages[@]}"; do
  new=$net.$((199 + round))
  round=$((round + 1))
  kill -TERM "$alphaPid"
  waitFor 10 sh -c "! kill -0 $alphaPid 2>/dev/null" || fail "alpha still runs 10 s after SIGTERM"
  # The old address goes before the new one comes: the new one is then the host's only one, the
  # source of everything alpha sends.
  "$labTool" exec "$name" 1 ip addr del "$old/24" dev lab0 || fail "address $old"
  "$labTool" exec "$name" 1 ip addr add "$new/24" dev lab0 || fail "address $new"
  "$labTool" exec "$name" 1 ip route replace default dev lab0 2>/dev/null
  if [ "$model" = dropped ]; then
    "$labTool" exec "$name" 2 ip neigh replace "$new" lladdr 02:00:00:00:00:99 dev lab0 \
      nud permanent || fail "outage of $new"
  else
    "$labTool" exec "$name" 2 ip route add unreachable "$new/32" || fail "outage of $new"
  fi
  startAlpha
  waitForText "$betaLog" 30 "hello from alpha($new) moves nothing" ||
    fail "beta did not hear alpha's hello from $new"
  sleep "$outage"
  if [ "$model" = dropped ]; then
    "$labTool" exec "$name" 2 ip neigh del "$new" dev lab0 || fail "end of the outage of $new"
  else
    "$labTool" exec "$name" 2 ip route del unreachable "$new/32" || fail "end of the outage of $new"
  fi
  start=$(nowMs)
  waitForText "$betaLog" 30 "The address of alpha changed from $old to $new"
  took=$(($(nowMs) - start))
  # The lab's folders go with it: the logs so far stay with the test's outputs.
  cp "$alphaLog" "$work/alpha.log"
  cp "$betaLog" "$work/beta.log"
  grep -qF "The address of alpha changed from $old to $new" "$betaLog" || took=none
  echo "figure followed_after_${outage}s_${model}_outage_ms $took"
  [ "$took" != none ] || fail "beta did not follow alpha to $new within 30 s of a $outage s outage"
  ((took <= 8000)) || fail "beta followed alpha to $new only $took ms after a $outage s outage"
  forwardedBy "$new" "$round"
  echo "ok: after a $outage s outage beta follows alpha to $new in $took ms and uses it there"
  old=$new
done
echo "PASS"
