#!/usr/bin/env bash
# One message that reaches a member by two roads, direct and through a server, is shown once.
# Alpha (peer 1) is the real program serving the office and beta (peer 2) the real program, both
# offscreen; gamma (peer 3) a test peer, all enciphered with the default pass phrase. Gamma sends
# beta an alert direct and hands alpha the very same message (one id, text and writer) to pass on
# to beta; then a fresh message the other way round, through alpha first. Checks for each order:
#   - beta and alpha both take it ("direct delivered", "server delivered" at gamma);
#   - beta shows its text once, and logs the second copy as come by another road.
# Prints the figure seen for each order: how many times beta shows the text.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: twoRoadsLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=serverLabCommon.sh
. "$(dirname "$0")/serverLabCommon.sh"
serverLabBegin app_two_roads_lab troads
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
"$labTool" run "$name" 2 --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 30 beta ||
  fail "alpha's list of users does not name beta"
waitForText "$QUILLET_LAB_DIR/$name/p2/data/Quillet 5 users" 30 alpha ||
  fail "beta's list of users does not name alpha"
sleep 2

# secondRoads: how many copies beta logged as come by another road; shown: how many times beta
# shows $text. The second copy of $text has come once beta logged it, or showed $text again.
secondRoads() { grep -c "written by gamma from .* came by another road; shown once" "$betaLog"; }
shown() { grep -cF "transcript: gamma: $text" "$work/b.out"; }
secondCame() { [ "$(secondRoads)" = "$roads" ] || (($(shown) > 1)); }
roads=0
for order in direct-first server-first; do
  roads=$((roads + 1))
  text="Standup moved to ten ($order)"
  "$labTool" exec "$name" 3 "$peer" tworoads gamma "$G" beta "$B" alpha "$A" "$text" 20 "$order" \
    >"$work/gamma.out" 2>&1
  sed "s/^/$order: gamma: /" "$work/gamma.out"
  grep -qx "direct delivered" "$work/gamma.out" || fail "beta did not take gamma's alert ($order)"
  grep -qx "server delivered" "$work/gamma.out" || fail "alpha did not take gamma's alert ($order)"
  waitForText "$work/b.out" 10 "transcript: gamma: $text" || fail "beta does not show \"$text\""
  waitFor 10 secondCame || fail "beta got no second copy of \"$text\""
  sleep 1
  echo "figure two_roads_shown_${order/-/_} $(shown)"
  [ "$(shown)" = 1 ] || fail "beta shows \"$text\" $(shown) times ($order)"
  [ "$(secondRoads)" = "$roads" ] || fail "beta logged no second road for \"$text\""
done
grep -F "came by another road" "$betaLog" | sed 's/^/beta log: /'
echo "ok: beta shows each message once, whichever road brought it first"
echo "PASS"
