#!/usr/bin/env bash
# Save As and the quit's archive hand a flooded transcript on a piece at a time, and keep every
# text answered "+": alpha (peer 1, alert windows off, so that everything goes to the transcript,
# and "Always archive transcript on hang up" on, on a private Xvfb display with openbox) gets from
# gamma (peer 2, the test peer) alerts of 8 MiB of text back to back for FLOOD seconds (60 by
# default), each as soon as the one before was answered, while carl (peer 3) sends it a short
# alert every 2 s. Then:
#   - Save As (real X input): alpha's resident memory (VmRSS, every half second) stays at most
#     256 MiB above what it was before ("figure quit_archive_save_rss_peak_mb"), and the file
#     holds every alert alpha answered "+" whole, in order: gamma's and carl's, each of carl's
#     once;
#   - SIGTERM: alpha's memory stays at most 256 MiB above what it was before
#     ("figure quit_archive_quit_rss_peak_mb"), it ends by itself within 60 s (a person logging
#     out waits no longer; "figure quit_archive_quit_ms"), and the archive in its storage (the
#     newest message of its message store) holds the same texts, whole and in order.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: quitArchiveLab.sh LAB QUILLET SEED PEER [FLOOD]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 floodSeconds=${5:-60}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_quit_archive_lab Xvfb openbox xdotool sha256sum perl
labTestBegin app_quit_archive_lab hqarch
labTestUp 3
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(a.out flood.out carl.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --archive-on-hangup --no-funnies \
  >/dev/null || fail "seed alpha"
# The program echoes each entry of its transcript: only the start of each line is kept.
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/a.out") 2>&1 &
labPids+=($!)
alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
alphaPid=$(xdotool getwindowpid "$alphaMain") || fail "alpha's window names no process"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"
faults=""

colleague 3 alpha "$A" "$floodSeconds" "$work/carl.out" &
carl=$!
labPids+=("$carl")
"$labTool" exec "$name" 2 "$peer" flood gamma "$G" alpha "$A" "$work/body.txt" "$floodSeconds" \
  >"$work/flood.out" 2>&1 || fail "gamma's flood: $(tail -3 "$work/flood.out")"
wait "$carl"
echo "gamma: $(tail -1 "$work/flood.out"), $(($(grep -c '^taken ' "$work/flood.out") * 8)) MiB taken"
echo "carl: $(grep -c '^delivered' "$work/carl.out") alerts delivered, $(grep -c '^refused' "$work/carl.out") refused"
settledPid "$alphaPid" 120 || echo "note: alpha was still busy 2 minutes after the flood"
spill=$(stat -c %s "$storage/Data/transcript out of view" 2>/dev/null || echo 0)
echo "figure quit_archive_transcript_file_mb $((spill / 1048576))"

# Save As.
saved="$work/saved transcript.txt"
rss0=$(rssOf "$alphaPid")
sampleRss "$alphaPid" "$work/save-rss.out"
t0=$(nowMs)
labSaveTranscript "$alphaMain" "$saved" 120
echo "figure quit_archive_save_ms $(($(nowMs) - t0))"
settledPid "$alphaPid" 60 >/dev/null
stopSampler
peak=$(peakAboveMb "$work/save-rss.out" "$rss0")
echo "figure quit_archive_save_rss_peak_mb $peak"
((peak <= 256)) || faults+=" alpha's memory rose $peak MiB at Save As;"
if keptWhole "$saved" "$work/flood.out" "$work/carl.out"; then
  echo "ok: the saved transcript holds every alert alpha took, whole and in order"
else
  faults+=" the saved transcript ($(stat -c %s "$saved") bytes) is not what alpha took;"
fi
rm -f "$saved"

# The quit by an end signal, as a logout sends it.
rss0=$(rssOf "$alphaPid")
sampleRss "$alphaPid" "$work/quit-rss.out"
t0=$(nowMs)
kill -TERM "$alphaPid"
if waitFor 60 eval "! kill -0 $alphaPid 2>/dev/null"; then
  echo "figure quit_archive_quit_ms $(($(nowMs) - t0))"
else
  faults+=" alpha did not end within 60 s of the end signal;"
  # How long it would take all the same, within reason.
  if waitFor 180 eval "! kill -0 $alphaPid 2>/dev/null"; then
    echo "figure quit_archive_quit_ms $(($(nowMs) - t0))"
  else
    echo "figure quit_archive_quit_ms none"
    kill -KILL "$alphaPid" 2>/dev/null
  fi
fi
stopSampler
peak=$(peakAboveMb "$work/quit-rss.out" "$rss0")
echo "figure quit_archive_quit_rss_peak_mb $peak"
((peak <= 256)) || faults+=" alpha's memory rose $peak MiB at the quit;"
if ! archivedText "$storage" "$work/archived.txt"; then
  faults+=" no archived transcript in alpha's storage;"
elif keptWhole "$work/archived.txt" "$work/flood.out" "$work/carl.out"; then
  echo "ok: the archived transcript holds every alert alpha took, whole and in order"
else
  faults+=" the archived transcript ($(stat -c %s "$work/archived.txt") bytes) is not what alpha took;"
fi
rm -f "$work/archived.txt"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
