#!/usr/bin/env bash
# Two servers that hear of each other as they start each pass on to the other the members behind
# them, whichever starts first. Sam (peer 1) and tom (peer 3) are the real program, offscreen,
# "server" on; bob (peer 2) and carl (peer 4) are the real program as clients. Bob and tom cannot
# reach each other, nor carl and sam: in their namespaces each drops what comes from the other's
# address and has no route to it, so bob hears of tom's members only through sam. Nora (peer 5, a
# test peer) makes herself known to tom alone 1 s after the last program started. Run twice, sam
# (and bob) started first and then tom (and carl) started first, 3 s apart: each server's pushes
# are then held to its minute when the other's news comes. Bob's list of users ("Quillet 5 users")
# must name nora within 90 s of her start.
# Prints the figures seen: for each order, the time from nora's start to her name in bob's list.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: twoServersPushLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_two_servers_push_lab twopush
labTestUp 5
export LC_ALL=en_US.UTF-8 TZ=UTC
peerData() { echo "$QUILLET_LAB_DIR/$name/p$1/data"; }
samLog="$(peerData 1)/Quillet 5/Data/log" tomLog="$(peerData 3)/Quillet 5/Data/log"
bobLog="$(peerData 2)/Quillet 5/Data/log" bobUsers="$(peerData 2)/Quillet 5 users"
labOutputs=(1.out 2.out 3.out 4.out nora.out "$samLog" "$tomLog" "$bobLog")
addr() { "$labTool" addr "$name" "$1"; }
S=$(addr 1) B=$(addr 2) T=$(addr 3) C=$(addr 4) N=$(addr 5)
users=(sam bob tom carl)

# cutOff K ADDRESS: peer K neither takes anything from ADDRESS (its subnet's broadcasts
# included) nor reaches it. The rule that finds the local addresses moves behind the one that
# refuses ADDRESS, since the first rule of all is the local one.
cutOff() {
  "$labTool" exec "$name" "$1" sh -c "ip rule add pref 10 from $2/32 prohibit &&
    ip rule add pref 20 lookup local && ip rule del pref 0 &&
    ip route add prohibit $2/32" || fail "cutting peer $1 off from $2"
}
cutOff 2 "$T"
cutOff 3 "$B"
cutOff 4 "$S"
cutOff 1 "$C"

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
listed() { grep -qF nora "$bobUsers" 2>/dev/null; }
pid=()

# runOrder FIRST SECOND: seeds the four programs afresh, starts server FIRST and its client, 3 s
# later server SECOND and its client; nora meets tom; bob must list her within 90 s.
runOrder() {
  local k took start before
  for k in 1 2 3 4; do
    rm -rf "$(peerData "$k")"
    mkdir -p "$(peerData "$k")"
    local role=()
    [ "$k" = 1 ] || [ "$k" = 3 ] && role=(--server)
    "$labTool" exec "$name" "$k" "$seed" "${users[k - 1]}" "${role[@]}" --no-alert-windows \
      --log-level 5 >/dev/null || fail "seed ${users[k - 1]}"
  done
  for k in "$1" $(($1 + 1)) "$2" $(($2 + 1)); do
    "$labTool" run "$name" "$k" --program "$quillet" >>"$work/$k.out" 2>&1 &
    pid[k]=$!
    labPids+=($!)
    [ "$k" = $(($1 + 1)) ] && sleep 3
  done
  sleep 1
  start=$(nowMs)
  "$labTool" exec "$name" 5 "$peer" listen nora "$N" tom "$T" 150 "nothing comes" \
    >"$work/nora.out" 2>&1 &
  pid[5]=$!
  labPids+=($!)
  waitForText "$work/nora.out" 30 "hello tom" || fail "nora never met tom"
  waitFor 90 listed
  took=$(($(nowMs) - start))
  listed || took=none
  echo "figure two_servers_${users[$1 - 1]}_first_listed_ms $took"
  for k in 1 2 3; do cp "$(peerData "$k")/Quillet 5/Data/log" "$work/$1-first-$k.log"; done
  [ "$took" != none ] ||
    fail "${users[$1 - 1]} first: bob's list of users does not name nora within 90 s of her start"
  echo "ok: ${users[$1 - 1]} first: bob's list names nora $took ms after she started"
  for k in 1 2 3 4 5; do kill "${pid[k]}" 2>/dev/null; done
  for k in 1 2 3 4 5; do
    waitFor 30 eval "! kill -0 ${pid[k]} 2>/dev/null" || fail "peer $k did not stop"
  done
}

runOrder 1 3
runOrder 3 1
echo "PASS"
