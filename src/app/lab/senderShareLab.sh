#!/usr/bin/env bash
# One sender's text kept has a bound, and his colleagues are taken all the same. Alpha (peer 1,
# alert windows off, so that everything goes to the transcript) and beta (peer 2, alert windows
# on), each on a private Xvfb display of its own with openbox, both with a bound of LIMIT MiB
# (64 by default; the main setting "keptTextLimitMB", so that a short flood reaches it) for what
# one sender's text may take. At once, for FLOOD seconds (80 by default): gamma (alpha's at peer
# 3, beta's at peer 5) sends each alerts of 8 MiB back to back, each as soon as the one before
# was answered, and carl (alpha's at peer 4, beta's at peer 6) a short alert every 2 s.
#   - What gamma's text takes, read every half second: the transcript's file of text out of view
#     and the alert conversations' files in the storage folder stay within 1.1 times the bound
#     ("figure sender_share_MODE_files_peak_mb"), and the program's resident memory within
#     256 MiB of what it was before the flood ("figure sender_share_MODE_rss_peak_mb"). Their
#     sum is printed too ("figure sender_share_MODE_kept_peak_mb"), not held to the bound: the
#     memory of a flood's messages in flight (about 130 MiB measured under AddressSanitizer) is
#     not text kept, and the part of the text kept in memory has the memory's bound;
#   - each of carl's alerts is taken at the first try ("delivered", no refusal);
#   - each is shown once: in alpha's transcript (a click, Select All and Copy, real X input)
#     within 10 s of its delivery, between gamma's alerts answered before it and after it (each
#     line of gamma's alerts carries its number); in beta's, all of them, once "Answer" in carl's
#     alert window (real X input) put them there. The view shows the latest part of the
#     transcript: one of gamma's texts answered after carl's alert and shown before the copy takes
#     the alert out of view with all it showed, and the copy then holds that text's end alone.
#     Such an alert counts as shown when the copy's numbers show that text is one answered after
#     it (the view gets to it only through the alert), and alpha's transcript saved at the end
#     (Save As, real X input) holds every one of carl's alerts once, in order, between gamma's
#     alerts answered before and after it, and every character of gamma's texts taken.
# Usage: senderShareLab.sh LAB QUILLET SEED PEER [FLOOD [LIMIT]]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 floodSeconds=${5:-80} limit=${6:-64}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_sender_share_lab Xvfb openbox xdotool xclip
labTestBegin app_sender_share_lab hshare
labTestUp 6
labOutputs=(1.out 2.out transcript-flood.out alerts-flood.out transcript-carl.out alerts-carl.out)
export LC_ALL=en_US.UTF-8 TZ=UTC
for k in 1 2 3 4 5 6; do addr[k]=$("$labTool" addr "$name" "$k"); done
labDisplay
display[1]=$DISPLAY
labDisplay
display[2]=$DISPLAY
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"
floodBody "$numberedFlood"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --no-funnies --kept-text-limit "$limit" \
  >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-funnies --kept-text-limit "$limit" >/dev/null ||
  fail "seed beta"
users=(alpha beta)
for k in 1 2; do
  export DISPLAY=${display[k]}
  "$labTool" run "$name" "$k" --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/$k.out") 2>&1 &
  labPids+=($!)
  win[k]=$(newMainWindow "") || fail "${users[k - 1]}'s main window did not show"
  pid[k]=$(xdotool getwindowpid "${win[k]}") || fail "${users[k - 1]}'s window names no process"
  "$labTool" exec "$name" $((k * 2 + 1)) "$peer" ping gamma "${addr[k * 2 + 1]}" "${users[k - 1]}" \
    "${addr[k]}" 30 >"$work/ping.out" 2>&1 || fail "${users[k - 1]} does not answer"
done
faults=""

# shownOnce TEXT LO NEXT: within 10 s, alpha's transcript copied by a click, Select All and Copy
# shows "carl: TEXT" in its place among gamma's alerts, those numbered LO and below answered
# before it and those above NEXT after it (lookAtView); prints "shown MS: TEXT once", "shown MS:
# TEXT behind gamma's alert K", "wrong MS: TEXT VERDICT" (doubled or misplaced) or "not shown:
# TEXT".
# The copy holds the text in view as it was at Copy: reading tens of MiB of it off the clipboard
# may take longer than the bound on a busy machine, and is not counted in it.
shownOnce() {
  local t0 copied=0
  t0=$(nowMs)
  while (($(nowMs) - t0 < 10000)); do
    lookAtView "${win[1]}" "carl: $1" "$2" "$3" 60
    copied=$(stat -c %s "$work/copied.txt")
    ((copiedAt - t0 < 10000)) || break
    case $verdict in
      once) echo "shown $((copiedAt - t0)): $1 once" && return ;;
      behind*)
        echo "shown $((copiedAt - t0)): $1 behind gamma's alert ${verdict#behind }" && return
        ;;
      ?*) echo "wrong $((copiedAt - t0)): $1 $verdict" && return ;;
    esac
    sleep 0.2
  done
  # The size of the last copy tells a transcript without the alert from a copy that failed.
  echo "not shown: $1, the last copy $copied bytes"
}

# kept K: what the sender's text takes in peer K, in KiB: the files of text out of view and of
# alert conversations in its storage folder, and its memory's growth since before the flood.
kept() {
  local files
  files=$(find "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data" -maxdepth 1 \
    \( -name 'transcript out of view*' -o -name 'alert conversation*' \) -printf '%s\n' |
    awk '{ s += $1 } END { print int(s / 1024) }')
  echo "$((files + $(rssOf "${pid[$1]}") - rss0[$1])) $files"
}

for k in 1 2; do
  settledPid "${pid[k]}" 30 >/dev/null
  rss0[k]=$(rssOf "${pid[k]}")
done
(for ((i = 0; i < (floodSeconds + 20) * 2; i++)); do
  echo "$(kept 1) $(kept 2)"
  sleep 0.5
done) >"$work/kept.out" &
sampler=$!
labPids+=("$sampler")
modes=(transcript alerts)
for k in 1 2; do
  mode=${modes[k - 1]}
  "$labTool" exec "$name" $((k * 2 + 1)) "$peer" flood gamma "${addr[k * 2 + 1]}" "${users[k - 1]}" \
    "${addr[k]}" "$work/body.txt" "$floodSeconds" >"$work/$mode-flood.out" 2>&1 &
  floods[k]=$!
  labPids+=("${floods[k]}")
done
export DISPLAY=${display[1]}
colleague 4 alpha "${addr[1]}" "$floodSeconds" "$work/transcript-carl.out" shownOnce \
  "$work/transcript-flood.out" &
carls=($!)
colleague 6 beta "${addr[2]}" "$floodSeconds" "$work/alerts-carl.out" &
carls+=($!)
labPids+=("${carls[@]}")
wait "${floods[1]}" "${floods[2]}" "${carls[@]}"
sleep 10
stopSampler

for k in 1 2; do
  mode=${modes[k - 1]}
  echo "$mode: gamma: $(tail -1 "$work/$mode-flood.out"), $(($(grep -c '^taken ' "$work/$mode-flood.out") * 8)) MiB taken"
  grep '^refused' "$work/$mode-flood.out" | cut -d: -f2- | sort | uniq -c | sed 's/^/  refused: /'
  # Columns: kept and files of alpha, then of beta.
  read -r peakKb peakFiles peakRss <<<"$(awk -v c=$((k * 2 - 1)) '
    $c > m { m = $c } $(c + 1) > f { f = $(c + 1) } $c - $(c + 1) > r { r = $c - $(c + 1) }
    END { print m + 0, f + 0, r + 0 }' "$work/kept.out")"
  echo "figure sender_share_${mode}_files_peak_mb $((peakFiles / 1024))"
  echo "figure sender_share_${mode}_rss_peak_mb $((peakRss / 1024))"
  echo "figure sender_share_${mode}_kept_peak_mb $((peakKb / 1024))"
  ((peakFiles <= limit * 1024 * 11 / 10)) ||
    faults+=" $mode: gamma's text took $((peakFiles / 1024)) MiB of files, over 1.1 times the bound of $limit MiB;"
  ((peakRss <= 256 * 1024)) || faults+=" $mode: the memory rose $((peakRss / 1024)) MiB in the flood;"
  delivered=$(grep -c '^delivered' "$work/$mode-carl.out")
  refused=$(grep -c '^refused' "$work/$mode-carl.out")
  echo "$mode: carl: $delivered alerts delivered, $refused refused"
  ((refused == 0 && delivered > 0)) || faults+=" $mode: $refused of carl's alerts were refused;"
done
notShown=$(grep -c '^not shown' "$work/transcript-carl.out")
wrong=$(grep -c '^wrong' "$work/transcript-carl.out")
grep '^\(not shown\|wrong\)' "$work/transcript-carl.out" | sed 's/^/  /'
echo "transcript: $(grep -c '^shown [0-9]*: .* behind' "$work/transcript-carl.out") of carl's alerts out of view at the first copy, behind a later text of gamma's"
echo "figure sender_share_transcript_colleague_shown_ms $(awk '$1 == "shown" && $2 + 0 > m { m = $2 + 0 } END { print m + 0 }' "$work/transcript-carl.out")"
((notShown == 0)) || faults+=" transcript: $notShown of carl's alerts were not shown within 10 s;"
((wrong == 0)) || faults+=" transcript: $wrong of carl's alerts were shown more than once or out of their place;"

# Alpha's transcript saved whole: each of carl's alerts once, in order, between gamma's alerts
# answered before and after it.
saved="$work/saved transcript.txt"
labSaveTranscript "${win[1]}" "$saved" 120
if keptWhole "$saved" "$work/transcript-flood.out" "$work/transcript-carl.out"; then
  echo "transcript: alpha's saved transcript holds each of carl's alerts once, in order, and gamma's texts taken whole"
else
  faults+=" transcript: alpha's saved transcript is not the texts taken;"
fi
rm -f "$saved"

# Beta: "Answer" in carl's alert window puts his alerts in the transcript.
export DISPLAY=${display[2]}
carlWin=$(oneWindow 20 "^Message from carl on ") || fail "$faults not one alert window from carl: [$carlWin]"
# "Answer" by the keyboard, as alertAnswerLab.sh presses it.
front "$carlWin"
x key --delay 200 Tab Tab space
waitForText "$work/2.out" 60 "transcript: carl: carl's alert" ||
  fail "$faults carl's alerts are not in beta's transcript"
sleep 1
timeout 5 xdotool windowactivate --sync "${win[2]}" mousemove --window "${win[2]}" 100 150 \
  click 1 key ctrl+a ctrl+c >/dev/null 2>&1
timeout 2 xclip -o -selection clipboard 2>/dev/null | tr '\r' '\n' >"$work/beta-transcript.txt"
wrong=0
for n in $(sed -n 's/^delivered //p' "$work/alerts-carl.out"); do
  [ "$(grep -cxF -- "carl: carl's alert $n" "$work/beta-transcript.txt")" = 1 ] || wrong=$((wrong + 1))
done
echo "alerts: $wrong of carl's delivered alerts not in beta's transcript once"
((wrong == 0)) || faults+=" alerts: $wrong of carl's alerts are not in beta's transcript once;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
