#!/usr/bin/env bash
# A server whose user left names lately answers the mail it is handed under the name the writer
# used, present or left. Eve (peer 2) is the real program, offscreen, serving the office, and
# left the names anna and bea just now; xavier (peer 3) is the real program, offscreen; mona
# (peer 1) a test peer, all enciphered with the default pass phrase. Mona hands the server an
# alert to pass on to xavier, once per row, "to" and "forward" as the row says (the server named
# anna is eve's address, held under the name mona knew it by):
#   to xavier        forward eve:xavier
#   to eve;xavier    forward eve:xavier
#   to anna;xavier   forward eve:xavier
#   to bea;xavier    forward eve:xavier
#   to xavier        forward anna:xavier
# Checks for each row: mona logs it delivered (the answer sealed by the name she meant, not by
# another member), and xavier shows the alert once. Prints mona's lines for each row.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: renamedServerLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_renamed_server_lab rserver
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
userList() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
labOutputs=(eve.out xavier.out mona.out "$(data 2)/log" "$(data 3)/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
# Mona holds the server under the name she used for it, whatever its hello says now.
export QUILLET_LAB_ADDRESS_AS=1

M=$("$labTool" addr "$name" 1) X=$("$labTool" addr "$name" 2) Y=$("$labTool" addr "$name" 3)
"$labTool" exec "$name" 2 "$seed" eve --server --former-name anna --former-name bea \
  --no-alert-windows --log-level 5 >/dev/null || fail "seed eve"
"$labTool" exec "$name" 3 "$seed" xavier --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed xavier"
"$labTool" run "$name" 2 --program "$quillet" >"$work/eve.out" 2>&1 &
labPids+=($!)
"$labTool" run "$name" 3 --program "$quillet" >"$work/xavier.out" 2>&1 &
labPids+=($!)
waitForText "$(userList 2)" 30 xavier || fail "eve's list of users does not name xavier"
sleep 2

# row TO SERVER TEXT: mona hands SERVER (at eve's address) TEXT to pass on to xavier, "to" being
# TO; she must log it delivered, and xavier must show it once.
row() {
  local shown
  QUILLET_LAB_TO=$1 "$labTool" exec "$name" 1 "$peer" forward mona "$M" "$2" "$X" xavier "$3" 6 \
    xavier "$Y" >"$work/mona.out" 2>&1
  grep -v '^returned\|^received' "$work/mona.out" | sed "s/^/to $1, forward $2:xavier: mona: /"
  grep -qx delivered "$work/mona.out" || fail "the server did not take mona's alert (to $1, forward $2:xavier)"
  waitForText "$work/xavier.out" 10 "transcript: mona: $3" || fail "xavier does not show \"$3\""
  sleep 1
  shown=$(grep -cF "transcript: mona: $3" "$work/xavier.out")
  echo "figure renamed_server_shown_${2}_to_${1/;/_} $shown"
  [ "$shown" = 1 ] || fail "xavier shows \"$3\" $shown times"
}

row xavier eve "One to xavier through eve"
row "eve;xavier" eve "One to eve and xavier through eve"
row "anna;xavier" eve "One to anna and xavier through eve"
row "bea;xavier" eve "One to bea and xavier through eve"
row xavier anna "One to xavier through anna"
echo "ok: the server takes every row under the name mona used, and xavier shows each alert once"
echo "PASS"
