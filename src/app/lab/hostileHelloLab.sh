#!/usr/bin/env bash
# Hellos that claim to be servers cannot hold the real program: alpha (peer 1, the program,
# offscreen) hears 1,000 UDP hellos with the server flag "s" within 20 s, each from a new name,
# from 100 addresses of a host where nothing answers (peer 2, hostileLabPeer), so that alpha
# pings each to see whether it serves. Meanwhile and for 15 s after, delta (peer 3, a test peer)
# pings alpha every 200 ms: every ping is answered within 2 s. Alpha asks none of them for its
# settings (no control mail is stored for them), and SIGTERM then ends it within 2 s. Prints the
# figures seen: the pings answered and the longest, alpha's processor time over the run, its open
# descriptors, the control mails stored and the "re-queued" lines logged.
# Usage: hostileHelloLab.sh LAB QUILLET SEED PEER HOSTILE. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 hostile=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_hostile_hello_lab hhello
labTestUp 3
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) H=$("$labTool" addr "$name" 2) D=$("$labTool" addr "$name" 3)
storage="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5"
labOutputs=(a.out during.out after.out hellos.out "$storage/Data/log")

# The hostile host's addresses: .100 to .199 of the lab's subnet.
labSources 2

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed alpha"
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
alphaPid=$!
labPids+=($alphaPid)
"$labTool" exec "$name" 3 "$peer" ping delta "$D" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$alphaPid/stat"; }
cpuBefore=$(cpuTicks)

"$labTool" exec "$name" 3 "$peer" watch delta "$D" "$A" 22 >"$work/during.out" 2>&1 &
watcher=$!
labPids+=($watcher)
"$labTool" exec "$name" 2 "$hostile" hellos "$A" 1000 20 "${sources[@]}" >"$work/hellos.out" 2>&1 ||
  fail "the hellos were not sent"
wait "$watcher"
duringStatus=$?
"$labTool" exec "$name" 3 "$peer" watch delta "$D" "$A" 15 >"$work/after.out" 2>&1
afterStatus=$?

kill -0 "$alphaPid" 2>/dev/null || fail "alpha ended during the hellos"
cpu=$(awk -v a="$cpuBefore" -v b="$(cpuTicks)" -v t="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.1f", (b - a) / t }')
fds=$(find "/proc/$alphaPid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
known=$(grep -c '^fake' "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 2>/dev/null)
control=$(grep -rlF "reqSettings" "$storage/Data/messages" 2>/dev/null | wc -l)
requeued=$(cat "$work/a.out" "$storage/Data/log" 2>/dev/null | grep -c "re-queued")
longestDuring=$(sed -n 's/^longest //p' "$work/during.out")
longestAfter=$(sed -n 's/^longest //p' "$work/after.out")
echo "figure fake_servers_listed $known"
echo "figure pings_answered_during $(grep -c '^ping ' "$work/during.out")"
echo "figure pings_unanswered_during $(grep -c '^unanswered ' "$work/during.out")"
echo "figure ping_longest_ms_during ${longestDuring:-none}"
echo "figure ping_longest_ms_after ${longestAfter:-none}"
echo "figure cpu_s_during_and_after $cpu"
echo "figure open_descriptors $fds"
echo "figure control_mails_stored $control"
echo "figure requeued_lines $requeued"

[ "$duringStatus" = 0 ] || fail "a ping went unanswered during the hellos"
[ "$afterStatus" = 0 ] || fail "a ping went unanswered after the hellos"
awk -v l="$longestDuring" -v m="$longestAfter" 'BEGIN { exit !(l != "" && m != "" && l < 2000 && m < 2000) }' ||
  fail "a ping took 2 s or more (during $longestDuring ms, after $longestAfter ms)"
[ "$control" = 0 ] || fail "$control control mails were stored for servers that never answered"
echo "ok: 1,000 fake servers: every ping answered within 2 s, none asked for its settings"

start=$(nowMs)
kill -TERM "$alphaPid"
alphaGone() { ! kill -0 "$alphaPid" 2>/dev/null; }
waitFor 10 alphaGone || fail "alpha still runs 10 s after SIGTERM"
took=$(($(nowMs) - start))
echo "figure sigterm_ms $took"
((took <= 2000)) || fail "SIGTERM took $took ms"
echo "ok: SIGTERM ended alpha in $took ms"
echo "PASS"
