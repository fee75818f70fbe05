#!/usr/bin/env bash
# A transcript of hundreds of megabytes in the archive, as a long flood archived at a quit leaves
# it: alpha (peer 1, the real program on a private Xvfb display with openbox, driven by real X
# input) has it in "In" (archiveLabSeed long, MB megabytes, 200 by default), with "the Trash
# emptied at each quit". While gamma (peer 3, the test peer) pings alpha over and over and carl
# (peer 2) sends it a short alert every 2 s, alpha's archive window:
#   - opens the transcript (Return on its row): its end shows ("figure long_archive_open_ms");
#   - finds a word that stands in its first megabyte and its last (Find, then Find Again), each
#     hit chosen in the view as Ctrl+C copies it;
#   - saves it (Save As): the file is the whole text after its header, byte for byte;
#   - closes it and deletes it to the Trash, and the quit (Ctrl+Q) empties the Trash: the program
#     ends by itself within 60 s and the transcript's file is gone.
# Throughout, alpha's resident memory stays at most 256 MiB above what it was before the window
# opened ("figure long_archive_rss_peak_mb"), every ping is answered within 2 s (the slowest:
# "figure long_archive_ping_ms") and every one of carl's alerts is delivered.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: longArchiveLab.sh LAB QUILLET SEED PEER ARCHIVESEED [MB]. Needs root; skips itself
# without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 archiveSeed=$5 megabytes=${6:-200}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=archiveLabCommon.sh
. "$(dirname "$0")/archiveLabCommon.sh"
labTestBegin archive_long_lab hlarch
labNeedTools archive_long_lab Xvfb openbox xdotool xclip sha256sum
labTestUp 3
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 3)
needle="needle$$quartz"
T=1700000000123
started=$SECONDS
labOutputs=(a.out pings.out carl.out)
# shellcheck source=../../app/lab/keptTextLabCommon.sh
. "$(dirname "$0")/../../app/lab/keptTextLabCommon.sh"
rm -f "$work/body.txt"  # the flood's text, which this test does not send
storage="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5"

seedStart=$SECONDS
"$labTool" exec "$name" 1 "$archiveSeed" long "$T" "$megabytes" "$needle" >"$work/seed.out" 2>&1 ||
  fail "seed alpha's archive: $(cat "$work/seed.out")"
"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --no-funnies >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" carl >/dev/null || fail "seed carl"
digest=$(sed -n 's/^saved sha256 //p' "$work/seed.out")
stored=$(stat -c %s "$storage/Data/messages/$T")
echo "ok: a transcript of $((stored / 1048576)) MiB seeded in $((SECONDS - seedStart)) s"

labDisplay
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
AW=$(newMainWindow "") || fail "alpha's main window did not show"
alphaPid=$(xdotool getwindowpid "$AW") || fail "alpha's window names no process"
settledPid "$alphaPid" 60 >/dev/null

# Gamma's pings and carl's alerts, from here to the quit.
(
  end=$((SECONDS + 600))
  while [ ! -e "$work/quit" ] && ((SECONDS < end)); do
    "$labTool" exec "$name" 3 "$peer" pings gamma "$G" 2 "$A" 2>&1
  done
) >"$work/pings.out" &
pingLoop=$!
labPids+=("$pingLoop")
waitForText "$work/pings.out" 30 "ping $A" || fail "gamma's pings are not answered: $(cat "$work/pings.out")"
colleague 2 alpha "$A" 600 "$work/carl.out" &
carl=$!
labPids+=("$carl")

rss0=$(rssOf "$alphaPid")
sampleRss "$alphaPid" "$work/rss.out"
faults=""

# The figures of memory and pings so far, and the faults they show.
figures() {
  local peak longest
  peak=$(peakAboveMb "$work/rss.out" "$rss0")
  echo "figure long_archive_rss_peak_mb $peak"
  ((peak <= 256)) || faults+=" alpha's memory rose $peak MiB;"
  grep -q "^unanswered" "$work/pings.out" &&
    faults+=" pings went unanswered: $(grep -c '^unanswered' "$work/pings.out");"
  longest=$(awk -v a="$A" '$1 == "ping" && $2 == a {if ($3 > m) m = $3} END {printf "%d", m}' "$work/pings.out")
  echo "figure long_archive_ping_ms $longest"
  ((longest <= 2000)) || faults+=" a ping took $longest ms;"
}
# stuck FAULT: alpha cannot go on; the figures so far, then the end.
stuck() {
  faults+=$1
  touch "$work/quit"
  figures
  fail "$faults"
}

# Open: the archive window, the transcript's row (the only one of In), Return.
openArchives
clickAt "$ARCH" "$rowX" "$rowY"
t0=$(nowMs)
x key Return
settledPid "$alphaPid" 180 || stuck " alpha was still busy 180 s after the open;"
echo "figure long_archive_open_ms $(($(nowMs) - t0))"
shot opened
echo "ok: opened; memory $((($(rssOf "$alphaPid") - rss0) / 1024)) MiB above"

# copiedAfter KEYS: the text chosen in the view once KEYS ran, as Ctrl+C copies it; keys wait
# while a search runs, so copies before the hit find nothing chosen.
copiedAfter() {
  local i copied=""
  for ((i = 0; i < 180; i++)); do
    xdotool key --window "$ARCH" ctrl+c 2>/dev/null
    sleep 1
    copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    [ "$copied" = "$needle" ] && break
  done
  echo "$copied"
}
front "$ARCH"
x key ctrl+Home
echo -n "" | xclip -selection clipboard
x key ctrl+f
find=$(newWindow 10 '^Find$') || fail "no Find dialog"
front "$find"
x type --delay 30 "$needle"
t0=$(nowMs)
x key Return
[ "$(copiedAfter)" = "$needle" ] || faults+=" Find showed no hit in the first megabyte;"
echo "figure long_archive_find_ms $(($(nowMs) - t0))"
shot found-first
echo -n "" | xclip -selection clipboard
t0=$(nowMs)
front "$ARCH"
x key ctrl+g
[ "$(copiedAfter)" = "$needle" ] || faults+=" Find Again showed no hit in the last megabyte;"
echo "figure long_archive_find_again_ms $(($(nowMs) - t0))"
shot found-last
echo "ok: Find and Find Again chose the word in the first and the last megabyte"

# Save As (Ctrl+S): the whole text after the header's line and a blank line.
saved="$work/saved transcript.txt"
front "$ARCH"
x key ctrl+s
dialog=$(oneWindow 20 '^Save As$') || fail "${faults} no Save As dialog: [$dialog]"
front "$dialog"
x type --delay 20 "$saved"
t0=$(nowMs)
x key Return
waitFor 300 test -s "$saved" || faults+=" Save As wrote nothing;"
settledPid "$alphaPid" 120 >/dev/null
echo "figure long_archive_save_ms $(($(nowMs) - t0))"
if [ "$(tail -n +3 "$saved" | sha256sum | cut -d' ' -f1)" = "$digest" ]; then
  echo "ok: the saved file holds the whole transcript ($(($(stat -c %s "$saved") / 1048576)) MiB)"
else
  faults+=" the saved file ($(stat -c %s "$saved" 2>/dev/null) bytes) is not the whole transcript;"
fi
rm -f "$saved"

# Close, Delete to the Trash, and the quit empties the Trash.
front "$ARCH"
x key Return
sleep 1
clickAt "$ARCH" "$rowX" "$rowY"
x key Delete
inTrash() { "$labTool" exec "$name" 1 "$archiveSeed" show "$T" | grep -q '^folder 3 '; }
waitFor 20 inTrash || faults+=" the transcript did not go to the Trash;"
# The pings and carl's alerts end where the quit begins: a program that quits answers nothing.
touch "$work/quit"
wait "$pingLoop"
kill "$carl" 2>/dev/null
wait "$carl" 2>/dev/null
front "$AW"
t0=$(nowMs)
x key ctrl+q
confirm=$(newWindow 10 '^Confirm Quit$') && {
  front "$confirm"
  x key Return
}
if waitFor 60 eval "! kill -0 $alphaPid 2>/dev/null"; then
  echo "figure long_archive_quit_ms $(($(nowMs) - t0))"
else
  faults+=" alpha did not end within 60 s of the quit;"
  kill -KILL "$alphaPid" 2>/dev/null
fi
stopSampler
[ -e "$storage/Data/messages/$T" ] && faults+=" the Trash was not emptied at the quit;"

figures
refused=$(grep -c '^refused' "$work/carl.out")
echo "carl: $(grep -c '^delivered' "$work/carl.out") alerts delivered, $refused refused"
((refused == 0)) || faults+=" $refused of carl's alerts were refused;"
[ -z "$faults" ] || fail "$faults"
echo "PASS in $((SECONDS - started)) s"
