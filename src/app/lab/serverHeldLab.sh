#!/usr/bin/env bash
# A server that passes on large messages to members who cannot take them stays there for its
# office. Alpha (peer 1) is the real program serving the office, offscreen, alert windows off (so
# that everything goes to the transcript); four members it knows are the real program too, each
# then cut off as an office's machines are:
#   meg (peer 5)   stopped;
#   ned (peer 6)   its link down;
#   olga (peer 7)  accepts the connection and never reads (the program stopped by SIGSTOP);
#   pia (peer 8)   reads 1 KiB/s (its link shaped to 8 kbit/s).
# Wes (peer 2, a test peer) then hands alpha alerts one after another to pass on to all four, for
# HAND seconds at most (120 by default), and takes them back as returned mail, in two shapes:
#   large   up to COUNT alerts (10 by default), each with a text and a "note" of 16 MiB of "\a"
#           each (32 MiB in all on the wire, 84 MB in alpha's store);
#   values  up to 32 alerts, each with 128 values of 120,000 characters (15 MB on the wire).
# From before the first until a moment after wes is done (every alert taken came back, or 120 s
# after the last was handed):
#   - dave (peer 4) pings alpha every 200 ms: no ping takes over 2 s ("figure
#     server_held_longest_ping_ms", "figure server_held_values_longest_ping_ms");
#   - carl (peer 3) sends alpha an alert every 2 s: each one taken is shown within 10 s of its
#     send, judged by when the transcript's echo showed it ("figure ..._longest_shown_ms");
#   - alpha's resident memory stays within 512 MiB (large) or 256 MiB (values) of what it was
#     before the first ("figure ..._rss_peak_mb").
# Every alert alpha took comes back to wes whole, its text, note and values as sent ("figure
# ..._returned"), and alpha holds none of them at the end.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverHeldLab.sh LAB QUILLET SEED PEER [COUNT [HAND]]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 count=${5:-10} handSeconds=${6:-120}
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
faults=""

# handPhase KIND FIGURE MOSTMB COUNT [VAR=VALUE...]: wes hands alpha up to COUNT alerts for the
# four members, one after another for at most HAND seconds, the hand command's environment added
# VAR=VALUE..., and waits up to 120 s more for them to come back; officeWatch watches alpha
# meanwhile, from before the first until a moment after wes is done. Then officeJudged FIGURE
# MOSTMB, every alert alpha took came back whole ("figure FIGURE_returned"), and alpha holds none
# of them. What the phase did not keep to is added to `faults`; its outputs are kept as
# KIND-*.out.
handPhase() {
  local kind=$1 figure=$2 most=$3 count=$4 taken whole held f before
  shift 4
  echo "phase $kind: up to $count alerts in $handSeconds s"
  settledPid "$alphaPid" 30 >/dev/null
  officeWatch "$alphaPid" $((handSeconds + 150)) "$work/a.out" "$work/$kind.done"
  env QUILLET_LAB_HAND_SECONDS="$handSeconds" QUILLET_LAB_RETURN_SECONDS=120 "$@" \
    "$labTool" exec "$name" 2 "$peer" hand wes "$W" alpha "$A" "$(IFS=';'; echo "${members[*]}")" \
    "$count" $((handSeconds + 140)) >"$work/wes.out" 2>&1 &
  wes=$!
  labPids+=("$wes")
  wait "$wes"
  # What alpha does once the last came back (letting go of its copies) is watched for a moment.
  sleep 5
  touch "$work/$kind.done"
  wait "$carl" "$watcher"
  before=$faults
  faults=""
  officeJudged "$figure" "$most"
  faults="$before${faults:+ $kind:$faults}"
  taken=$(grep -c '^taken ' "$work/wes.out")
  whole=$(grep -c '^returned [0-9]* [0-9]* whole$' "$work/wes.out")
  echo "figure ${figure}_returned $whole of $taken taken ($(grep -c '^refused ' "$work/wes.out")" \
    "refused; $(tail -1 "$work/wes.out"))"
  grep '^returned .* cut' "$work/wes.out" | head -3
  ((taken > 0)) || faults+=" $kind: alpha took none of wes's alerts;"
  ((whole == taken)) || faults+=" $kind: $((taken - whole)) of wes's alerts did not come back whole;"
  # What alpha keeps of its own (a name list waiting for a member) may stay; none of wes's alerts.
  held=$(grep -lF "[hand " "$(data 1)/messages/"* 2>/dev/null | wc -l)
  ((held == 0)) || faults+=" $kind: alpha still holds $held of wes's alerts;"
  for f in wes carl watch rss shown; do mv "$work/$f.out" "$work/$kind-$f.out"; done
  labOutputs+=("$kind-wes.out" "$kind-carl.out" "$kind-watch.out")
}

# Large values: COUNT alerts, each with a text and a note of 16 MiB of "\a".
handPhase large server_held 512 "$count" QUILLET_LAB_TEXT_FILE="$work/backslashes.txt" \
  QUILLET_LAB_NOTE_FILE="$work/backslashes.txt"
# Many values: 32 alerts of 128 values of 120,000 characters each (15 MB on the wire each).
handPhase values server_held_values 256 32 QUILLET_LAB_VALUES=128x120000
[ -z "$faults" ] || fail "$faults"
echo "PASS"
