#!/usr/bin/env bash
# A server takes a name its user left lately, which no other member holds, for its own user's in
# what it is handed to pass on. Eve (peer 2) is the real program, offscreen, serving the office,
# and was "me" until just now; ann (peer 3) is the real program, offscreen; wes (peer 1) a test
# peer, all enciphered with the default pass phrase. Wes, who has not heard of the rename, hands
# eve an alert to pass on, once per row:
#   to ann;me    forward eve:ann;me
#   to me        forward eve:me
# Checks for each row: eve takes it, eve's user is shown it once, ann (first row) is shown it
# once, and no copy to "me" is queued that could go nowhere: wes gets no mail back ("Delivery
# Failed") within 22 s, past the alert's delivery period, and eve's log has no return. Prints
# wes's lines for each row.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: formerNameForwardLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_former_name_forward_lab fformer
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
userList() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
labOutputs=(eve.out ann.out wes.out "$(data 2)/log" "$(data 3)/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

W=$("$labTool" addr "$name" 1) E=$("$labTool" addr "$name" 2) A=$("$labTool" addr "$name" 3)
"$labTool" exec "$name" 2 "$seed" eve --server --former-name me --no-alert-windows \
  --log-level 5 >/dev/null || fail "seed eve"
"$labTool" exec "$name" 3 "$seed" ann --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed ann"
"$labTool" run "$name" 2 --program "$quillet" >"$work/eve.out" 2>&1 &
labPids+=($!)
"$labTool" run "$name" 3 --program "$quillet" >"$work/ann.out" 2>&1 &
labPids+=($!)
waitForText "$(userList 2)" 30 ann || fail "eve's list of users does not name ann"
sleep 2

# shownOnce OUT WHO TEXT: WHO's program shows TEXT from wes once.
shownOnce() {
  local shown
  waitForText "$work/$1" 10 "transcript: wes: $3" || fail "$2 does not show \"$3\""
  sleep 1
  shown=$(grep -cF "transcript: wes: $3" "$work/$1")
  echo "figure former_name_forward_${2}_shown_${row} $shown"
  [ "$shown" = 1 ] || fail "$2 shows \"$3\" $shown times"
}

# row NAMES TEXT: wes hands eve TEXT to pass on to NAMES ("to" NAMES, "forward" eve:NAMES) and
# waits 22 s for mail to come back.
row=0
row() {
  local returned
  row=$((row + 1))
  QUILLET_LAB_TO=$1 "$labTool" exec "$name" 1 "$peer" forward wes "$W" eve "$E" "$1" "$2" 22 \
    ann "$A" >"$work/wes.out" 2>&1
  sed "s/^/to $1, forward eve:$1: wes: /" "$work/wes.out"
  grep -qx delivered "$work/wes.out" || fail "eve did not take wes's alert (forward eve:$1)"
  shownOnce eve.out eve "$2"
  [[ ";$1;" == *";ann;"* ]] && shownOnce ann.out ann "$2"
  returned=$(grep -c '^returned after' "$work/wes.out")
  echo "figure former_name_forward_returns_${row} $returned"
  ((returned == 0)) || fail "wes got the alert back although it arrived (forward eve:$1)"
  ! grep -q "Delivery period expired" "$(data 2)/log" ||
    fail "eve returned a copy: $(grep "Delivery period expired" "$(data 2)/log" | head -3)"
}

row "ann;me" "One to ann and me through eve"
row me "One to me through eve"
echo "ok: eve shows each alert once, ann gets hers, and no copy to me comes back to wes"
echo "PASS"
