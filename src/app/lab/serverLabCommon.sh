# Shared by the lab tests of a client and its server (sourced, not run; sources labTestCommon.sh).
# `serverLabBegin TEST NAME` (with `$labTool` and `$seed` set): labTestBegin TEST NAME, then a lab
# of three peers: alpha (peer 1, seeded to serve the office) and beta (peer 2, a client), both
# without alert windows and logging at level 5, and gamma (peer 3, for a test peer). Sets A, B and
# G to their addresses, alphaLog and betaLog to the programs' logs, and labOutputs to those logs
# and a.out, b.out and gamma.out.
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../transport/lab/labTestCommon.sh"

serverLabBegin() {
  labTestBegin "$1" "$2"
  labTestUp 3
  alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
  betaLog="$QUILLET_LAB_DIR/${name}/p2/data/Quillet 5/Data/log"
  labOutputs=(a.out b.out gamma.out "$alphaLog" "$betaLog")
  export LC_ALL=en_US.UTF-8 TZ=UTC
  A=$("$labTool" addr "$name" 1) B=$("$labTool" addr "$name" 2) G=$("$labTool" addr "$name" 3)
  "$labTool" exec "$name" 1 "$seed" alpha --server --no-alert-windows --log-level 5 >/dev/null ||
    fail "seed alpha"
  "$labTool" exec "$name" 2 "$seed" beta --no-alert-windows --log-level 5 >/dev/null ||
    fail "seed beta"
}

# The lab tests of a loop of two servers. `serverLoopBegin TEST NAME` (with `$labTool`, `$seed`
# and `$quillet` set): labTestBegin TEST NAME, then a lab of three peers: alpha (peer 1) and beta
# (peer 2), the real program, offscreen, both serving the office, enciphered with the default
# pass phrase and the default hop limit (maxHops 5), and peer 3 for mona, a test peer. Both lists
# of users name ghost as a name list leaves a user whose server has since stopped serving: never
# heard from, no server recorded, so that each routes ghost through the other. Returns once each
# server has taken the other as one. Sets A, B and M to the peers' addresses, alphaLog and
# betaLog to the programs' logs, and labOutputs; `serverData K` prints peer K's data folder.
serverData() { echo "$QUILLET_LAB_DIR/${name}/p$1/data/Quillet 5/Data"; }

serverAsked() { grep -qF "Message to $2 delivered" "$1" 2>/dev/null; }
serverHeld() { find "$(serverData 1)/messages" "$(serverData 2)/messages" -type f 2>/dev/null; }
serverEmpty() { [ -z "$(serverHeld)" ]; }

serverLoopBegin() {
  local k who
  labTestBegin "$1" "$2"
  labTestUp 3
  alphaLog="$(serverData 1)/log" betaLog="$(serverData 2)/log"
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
  # Each server hears the other's hello, pings it and, once answered, takes it as a route and
  # asks it for its list of users: that request delivered is the sign.
  waitFor 60 serverAsked "$alphaLog" beta || fail "alpha never took beta as a server"
  waitFor 30 serverAsked "$betaLog" alpha || fail "beta never took alpha as a server"
  echo "ok: alpha and beta serve each other"
}

# serverLoopAlert FIGURE [beta]: mona asks alpha to pass a long alert (56 KiB) on to ghost, having
# pinged alpha (and beta, when named, so that it knows her too); its copy coming back
# takes longer on the wire than the answer to the copy before, so each server has let its own
# copy go by then, and the copies that come round carry the same id each time. Mona must get it
# back within 20 s of her send as returned mail ("Delivery Failed") with the hop-count reason.
# Prints "figure FIGURE MS" and the start of the text that came back.
serverLoopAlert() {
  local alert took also=()
  [ -n "${2:-}" ] && also=("$2" "$B")
  alert=$(printf 'Has anyone seen ghost? %.0s' $(seq 2500))
  "$labTool" exec "$name" 3 "$peer" forward mona "$M" alpha "$A" ghost "$alert" 30 "${also[@]}" \
    >"$work/mona.out" 2>&1
  grep -qx delivered "$work/mona.out" || fail "alpha did not take mona's alert"
  took=$(sed -n 's/^returned after \([0-9]*\) ms$/\1/p' "$work/mona.out")
  echo "figure $1 ${took:-none}"
  [ -n "$took" ] || fail "mona got nothing back within 30 s"
  echo "returned: $(grep -F "received ret " "$work/mona.out" | head -1 | tr '\r' '|' | cut -c1-160)"
  grep -F "received ret " "$work/mona.out" | grep -F "Delivery Failed" |
    grep -qF "hop count exceeded when forwarding message originally to ghost" ||
    fail "what came back to mona does not give the hop-count reason"
  ((took <= 20000)) || fail "mona got her alert back only after $took ms"
  echo "ok: mona gets her alert back with the hop-count reason after $took ms"
}

# serverLoopEnd: each server passed the alert on three times and took no copy from the loop for a
# repeat, and neither holds a message any more; then PASS.
serverLoopEnd() {
  local log n
  for log in "$alphaLog" "$betaLog"; do
    grep -qF "arrived again" "$log" && fail "a server took a copy from the loop for a repeat"
    n=$(grep -cF "Arrival from mona for forwarding to ghost" "$log")
    [ "$n" = 3 ] || fail "a server passed the alert on $n times, not 3: $log"
  done
  echo "ok: each server passed the alert on three times, none took a copy for a repeat"
  waitFor 10 serverEmpty || fail "a server still holds a message: $(serverHeld)"
  echo "ok: neither server holds a message any more"
  echo "PASS"
}
