#!/usr/bin/env bash
# A server that passes on large messages to members who cannot take them stays there for its
# office. Alpha (peer 1) is the real program serving the office, offscreen, alert windows off (so
# that everything goes to the transcript); four members it knows are the real program too, each
# then cut off as an office's machines are:
#   meg (peer 5)   stopped;
#   ned (peer 6)   its link down;
#   olga (peer 7)  accepts the connection and never reads (the program stopped by SIGSTOP);
#   pia (peer 8)   reads 1 KiB/s (its link shaped to 8 kbit/s).
# Wes (peer 2, a test peer) then hands alpha COUNT alerts (10 by default) one after another to
# pass on to all four, each with a text and a "note" of 16 MiB of "\a" each (32 MiB in all on
# the wire, 84 MB in alpha's store), and takes them back as returned mail. For WATCH seconds
# (180 by default) from the first:
#   - dave (peer 4) pings alpha every 200 ms: no ping takes over 2 s ("figure
#     server_held_longest_ping_ms");
#   - carl (peer 3) sends alpha an alert every 2 s: each one taken is shown within 10 s;
#   - alpha's resident memory stays within 512 MiB of what it was ("figure
#     server_held_rss_peak_mb").
# Every alert alpha took comes back to wes whole ("figure server_held_returned"), and alpha holds
# none of them at the end.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverHeldLab.sh LAB QUILLET SEED PEER [COUNT [WATCH]]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 count=${5:-10} watchSeconds=${6:-180}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_server_held_lab
labNeedTools "$test" perl tc
labTestBegin "$test" sheld
# A program stopped by SIGSTOP takes no end signal until it goes on: olga goes on before the lab
# is taken down, however the test ends.
olgaPid=""
trap '[ -z "$olgaPid" ] || kill -CONT "$olgaPid" 2>/dev/null; labTestCleanup' EXIT
labTestUp 8
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
alphaLog="$(data 1)/log"
labOutputs=(a.out wes.out carl.out watch.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) W=$("$labTool" addr "$name" 2)
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"
members=(meg ned olga pia)

"$labTool" exec "$name" 1 "$seed" alpha --server --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/a.out") 2>&1 &
labPids+=($!)
for k in 5 6 7 8; do
  who=${members[k - 5]}
  "$labTool" exec "$name" "$k" "$seed" "$who" --no-alert-windows >/dev/null || fail "seed $who"
  "$labTool" run "$name" "$k" --program "$quillet" >"$work/$who.out" 2>&1 &
  labPids+=($!)
done
for who in "${members[@]}"; do
  waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 90 "$who" ||
    fail "alpha's list of users does not name $who"
done
alphaPid=$(programPid 1) || fail "alpha's process is not found"
waitFor 60 "$labTool" exec "$name" 2 "$peer" ping wes "$W" alpha "$A" 5 >/dev/null ||
  fail "alpha does not answer"
sleep 5

# The members are cut off, each its own way.
kill -KILL "$(programPid 5)" || fail "meg did not stop"
"$labTool" exec "$name" 6 ip link set lab0 down || fail "ned's link"
olgaPid=$(programPid 7) && kill -STOP "$olgaPid" || fail "olga did not stop"
ip netns exec "$name-br" tc qdisc add dev p8 root tbf rate 8kbit burst 1600 latency 60s ||
  fail "pia's link"

perl -e 'print "\\a" x ((16 * 1024 * 1024 - 4096) / 2)' >"$work/backslashes.txt"
settledPid "$alphaPid" 30 >/dev/null
officeWatch "$alphaPid" "$watchSeconds"
QUILLET_LAB_TEXT_FILE="$work/backslashes.txt" QUILLET_LAB_NOTE_FILE="$work/backslashes.txt" \
  QUILLET_LAB_RETURN_SECONDS=$((watchSeconds + 120)) "$labTool" exec "$name" 2 "$peer" hand wes \
  "$W" alpha "$A" "$(IFS=';'; echo "${members[*]}")" "$count" $((watchSeconds + 120)) \
  >"$work/wes.out" 2>&1 &
wes=$!
labPids+=("$wes")
wait "$carl" "$watcher"
wait "$wes"

faults=""
officeJudged server_held 512 "$work/a.out"
taken=$(grep -c '^taken ' "$work/wes.out")
whole=$(grep -c '^returned [0-9]* [0-9]* whole$' "$work/wes.out")
echo "figure server_held_returned $whole of $taken taken ($(grep -c '^refused ' "$work/wes.out")" \
  "refused; $(tail -1 "$work/wes.out"))"
((taken > 0)) || faults+=" alpha took none of wes's alerts;"
((whole == taken)) || faults+=" $((taken - whole)) of wes's alerts did not come back whole;"
# What alpha keeps of its own (a name list waiting for a member) may stay; none of wes's alerts.
held=$(grep -lF "[hand " "$(data 1)/messages/"* 2>/dev/null | wc -l)
((held == 0)) || faults+=" alpha still holds $held of wes's alerts;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
