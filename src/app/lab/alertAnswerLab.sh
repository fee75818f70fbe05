#!/usr/bin/env bash
# Answering an alert window that gathered a flood hands its conversation to the transcript a
# piece at a time: beta (peer 1, alert windows on as for a new user, on a private Xvfb display
# with openbox) gets from gamma (peer 2, the test peer) alerts of 8 MiB of text back to back for
# FLOOD seconds (70 by default), each as soon as the one before was answered; they gather in one
# alert window. Delta (peer 3) pings beta every 200 ms from the flood's start to the end of the
# test. Then "Answer" is pressed in gamma's alert window (real X input):
#   - beta's resident memory (VmRSS), read every half second from the click until the saved
#     transcript below is written, stays at most 256 MiB above what it was just before the
#     click ("figure alert_answer_rss_peak_mb"; "figure alert_answer_save_rss_peak_mb" for the
#     Save As alone);
#   - every ping is answered within 2 s ("figure alert_answer_longest_ping_ms");
#   - the conversation is in the transcript whole: Save As (real X input) writes every character
#     of the alerts beta took, in order, each as an entry of gamma's.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: alertAnswerLab.sh LAB QUILLET SEED PEER [FLOOD]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 floodSeconds=${5:-70}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_alert_answer_lab Xvfb openbox xdotool sha256sum
labTestBegin app_alert_answer_lab hanswer
labTestUp 3
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(b.out flood.out watch.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
B=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2) D=$("$labTool" addr "$name" 3)
labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" beta --no-funnies >/dev/null || fail "seed beta"
# The program echoes each entry of its transcript: only the start of each line is kept.
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/b.out") 2>&1 &
labPids+=($!)
betaMain=$(newMainWindow "") || fail "beta's main window did not show"
betaPid=$(xdotool getwindowpid "$betaMain") || fail "beta's window names no process"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" beta "$B" 30 >"$work/ping.out" 2>&1 ||
  fail "beta does not answer: $(cat "$work/ping.out")"
faults=""

# Delta's pings last the flood and what follows it (the answer, at most 2 minutes, and Save As,
# at most 2 more); the test waits for them only as far as it must.
"$labTool" exec "$name" 3 "$peer" watch delta "$D" "$B" $((floodSeconds + 300)) >"$work/watch.out" 2>&1 &
watcher=$!
labPids+=("$watcher")
"$labTool" exec "$name" 2 "$peer" flood gamma "$G" beta "$B" "$work/body.txt" "$floodSeconds" \
  >"$work/flood.out" 2>&1 || fail "gamma's flood: $(tail -3 "$work/flood.out")"
echo "gamma: $(tail -1 "$work/flood.out"), $(($(grep -c '^taken ' "$work/flood.out") * 8)) MiB taken"
conversation=$(find "$storage/Data" -maxdepth 1 -name 'alert conversation *' -printf '%s\n' |
  awk '{ s += $1 } END { print int(s / 1048576) }')
echo "figure alert_answer_conversation_file_mb $conversation"
alertWin=$(oneWindow 20 "^Message from gamma on ") || fail "not one alert window from gamma: [$alertWin]"
settledPid "$betaPid" 120 || echo "note: beta was still busy 2 minutes after the flood"
shot flooded

# "Answer" by the keyboard, as alertSpillLab.sh presses it: the reply field has the focus once
# the window is active, and the tab order goes on to "Ignore" and then "Answer" (its place in
# the window moves with the rows of quick replies below it).
rss0=$(rssOf "$betaPid")
echo "rss before the click: $((rss0 / 1024)) MiB"
sampleRss "$betaPid" "$work/answer-rss.out"
front "$alertWin"
t0=$(nowMs)
x key --delay 200 Tab Tab space
first=$(sed -n 's/^taken //p' "$work/flood.out" | head -1)
waitForText "$work/b.out" 120 "transcript: gamma: flood $first" ||
  faults+=" the conversation was not in beta's transcript within 2 minutes of the click;"
echo "figure alert_answer_transcript_ms $(($(nowMs) - t0))"
oneWindow 1 "^Message from gamma on " >/dev/null && faults+=" Answer left the alert window open;"
settledPid "$betaPid" 120 || echo "note: beta was still busy 2 minutes after the answer"
stopSampler
answerPeak=$(peakAboveMb "$work/answer-rss.out" "$rss0")
echo "figure alert_answer_rss_peak_mb $answerPeak"
((answerPeak <= 256)) || faults+=" beta's memory rose $answerPeak MiB at the answer;"
shot answered

saved="$work/saved transcript.txt"
rss1=$(rssOf "$betaPid")
[ -n "$rss1" ] || fail "$faults beta is gone"
sampleRss "$betaPid" "$work/save-rss.out"
labSaveTranscript "$betaMain" "$saved" 120
settledPid "$betaPid" 60 >/dev/null
stopSampler
savePeak=$(peakAboveMb "$work/save-rss.out" "$rss1")
peak=$(peakAboveMb "$work/save-rss.out" "$rss0")
((peak > answerPeak)) || peak=$answerPeak
echo "figure alert_answer_save_rss_peak_mb $savePeak"
((peak <= 256)) || faults+=" beta's memory rose $peak MiB above what it was before the click;"
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
late=$(awk '$1 == "unanswered" || ($1 == "ping" && $3 > 2000)' "$work/watch.out" | wc -l)
longest=$(awk '$1 == "ping" && $3 > m { m = $3 } END { print int(m) }' "$work/watch.out")
echo "figure alert_answer_longest_ping_ms $longest"
echo "$(grep -c '^ping ' "$work/watch.out") pings answered, $late late or unanswered"
((late == 0)) || faults+=" $late of delta's pings were answered after 2 s or not at all;"

if keptWhole "$saved" "$work/flood.out"; then
  echo "ok: the saved transcript holds every character of the $(grep -c '^taken ' "$work/flood.out") alerts beta took, in order"
else
  faults+=" the saved transcript ($(stat -c %s "$saved") bytes) is not the conversation taken;"
fi
rm -f "$saved"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
