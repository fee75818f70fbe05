#!/usr/bin/env bash
# A long paste into the main window's composition field leaves the real program answering. Alpha
# (peer 1) and beta (peer 2) are the real program on a private Xvfb display with openbox, live
# spelling on as by default. Alpha's clipboard (xclip) gets (a) a log of 4 MiB in about 51,800
# short lines, a character of two UTF-16 halves across its characters 3,145,727 and 3,145,728,
# then (b) a line of 3.4 Mi letters and digits (a data file); each is pasted with
# Ctrl+V into the field, beta chosen in the recipient list, and Return pressed at once after it
# (real X input), which sends the whole text once it is in. Meanwhile dave (peer 3) pings alpha
# every 200 ms: no ping may take over 2 s, and each paste is sent within $pasteLimit s of Ctrl+V.
# (A colleague's alert arriving meanwhile would choose him as the recipient, so none comes here.)
# Figures: paste_{log,line}_sent_ms (Ctrl+V to alpha's transcript showing the message sent),
# _arrived_ms (to beta's showing it), _longest_ping_ms and _rss_peak_mb. At the end beta's
# transcript, saved (Save As), holds both texts byte for byte.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs (and screenshots).
# Usage: pasteLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_paste_lab Xvfb openbox xdotool xclip sha256sum perl
labTestBegin app_paste_lab hpaste
labTestUp 3
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(a.out b.out watch.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

# What a person waits for a paste of a few MiB to be sent, at most, on a busy sanitizer build.
pasteLimit=30
# Each text is watched this long from just before its paste: its spelling checked too.
watchSeconds=$((pasteLimit + 10))

# (a) 4 MiB (UTF-16 units) in lines of 80 characters and a line break, the smiling face U+1F600
# (two UTF-16 halves, four UTF-8 bytes) from character 3,145,727, and no line break at the end.
perl -e '
  my $s = "";
  for (my $i = 0; length($s) < 4194304; $i++) {
    $s .= sprintf("%-79s\n", sprintf("2026-12-18 11:%02d:%02d host quillet[%d]: line %06d, all well",
                                     ($i / 60) % 60, $i % 60, 4000 + $i % 7, $i));
  }
  $s = substr($s, 0, 4194304 - 2);
  $s =~ s/\n$/./;
  print substr($s, 0, 3145727), "\xF0\x9F\x98\x80", substr($s, 3145727);' >"$work/log.txt"
# (b) 3.4 Mi letters and digits, as a file encoded for mail is without its line breaks: nowhere a
# place where a line may wrap.
perl -e '
  my @c = ("A" .. "Z", "a" .. "z", "0" .. "9");
  my ($s, $x) = ("", 12345);
  while (length($s) < 3565158) { $x = ($x * 1103515245 + 12345) % 2147483648; $s .= $c[($x >> 16) % 62]; }
  print $s;' >"$work/line.txt"
echo "texts: log $(wc -l <"$work/log.txt") line breaks, $(wc -c <"$work/log.txt") bytes;" \
  "line $(wc -c <"$work/line.txt") bytes"

# Without the line of sayings, so that the transcript's buttons stand where Save As looks.
for who in alpha beta; do
  "$labTool" exec "$name" "$([ "$who" = alpha ] && echo 1 || echo 2)" "$seed" "$who" \
    --no-alert-windows --no-funnies >/dev/null || fail "seed $who"
done
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
A=$(newMainWindow "") || fail "alpha's main window did not show"
"$labTool" run "$name" 2 --display "$DISPLAY" --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
B=$(newMainWindow "$A") || fail "beta's main window did not show"
waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 30 beta ||
  fail "alpha's list of users does not name beta"
alphaPid=$(xdotool getwindowpid "$A") || fail "alpha's window names no process"
faults=""

# pasteAndSend LABEL FILE: FILE on alpha's clipboard, pasted into the field and sent to beta while
# dave pings alpha; judged and its figures printed.
pasteAndSend() {
  local label=$1 file=$2 clip start first rss0 peak longest unanswered watcher
  xclip -quiet -selection clipboard -i "$file" >/dev/null 2>&1 &
  clip=$!
  labPids+=("$clip")
  waitFor 30 sh -c "xclip -o -selection clipboard 2>/dev/null | cmp -s - '$file'" ||
    fail "$label is not on the clipboard"
  settledPid "$alphaPid" 60 || echo "note: alpha was still busy before the paste of $label"
  choose "$A" beta
  rss0=$(rssOf "$alphaPid")
  sampleRss "$alphaPid" "$work/rss.out"
  "$labTool" exec "$name" 3 "$peer" watch dave "$("$labTool" addr "$name" 3)" \
    "$("$labTool" addr "$name" 1)" "$watchSeconds" >"$work/watch.out" 2>&1 &
  watcher=$!
  labPids+=("$watcher")
  sleep 2
  first=$(head -c 40 "$file")
  start=$(nowMs)
  x key ctrl+v Return
  if waitForText "$work/a.out" "$pasteLimit" "transcript: alpha: $first"; then
    echo "figure paste_${label}_sent_ms $(($(nowMs) - start))"
  else
    echo "figure paste_${label}_sent_ms none (over $pasteLimit s)"
    faults+=" $label was not sent within $pasteLimit s of Ctrl+V;"
  fi
  if waitForText "$work/b.out" 60 "transcript: alpha: $first"; then
    echo "figure paste_${label}_arrived_ms $(($(nowMs) - start))"
  else
    faults+=" beta did not show $label;"
  fi
  wait "$watcher"
  stopSampler
  peak=$(peakAboveMb "$work/rss.out" "$rss0")
  echo "figure paste_${label}_rss_peak_mb $peak"
  longest=$(sed -n 's/^longest \([0-9]*\).*/\1/p' "$work/watch.out")
  unanswered=$(grep -c '^unanswered' "$work/watch.out")
  echo "figure paste_${label}_longest_ping_ms ${longest:-none} ($unanswered unanswered, of" \
    "$(grep -c '^ping ' "$work/watch.out"))"
  { [ -n "$longest" ] && ((longest <= 2000 && unanswered == 0)); } ||
    faults+=" a ping took ${longest:-ever} ms during the paste of $label ($unanswered unanswered);"
  cp "$work/watch.out" "$work/watch-$label.out"
  kill "$clip" 2>/dev/null
  wait "$clip" 2>/dev/null
}

pasteAndSend log "$work/log.txt"
pasteAndSend line "$work/line.txt"

settledPid "$(programPid 2)" 120 || echo "note: beta was still busy 2 minutes after the texts"
saved="$work/beta transcript.txt"
labSaveTranscript "$B" "$saved" 120
# Each entry is the sender's name, the text and two line breaks.
{
  printf 'alpha: '
  cat "$work/log.txt"
  printf '\n\nalpha: '
  cat "$work/line.txt"
  printf '\n\n'
} >"$work/expected.txt"
tr '\r' '\n' <"$saved" >"$work/got.txt"
if cmp -s "$work/expected.txt" "$work/got.txt"; then
  echo "ok: beta's transcript holds both texts byte for byte"
else
  faults+=" beta's saved transcript ($(wc -c <"$work/got.txt") bytes) is not the two texts sent ($(wc -c <"$work/expected.txt") bytes): $(cmp "$work/expected.txt" "$work/got.txt" 2>&1 | head -1);"
fi
[ -z "$faults" ] || fail "$faults"
echo "PASS"
