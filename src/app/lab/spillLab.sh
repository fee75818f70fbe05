#!/usr/bin/env bash
# Text received keeps the real program's memory flat: alpha (peer 1, alert windows off, so every
# message goes to the transcript, on a private Xvfb display with openbox) gets from gamma (peer 2,
# the test peer) 20 alerts of 8 MiB of text each, one after another, each answered and shown
# before the next goes. Alpha's resident memory (VmRSS) once each is shown is printed as
# "rss ALERT KB"; after the last it must be within 40 MiB of what it was after the third. The
# transcript's text out of view beyond its bound lives in alpha's own file in its storage folder,
# private (0600) while alpha runs and gone once it quits. Then Save As (the transcript's button,
# the path typed into the dialog, real X input) writes the transcript: it holds every character of
# the 20 alerts, in order (its size and checksum are those of the texts sent).
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: spillLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_spill_lab Xvfb openbox xdotool sha256sum
labTestBegin app_spill_lab hspill
labTestUp 2
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(a.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labDisplay

alerts=20
# shellcheck source=longTextLabCommon.sh
. "$(dirname "$0")/longTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --no-funnies >/dev/null ||
  fail "seed alpha"
# What a run that crashed would have left.
spill="$storage/Data/transcript out of view"
echo "a crashed run's text" >"$spill"
# The program echoes each entry of its transcript: only the start of each line is kept.
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/a.out") 2>&1 &
labPids+=($!)
alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
alphaPid=$(xdotool getwindowpid "$alphaMain") || fail "alpha's window names no process"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"
faults=""
[ ! -e "$spill" ] || faults+=" the file a crashed run left is still there at the start;"

for ((i = 1; i <= alerts; i++)); do
  text "$i" >"$work/alert.txt"
  "$labTool" exec "$name" 2 "$peer" sendfile gamma "$G" alpha "$A" "$work/alert.txt" 60 \
    >"$work/send.out" 2>&1 || fail "alert $i: $(cat "$work/send.out")"
  waitForText "$work/a.out" 120 "transcript: gamma: alert $(printf %02d "$i")" ||
    fail "alert $i is not in alpha's transcript"
  settled || fail "alpha was still busy 2 minutes after alert $i"
  rss[i]=$(rssKb)
  echo "rss $i ${rss[i]} at $SECONDS s"
done
rm -f "$work/alert.txt"
growth=$(((rss[alerts] - rss[3]) / 1024))
echo "figure spill_rss_growth_after_third_mb $growth"
if ((growth <= 40)); then
  echo "ok: alpha's memory grew by $growth MiB from the third alert to the last"
else
  faults+=" alpha grew by $growth MiB from the third alert to the last;"
fi

saved="$work/saved transcript.txt"
labSaveTranscript "$alphaMain" "$saved" 60
# Each entry is the sender's name, the text and two line breaks.
expected=$(for ((i = 1; i <= alerts; i++)); do printf 'gamma: '; text "$i"; printf '\n\n'; done |
  sha256sum | cut -d' ' -f1)
got=$(sha256sum <"$saved" | cut -d' ' -f1)
[ "$got" = "$expected" ] ||
  fail "$faults the saved transcript ($(wc -c <"$saved") bytes, $(head -c 40 "$saved" | head -1)) differs from the texts sent"
echo "ok: the saved transcript holds every character of the $alerts alerts, in order"
mode=$(stat -c %a "$spill" 2>/dev/null)
if [ "$mode" = 600 ]; then
  echo "ok: alpha keeps $(($(stat -c %s "$spill") / 1048576)) MiB of its transcript in its private file"
else
  faults+=" no private file of the transcript's text out of view (mode ${mode:-none});"
fi

kill -TERM "$alphaPid"
waitFor 30 eval "! kill -0 $alphaPid 2>/dev/null" || fail "$faults alpha did not quit"
[ ! -e "$spill" ] || faults+=" the file of the transcript's text out of view outlived the quit;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
