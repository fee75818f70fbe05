#!/usr/bin/env bash
# A quit by an end signal while the archive's note waits for an answer that never comes: alpha
# (peer 1, alert windows off so that everything goes to the transcript, "Always archive
# transcript on hang up" on and the archive's note shown, on a private Xvfb display with openbox)
# takes five short alerts from gamma (peer 2, the test peer), then gamma's hang-up, whose archive
# opens the note ("Archive Transcript"). A note is typed in it (real X input) but never given:
# 10 s later SIGTERM, as at a logout.
#   - alpha ends by itself within 30 s of the signal ("figure quit_note_quit_ms");
#   - its storage holds all five texts ("figure quit_note_missing"): in the archive, or in a
#     transcript kept for the next start, which a second start archives;
#   - the archive is filed with the note as it was typed.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: quitNoteLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_quit_note_lab Xvfb openbox xdotool perl
labTestBegin app_quit_note_lab hqnote
labTestUp 2
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(a.out send.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --archive-on-hangup --no-funnies \
  >/dev/null || fail "seed alpha"
startAlpha() {
  "$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >>"$work/a.out" 2>&1 &
  labPids+=($!)
  alphaMain=$(newMainWindow "${1:-}") || fail "alpha's main window did not show"
  alphaPid=$(xdotool getwindowpid "$alphaMain") || fail "alpha's window names no process"
}
startAlpha
for n in 1 2 3 4 5; do
  "$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "gamma's alert $n" 30 \
    >"$work/send.out" 2>&1 && grep -qx delivered "$work/send.out" ||
    fail "gamma's alert $n was not taken"
done
"$labTool" exec "$name" 2 "$peer" hangup gamma "$G" alpha "$A" 30 >"$work/send.out" 2>&1 &&
  grep -qx delivered "$work/send.out" || fail "gamma's hang-up was not taken"
note=$(newWindow 30 '^Archive Transcript$') || fail "the archive's note did not open"
echo "ok: five alerts taken, and the hang-up's archive asks for its note"
front "$note"
x type --delay 30 "left at a logout"
shot note
sleep 10

t0=$(nowMs)
kill -TERM "$alphaPid"
faults=""
if waitFor 30 eval "! kill -0 $alphaPid 2>/dev/null"; then
  echo "figure quit_note_quit_ms $(($(nowMs) - t0))"
else
  echo "figure quit_note_quit_ms none"
  faults+=" alpha did not end within 30 s of the end signal;"
  shot stuck
  kill -KILL "$alphaPid" 2>/dev/null
  waitFor 10 eval "! kill -0 $alphaPid 2>/dev/null"
fi

# missing: how many of the five are in neither the newest archive nor a kept transcript.
keptFiles() {
  find "$storage/Data" -maxdepth 1 -type f \( -name 'transcript out of view' -o \
    -name 'kept transcript [0-9]*' \) ! -name '* from'
}
missing() {
  local n count=0
  {
    keptFiles | while read -r f; do tr '\r' '\n' <"$f"; done
    archivedText "$storage" "$work/archived.txt" && tr '\r' '\n' <"$work/archived.txt"
  } >"$work/stored.txt"
  for n in 1 2 3 4 5; do grep -qxF "gamma: gamma's alert $n" "$work/stored.txt" || count=$((count + 1)); done
  echo "$count"
}
lost=$(missing)
echo "figure quit_note_missing $lost"
((lost == 0)) || faults+=" $lost of the five alerts are nowhere in alpha's storage;"
if ((lost == 0)) && [ -n "$(keptFiles)" ]; then
  # Kept for the next start: it archives them.
  startAlpha "$alphaMain"
  waitFor 30 eval '[ -z "$(keptFiles)" ]' || faults+=" the next start left the kept transcript;"
  lost=$(missing)
  ((lost == 0)) || faults+=" $lost of the five are not in the archive after the next start;"
fi
grep -rqF "left at a logout" "$storage/Data/envelopes" 2>/dev/null ||
  faults+=" the archive was not filed with the note typed;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
