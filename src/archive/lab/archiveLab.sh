#!/usr/bin/env bash
# The archive end to end: alpha (peer 1) and beta (peer 2) are the real program on one Xvfb
# display with openbox, typed at and clicked with real X input (xdotool); gamma (peer 3) is the
# test peer that pings. Alpha's archive holds 100,000 transcripts in ten folders of the user's
# and the Trash (archiveLabSeed). Checks, in order:
#   - beta writes to alpha and hangs up: alpha, which archives on hang-up, asks for a note and
#     stores the transcript with it in "In";
#   - in alpha's archive window the transcript moves to "Folder 01" through the folder pop-up's
#     "Transfer To", then to the Trash with the Delete key, then is deleted for good from the
#     Trash after the confirmation;
#   - Find from "In" finds a text that only the transcript the search reaches last holds, at the
#     end of a line of 5,000 characters without a blank, and marks exactly that text, while
#     gamma's pings are answered within 2 seconds each throughout the search.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: archiveLab.sh LAB QUILLET SEED PEER ARCHIVESEED. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 archiveSeed=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=archiveLabCommon.sh
. "$(dirname "$0")/archiveLabCommon.sh"
labTestBegin archive_lab harch
labNeedTools archive_lab Xvfb openbox xdotool xclip import
labTestUp 3
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 3)
count=${QUILLET_ARCHIVE_LAB_COUNT:-100000}
needle="needle$$quartz"
started=$SECONDS
labOutputs=(a.out b.out)

# Where transcript $1 of alpha's archive is now: "folder N status S", or "none".
where() { "$labTool" exec "$name" 1 "$archiveSeed" show "$1"; }

# Waits up to $2 seconds for where $1 to print $3 (a prefix).
waitWhere() {
  local i now
  for ((i = 0; i < $2 * 5; i++)); do
    now=$(where "$1")
    [[ "$now" == "$3"* ]] && return 0
    sleep 0.2
  done
  echo "$now"
  return 1
}

# Four writers at once; the sanitizers' fill and quarantine only slow the writing down here.
seedStart=$SECONDS
ASAN_OPTIONS=${ASAN_OPTIONS:-}:max_malloc_fill_size=0:quarantine_size_mb=0 \
  "$labTool" exec "$name" 1 "$archiveSeed" seed "$count" "$needle" 4 >"$work/seed.out" 2>&1 ||
  fail "seed alpha's archive: $(cat "$work/seed.out")"
# The user after the archive: the settings that appLabSeed writes are read by the program alone.
"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-alert-windows >/dev/null || fail "seed beta"
read -r _ lastID lastFolder < <(grep '^last ' "$work/seed.out")
echo "ok: $count transcripts seeded in $((SECONDS - seedStart)) s; the last in the walk is $lastID in $lastFolder"
alphaData="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5/Data"
folder01=$(sed -n 's/^first \([0-9]*\).*/\1/p' "$work/seed.out")

labDisplay

"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
AW=$(newWindow 60 '^Quillet$') || fail "alpha's main window did not show"
"$labTool" run "$name" 2 --display "$DISPLAY" --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
BW=$(newWindow 60 '^Quillet$' "$AW") || fail "beta's main window did not show"
users() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
waitForText "$(users 2)" 60 "alpha" || fail "beta does not know alpha"
sleep 2
shot started

# Beta writes to alpha and hangs up; alpha archives with a note.
hangUpForANote "$BW"
for ((i = 0; i < 50; i++)); do
  archived=$(grep -rlF "lab note" "$alphaData/envelopes" 2>/dev/null | head -1)
  [ -n "$archived" ] && break
  sleep 0.2
done
[ -n "$archived" ] || fail "no envelope holds the note"
T=$(basename "$archived")
grep -qF "hello archive" "$alphaData/messages/$T" || fail "the archived transcript $T lacks the text"
[[ "$(where "$T")" == "folder 1 "* ]] || fail "the transcript is not in In: $(where "$T")"
echo "ok: beta's hang-up archived the transcript as $T in In with its note"

# The archive window (Window > Archives Window, Ctrl+E), "In" showing the transcript alone.
openArchives
# The newest transcript of the folder shown, the first row, chosen alone.
firstRow() {
  clickAt "$ARCH" "$rowX" "$rowY"
}
firstRow
shot archive-in
# Transfer To (the first item while rows are chosen), its first item the Trash (In is the
# folder shown), then the first folder of the user's past the separator.
popUp Down Right Down Return
out=$(waitWhere "$T" 10 "folder $folder01 ") || fail "not moved to Folder 01 ($folder01): $out"
shot moved
echo "ok: the transcript moved to Folder 01 through Transfer To"

# Folder 01 (no row chosen: All, In, Trash, Folder 01), the newest row first, Delete.
popUp Down Down Down Down Return
firstRow
x key Delete
out=$(waitWhere "$T" 10 "folder 3 ") || fail "not moved to the Trash: $out"
shot trashed
echo "ok: Delete moved it to the Trash"

# The Trash (a row chosen: Transfer To, All, In, Trash), the newest row, Delete and OK.
popUp Down Down Down Down Return
firstRow
x key Delete
confirm=$(newWindow 10 '^Confirm$') || fail "no confirmation for deleting from the Trash"
front "$confirm"
shot confirm
x key Return
out=$(waitWhere "$T" 10 none) || fail "not deleted: $out"
echo "ok: deleted for good from the Trash after the confirmation"

# Back to In (a row chosen: Transfer To, All, In), then Find for the needle while gamma pings.
popUp Down Down Down Return
shot before-find
(
  end=$((SECONDS + 150))
  while [ ! -e "$work/found" ] && ((SECONDS < end)); do
    "$labTool" exec "$name" 3 "$peer" pings gamma "$G" 2 "$A" 2>&1
  done
) >"$work/pings.out" &
pingLoop=$!
labPids+=("$pingLoop")
waitForText "$work/pings.out" 30 "ping $A" || fail "gamma's pings are not answered: $(cat "$work/pings.out")"
before=$(grep -c "^ping $A" "$work/pings.out")
front "$ARCH"
x key ctrl+f
find=$(newWindow 10 '^Find$') || fail "no Find dialog"
front "$find"
x type --delay 30 "$needle"
findStart=$SECONDS
x key Return
# The hit is shown with the found text chosen in the open transcript: Ctrl+C copies it. Keys
# wait while the search runs, so the copies before the hit find nothing chosen.
copied=""
for ((i = 0; i < 150; i++)); do
  xdotool key --window "$ARCH" ctrl+c 2>/dev/null
  sleep 1
  copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
  [ "$copied" = "$needle" ] && break
done
findTime=$((SECONDS - findStart))
touch "$work/found"
[ "$copied" = "$needle" ] || fail "the search showed no hit: the copy holds [$copied]"
wait "$pingLoop"
shot found
after=$(grep -c "^ping $A" "$work/pings.out")
grep -q "^unanswered" "$work/pings.out" && fail "a ping went unanswered: $(cat "$work/pings.out")"
slow=$(awk -v a="$A" '$1 == "ping" && $2 == a && $3 > 2000' "$work/pings.out")
[ -z "$slow" ] || fail "pings slower than 2 s: $slow"
((after > before)) || fail "no ping was answered during the search"
longest=$(awk '$1 == "ping" {if ($3 > m) m = $3} END {print m + 0}' "$work/pings.out")
echo "ok: Find showed the text only $lastID holds after ${findTime} s; $((after - before)) pings during it, the slowest ${longest} ms"
echo "PASS in $((SECONDS - started)) s"
