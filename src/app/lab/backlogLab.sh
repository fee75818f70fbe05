#!/usr/bin/env bash
# A peer that sends without pause neither fills the real program's memory nor keeps a colleague's
# message off its screen. Alpha (peer 1, alert windows off, so that everything goes to the
# transcript) and beta (peer 2, alert windows on), each on a private Xvfb display of its own with
# openbox. For each in turn (alpha's peers 3 to 5, beta's 6 to 8; beta's flood begins while
# alpha's memory settles after its own): gamma (the test peer) sends it alerts of 8 MiB of text
# back to back for FLOOD seconds (90 by default), each as soon as the one before was answered,
# while:
#   - delta pings it every 200 ms: every ping is answered within 2 s;
#   - its resident memory (VmRSS) is read every half second: at most 256 MiB above what it was
#     before the flood at any time ("figure backlog_MODE_rss_peak_mb"), and at most 128 MiB above
#     it 60 s after the flood ("figure backlog_MODE_rss_after_mb");
#   - once gamma has sent twelve, carl sends an alert: it is on screen within 10 s of its
#     delivery ("figure backlog_MODE_colleague_shown_ms"): alpha's transcript copied by a
#     click, Select All and Copy (real X input) holds it once, between gamma's alerts answered
#     before and after it (each line of gamma's alerts carries its number), or holds only the
#     end of one answered after it, which went in after carl's and took it out of view
#     (lookAtView); beta opens carl's alert window.
# Every alert alpha answered "+" is in its transcript whole: Save As (real X input) writes every
# character of each, in order, with carl's once between those answered before and after it.
# The program runs under AddressSanitizer in the tests: its quarantine of freed memory is kept
# small here, so that what is measured is the program's.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: backlogLab.sh LAB QUILLET SEED PEER [FLOOD]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 floodSeconds=${5:-90}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_backlog_lab Xvfb openbox xdotool xclip sha256sum
labTestBegin app_backlog_lab hbacklog
labTestUp 8
labOutputs=(1.out 2.out "$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
for k in 1 2 3 4 5 6 7 8; do addr[k]=$("$labTool" addr "$name" "$k"); done
labDisplay
display[1]=$DISPLAY
labDisplay
display[2]=$DISPLAY

# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"
floodBody "$numberedFlood"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --no-funnies >/dev/null ||
  fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-funnies >/dev/null || fail "seed beta"
# The program echoes each entry of its transcript: only the start of each line is kept.
for k in 1 2; do
  export DISPLAY=${display[k]}
  "$labTool" run "$name" "$k" --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/$k.out") 2>&1 &
  labPids+=($!)
  win[k]=$(newMainWindow "") || fail "peer $k's main window did not show"
done
faults=""

# flood K WHO MODE G: the flood on peer K (WHO its user) on its display, from gamma at peer G
# (delta at G + 1, carl at G + 2), with carl's alert after twelve; run apart, it writes what
# failed into $work/MODE.faults.
flood() {
  local k=$1 who=$2 mode=$3 g=$4 pid rss0 peak after gammaPid watcher sampler lo next t0 shownMs i
  local faults=""
  export DISPLAY=${display[k]}
  pid[k]=$(xdotool getwindowpid "${win[$k]}") || fail "$who's window names no process"
  "$labTool" exec "$name" "$g" "$peer" ping gamma "${addr[g]}" "$who" "${addr[k]}" 30 \
    >"$work/$mode-ping.out" 2>&1 || fail "$who does not answer: $(cat "$work/$mode-ping.out")"
  sleep 2
  rss0=$(rssOf "${pid[k]}")
  "$labTool" exec "$name" $((g + 1)) "$peer" watch delta "${addr[g + 1]}" "${addr[k]}" \
    $((floodSeconds + 5)) \
    >"$work/$mode-watch.out" 2>&1 &
  watcher=$!
  labPids+=($watcher)
  "$labTool" exec "$name" "$g" "$peer" flood gamma "${addr[g]}" "$who" "${addr[k]}" \
    "$work/body.txt" "$floodSeconds" >"$work/$mode-flood.out" 2>&1 &
  gammaPid=$!
  labPids+=($gammaPid)
  # The memory, every half second while the flood lasts (bounded by its length).
  (for ((i = 0; i < (floodSeconds + 30) * 2; i++)); do
    rssOf "${pid[k]}"
    sleep 0.5
  done) >"$work/$mode-rss.out" &
  sampler=$!
  labPids+=($sampler)

  waitFor $((floodSeconds - 15)) eval "[ \$(grep -cE '^(taken|refused) ' '$work/$mode-flood.out') -ge 12 ]" ||
    faults+=" $mode: gamma did not send twelve alerts in $((floodSeconds - 15)) s;"
  : >"$work/$mode-carl.out"
  carlSends $((g + 2)) "$who" "${addr[k]}" 1 "$work/$mode-carl.out" "$work/$mode-flood.out" ||
    faults+=" $mode: carl's alert: $(cat "$work/$mode-carl.out");"
  read -r lo next <<<"$(sed -n 's/^between 1 //p' "$work/$mode-carl.out")"
  t0=$(nowMs)
  shownMs=none
  while (($(nowMs) - t0 < 10000)); do
    if [ "$mode" = transcript ]; then
      lookAtView "${win[k]}" "carl: carl's alert 1" "${lo:-0}" "${next:-0}"
      case $verdict in
        once | behind*) shownMs=$((copiedAt - t0)) && echo "$mode: carl's alert $verdict" ;;
        ?*) faults+=" $mode: carl's alert is $verdict;" && break ;;
      esac
    else
      xdotool search --onlyvisible --name '^Message from carl on ' >/dev/null 2>&1 &&
        shownMs=$(($(nowMs) - t0))
    fi
    [ "$shownMs" != none ] && break
    sleep 0.1
  done
  ((${shownMs/none/10000} < 10000)) || shownMs=none
  shot "$mode-carl"
  echo "figure backlog_${mode}_colleague_shown_ms $shownMs"
  [ "$shownMs" != none ] || faults+=" $mode: carl's alert was not on screen within 10 s;"

  wait "$gammaPid"
  wait "$watcher"
  kill "$sampler" 2>/dev/null
  wait "$sampler" 2>/dev/null
  echo "$mode: gamma: $(tail -1 "$work/$mode-flood.out")"
  peak=$(($(sort -n "$work/$mode-rss.out" | tail -1) - rss0))
  echo "figure backlog_${mode}_rss_peak_mb $((peak / 1024))"
  ((peak <= 256 * 1024)) || faults+=" $mode: $who's memory rose $((peak / 1024)) MiB in the flood;"
  late=$(awk '$1 == "unanswered" || ($1 == "ping" && $3 > 2000)' "$work/$mode-watch.out" | wc -l)
  echo "$mode: $(grep -c '^ping ' "$work/$mode-watch.out") pings answered, $late late or" \
    "unanswered, $(sed -n 's/^longest //p' "$work/$mode-watch.out") ms the longest"
  ((late == 0)) || faults+=" $mode: $late of delta's pings were answered after 2 s or not at all;"
  touch "$work/$mode.flooded"
  sleep 60
  after=$(($(rssOf "${pid[k]}") - rss0))
  echo "figure backlog_${mode}_rss_after_mb $((after / 1024))"
  ((after <= 128 * 1024)) || faults+=" $mode: $who's memory stayed $((after / 1024)) MiB up 60 s after;"
  printf '%s' "$faults" >"$work/$mode.faults"
}

# Beta's flood begins once alpha's has ended, while alpha's memory settles: at once they would
# share the processors, and their pings would wait on each other.
flood 1 alpha transcript 3 >"$work/transcript.log" 2>&1 &
floods=($!)
waitFor $((floodSeconds + 120)) test -e "$work/transcript.flooded" ||
  echo "FAIL: alpha's flood did not end"
flood 2 beta alerts 6 >"$work/alerts.log" 2>&1 &
floods+=($!)
labPids+=("${floods[@]}")
wait "${floods[0]}" || echo "FAIL: alpha's flood ended early"
wait "${floods[1]}" || echo "FAIL: beta's flood ended early"
cat "$work/transcript.log" "$work/alerts.log"
# Each mode's faults, nothing when it had none.
faults=$(cat "$work/transcript.faults" "$work/alerts.faults" 2>/dev/null)
[ -e "$work/transcript.faults" ] && [ -e "$work/alerts.faults" ] || faults+=" a flood ended early;"
export DISPLAY=${display[1]}

# Save As in alpha's transcript: every alert answered "+" is there whole, in order, and carl's
# entry among them.
saved="$work/saved transcript.txt"
labSaveTranscript "${win[1]}" "$saved" 120
taken=$(grep -c '^taken ' "$work/transcript-flood.out")
if keptWhole "$saved" "$work/transcript-flood.out" "$work/transcript-carl.out"; then
  echo "ok: the saved transcript holds every character of the $taken alerts alpha took, in order, and carl's once between those answered before and after it"
else
  faults+=" the saved transcript ($(wc -c <"$saved") bytes) is not the $taken alerts alpha took with carl's in its place;"
fi
[ -z "$faults" ] || fail "$faults"
echo "PASS"
