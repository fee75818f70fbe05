#!/usr/bin/env bash
# A quit that cannot store the archive on a full disk removes nothing answered "+", and the next
# start archives it once there is room, each text once. Alpha (peer 1, alert windows off, so that
# everything goes to the transcript, and "Always archive transcript on hang up" on without the
# note's question, on a private Xvfb display with openbox) keeps its storage on a file system of
# its own: 2 GiB of ext4 in a file the test makes (room for the transcript's file, the hang-up's
# archive of it and, at the restart, the archive's new copy beside the 256 MiB floor), mounted
# over alpha's XDG_DATA_HOME (and unmounted and removed at the test's end), with a filler file
# that leaves about 264 MiB free (the program keeps 256 MiB free of received text). Gamma (peer
# 2, the test peer) sends alpha alerts of 8 MiB back to back for FLOOD seconds (40 by default),
# each numbered by its first line, carl (peer 3) a numbered short alert every 2 s; the filler
# goes after half the flood, and the transcript's file then grows into the room it left
# (refusals, "- not enough disk space for received text", are expected while the disk is full).
# Then:
#   - carl hangs up: alpha archives the transcript (the hang-up's archive), and carl's alerts
#     after it are in the transcript only;
#   - a filler takes the disk down to half of what the flood's taken alerts hold, as other
#     programs might, and SIGTERM: the quit cannot store the archive; alpha ends all the same
#     (within 60 s);
#   - alpha starts again on the same storage: every alert it answered "+" (gamma's and carl's) is
#     still in its storage, in the transcript's kept file (set aside at the start as "kept
#     transcript N") or in the archive;
#   - room is made (the filler goes, as a person deletes files; a file system grown on line would
#     do, but resize2fs is not allowed in every container the tests run in): within 60 s the
#     archive holds every one of them whole, in order, and the kept file is gone
#     ("figure full_disk_archived_ms"); all the archive's messages together hold each of them
#     once ("figure full_disk_stored_twice", the texts stored more than once).
# Usage: fullDiskArchiveLab.sh LAB QUILLET SEED PEER [FLOOD]. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 floodSeconds=${5:-40}
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_full_disk_archive_lab Xvfb openbox xdotool sha256sum perl mkfs.ext4 losetup \
  fallocate
labTestBegin app_full_disk_archive_lab hfull
labTestUp 3
dataHome="$QUILLET_LAB_DIR/${name}/p1/data"
storage="$dataHome/Quillet 5"
kept="$storage/Data/transcript out of view"
# keptFiles: the transcript's file and those a start set aside until they are archived ("kept
# transcript N", without their "… from" files), one a line.
keptFiles() {
  find "$storage/Data" -maxdepth 1 -type f \( -name 'transcript out of view' -o \
    -name 'kept transcript [0-9]*' \) ! -name '* from'
}
labOutputs=(a.out flood.out carl.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)

# The file system, always unmounted and removed at the end: the programs that hold it open stop
# first, then the lab goes as labTestCleanup takes it down.
image="$work/disk.img"
loop=""
diskCleanup() {
  local pid
  for pid in "${labPids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "${alphaPid:-}" ] && kill -KILL "$alphaPid" 2>/dev/null
  wait 2>/dev/null
  if mountpoint -q "$dataHome"; then
    waitFor 10 umount "$dataHome" 2>/dev/null || umount -l "$dataHome"
  fi
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null
  rm -f "$image"
  labTestCleanup
}
trap diskCleanup EXIT
truncate -s 2G "$image" && mkfs.ext4 -q -F -m 0 "$image" || fail "cannot make the file system"
loop=$(losetup -f --show "$image") || fail "no loop device"
mount "$loop" "$dataHome" || fail "cannot mount $loop"
free=$(df --output=avail -B1 "$dataHome" | tail -1)
fallocate -l $((free - 264 * 1048576)) "$dataHome/filler" || fail "no filler"
echo "disk: $(df -h --output=size,avail "$dataHome" | tail -1)"

labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"
"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --archive-on-hangup --no-archive-note \
  --no-funnies >/dev/null || fail "seed alpha"

# startAlpha KNOWN: alpha on the display, its output added to a.out; sets alphaMain, alphaPid.
startAlpha() {
  "$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >>"$work/a.out") 2>&1 &
  labPids+=($!)
  alphaMain=$(newMainWindow "$1") || fail "$faults alpha's main window did not show"
  alphaPid=$(xdotool getwindowpid "$alphaMain") || fail "alpha's window names no process"
  "$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
    fail "$faults alpha does not answer: $(cat "$work/ping.out")"
}
faults=""
startAlpha ""

colleague 3 alpha "$A" "$floodSeconds" "$work/carl.out" &
carl=$!
labPids+=("$carl")
"$labTool" exec "$name" 2 "$peer" flood gamma "$G" alpha "$A" "$work/body.txt" "$floodSeconds" \
  >"$work/flood.out" 2>&1 &
gammaPid=$!
labPids+=("$gammaPid")
sleep $((floodSeconds / 2))
rm -f "$dataHome/filler"
echo "the filler went at $(grep -c '^taken ' "$work/flood.out") alerts taken"
wait "$gammaPid" || fail "gamma's flood: $(tail -3 "$work/flood.out")"
wait "$carl"
echo "gamma: $(tail -1 "$work/flood.out"), $(($(grep -c '^taken ' "$work/flood.out") * 8)) MiB taken"
grep '^refused' "$work/flood.out" | cut -d: -f2- | sort | uniq -c | sed 's/^/  refused: /'
echo "carl: $(grep -c '^delivered' "$work/carl.out") alerts delivered, $(grep -c '^refused' "$work/carl.out") refused"
settledPid "$alphaPid" 120 || echo "note: alpha was still busy 2 minutes after the flood"

# Carl hangs up: the hang-up's archive holds all before it. His alerts after it are only in the
# transcript when alpha quits.
C=$("$labTool" addr "$name" 3)
"$labTool" exec "$name" 3 "$peer" hangup carl "$C" alpha "$A" 30 >"$work/hang.out" 2>&1 ||
  fail "carl's hang-up was not taken: $(cat "$work/hang.out")"
t0=$(nowMs)
hangUpArchived() {
  storedMessages "$storage" | grep -q . &&
    storedMessages "$storage" | xargs -d '\n' grep -qlF "[Hang Up]"
}
waitFor 180 hangUpArchived || fail "no archive of the hang-up after 3 minutes"
echo "figure full_disk_hangup_archived_ms $(($(nowMs) - t0))"
settledPid "$alphaPid" 60 >/dev/null
last=$(sed -n 's/^[a-z]* \([0-9]*\).*/\1/p' "$work/carl.out" | tail -1)
for n in $((last + 1)) $((last + 2)) $((last + 3)); do
  if "$labTool" exec "$name" 3 "$peer" send carl "$C" alpha "$A" "carl's alert $n" 10 2>&1 |
    grep -qx delivered; then
    echo "delivered $n" >>"$work/carl.out"
  else
    faults+=" carl's alert $n after the hang-up was refused;"
  fi
done
# Other programs take the room the flood left: what is free is less than the transcript holds,
# so that the quit cannot store the archive.
taken=$(($(grep -c '^taken ' "$work/flood.out") * 8 * 1048576))
free=$(df --output=avail -B1 "$dataHome" | tail -1)
((free <= taken / 2)) || fallocate -l $((free - taken / 2)) "$dataHome/filler" ||
  fail "no filler before the quit"
echo "disk before the quit: $(df -h --output=avail "$dataHome" | tail -1)," \
  "the transcript's file $(($(stat -c %s "$kept" 2>/dev/null || echo 0) / 1048576)) MiB"

kill -TERM "$alphaPid"
t0=$(nowMs)
if waitFor 60 eval "! kill -0 $alphaPid 2>/dev/null"; then
  echo "figure full_disk_quit_ms $(($(nowMs) - t0))"
else
  faults+=" alpha did not end within 60 s of the end signal;"
  kill -KILL "$alphaPid" 2>/dev/null
fi
echo "after the quit: $(df -h --output=avail "$dataHome" | tail -1) free;" \
  "$(ls "$storage/Data" | tr '\n' '|')"

# inStorage: every alert answered "+" is in the kept file or in the newest archive, as the first
# line of an entry of its own (the whole of them is checked once they are archived).
inStorage() {
  local n missing=0
  {
    keptFiles | while read -r f; do tr '\r' '\n' <"$f"; done
    archivedText "$storage" "$work/archived.txt" && tr '\r' '\n' <"$work/archived.txt"
  } | grep -E '^(gamma: flood [0-9]+|carl: carl.s alert [0-9]+)$' >"$work/firsts.txt"
  rm -f "$work/archived.txt"
  for n in $(sed -n 's/^taken //p' "$work/flood.out"); do
    grep -qxF "gamma: flood $n" "$work/firsts.txt" || missing=$((missing + 1))
  done
  for n in $(sed -n 's/^delivered //p' "$work/carl.out"); do
    grep -qxF "carl: carl's alert $n" "$work/firsts.txt" || missing=$((missing + 1))
  done
  echo "$missing"
}

# storedTwice: how many of the alerts alpha answered "+" the archive's messages, all together,
# hold more than once (each as the first line of an entry).
storedTwice() {
  local n twice=0 f
  storedMessages "$storage" | while read -r f; do
    storedText "$f" | tr '\r' '\n' | grep -E '^(gamma: flood [0-9]+|carl: carl.s alert [0-9]+)$'
  done | sort | uniq -d >"$work/twice.txt"
  for n in $(sed -n 's/^taken //p' "$work/flood.out"); do
    grep -qxF "gamma: flood $n" "$work/twice.txt" && twice=$((twice + 1))
  done
  for n in $(sed -n 's/^delivered //p' "$work/carl.out"); do
    grep -qxF "carl: carl's alert $n" "$work/twice.txt" && twice=$((twice + 1))
  done
  echo "$twice"
}

# The first run's windows are gone: the new main window may have an id of theirs.
startAlpha ""
settledPid "$alphaPid" 60 >/dev/null
missing=$(inStorage)
echo "figure full_disk_missing_after_restart $missing"
((missing == 0)) || faults+=" $missing of the alerts alpha answered \"+\" are nowhere in its storage after the restart;"
shot restarted

# Room.
rm -f "$dataHome/filler"
echo "room made: $(df -h --output=size,avail "$dataHome" | tail -1)"
t0=$(nowMs)
archived() {
  [ -z "$(keptFiles)" ] && archivedText "$storage" "$work/archived.txt" &&
    [ "$(grep -c '^gamma: flood' <(tr '\r' '\n' <"$work/archived.txt"))" = "$(grep -c '^taken ' "$work/flood.out")" ]
}
if waitFor 60 archived; then
  echo "figure full_disk_archived_ms $(($(nowMs) - t0))"
  if keptWhole "$work/archived.txt" "$work/flood.out" "$work/carl.out"; then
    echo "ok: the archive holds every alert alpha took, whole and in order"
  else
    faults+=" the archive ($(stat -c %s "$work/archived.txt") bytes) is not what alpha took;"
  fi
  twice=$(storedTwice)
  echo "figure full_disk_stored_twice $twice"
  ((twice == 0)) || faults+=" $twice of the alerts alpha answered \"+\" are stored more than once;"
else
  echo "figure full_disk_archived_ms none"
  faults+=" 60 s after room was made, not every alert was archived (kept files: $(keptFiles | tr '\n' '|'));"
fi
rm -f "$work/archived.txt"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
