#!/usr/bin/env bash
# An arrival that names a stored message's id costs no more than a small message, whatever that
# message holds: alpha (peer 1, alert windows off so that everything goes to the transcript, and
# "Always archive transcript on hang up" on, on a private Xvfb display with openbox) gets from
# gamma (peer 2, the test peer) alerts of 8 MiB back to back for FLOOD seconds (40 by default),
# then an end signal, so that the quit archives the whole transcript as one stored message whose
# id is a millisecond of the quit. Alpha starts again, and for PROBE seconds (40 by default):
#   - gamma sends it small alerts whose "id" and "idorig" walk the milliseconds of the quit (the
#     first second from 200 ms before the signal, when the quit's archive takes its id), then
#     name each id alpha's message store holds outright, in "id" and in "idorig";
#   - dave (peer 4) pings alpha every 200 ms, and carl (peer 3) sends it an honest alert every
#     2 s.
# Alpha's resident memory stays at most 256 MiB above what it was before ("figure
# stored_ids_rss_peak_mb"), no ping takes over 2 s ("figure stored_ids_longest_ping_ms"), and
# every alert of carl's that alpha took is shown in its transcript.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: storedIdsLab.sh LAB QUILLET SEED PEER [FLOOD [PROBE]]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 floodSeconds=${5:-40} probeSeconds=${6:-40}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_stored_ids_lab Xvfb openbox xdotool perl
labTestBegin app_stored_ids_lab hstid
labTestUp 4
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(a.out a2.out flood.out ids.out carl.out watch.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --archive-on-hangup --no-funnies \
  >/dev/null || fail "seed alpha"
# startAlpha OUT: runs alpha, its transcript's echo (the start of each line) into OUT; sets
# alphaPid once its main window shows and it answers a ping.
startAlpha() {
  "$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$1") 2>&1 &
  labPids+=($!)
  local main
  main=$(newMainWindow "") || fail "alpha's main window did not show"
  alphaPid=$(xdotool getwindowpid "$main") || fail "alpha's window names no process"
  "$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
    fail "alpha does not answer: $(cat "$work/ping.out")"
}
startAlpha "$work/a.out"
"$labTool" exec "$name" 2 "$peer" flood gamma "$G" alpha "$A" "$work/body.txt" "$floodSeconds" \
  >"$work/flood.out" 2>&1 || fail "gamma's flood: $(tail -3 "$work/flood.out")"
echo "gamma: $(tail -1 "$work/flood.out")"
grep -q '^taken ' "$work/flood.out" || fail "alpha took none of gamma's flood"
settledPid "$alphaPid" 120 || echo "note: alpha was still busy 2 minutes after the flood"

# The quit by an end signal archives the transcript, its id a millisecond of the quit.
t0=$(nowMs)
kill -TERM "$alphaPid"
waitFor 120 eval "! kill -0 $alphaPid 2>/dev/null" || fail "alpha did not end after the end signal"
t1=$(nowMs)
echo "figure stored_ids_quit_ms $((t1 - t0))"
stored=$(ls "$storage/Data/messages" | grep -E '^[0-9]+$' | sort -n)
newest=$(tail -1 <<<"$stored")
[ -n "$newest" ] || fail "no archived transcript in alpha's storage"
echo "figure stored_ids_archive_mb $(($(stat -c %s "$storage/Data/messages/$newest") / 1048576))"
((newest >= t0 - 1000 && newest <= t1 + 1000)) ||
  echo "note: the archive's id $newest is not a millisecond of the quit ($t0 to $t1)"

startAlpha "$work/a2.out"
settledPid "$alphaPid" 60 >/dev/null
# Each millisecond once in "id" and once in "idorig"; then each stored id the same way.
{
  for ((ms = t0 - 200; ms <= t0 + 800; ms++)); do echo "$ms $((ms - 1))"; done
  for id in $stored; do
    echo "$id $((id - 1))"
    echo "$((id + 1)) $id"
  done
} >"$work/ids.txt"
echo "gamma names $(wc -l <"$work/ids.txt") ids"

officeWatch "$alphaPid" "$probeSeconds" "$work/a2.out"
t2=$(nowMs)
"$labTool" exec "$name" 2 "$peer" ids gamma "$G" alpha "$A" "$work/ids.txt" "$probeSeconds" \
  >"$work/ids.out" 2>&1
echo "gamma: $(tail -1 "$work/ids.out") in $(($(nowMs) - t2)) ms"
wait "$carl" "$watcher"
settledPid "$alphaPid" 30 >/dev/null

faults=""
officeJudged stored_ids 256
[ -z "$faults" ] || fail "$faults"
echo "PASS"
