#!/usr/bin/env bash
# One writer's share of the text kept counts a conversation whole from the moment it is handed
# on, and the archive that holds it frees it, even one that began while the transcript still read
# it in. Beta (peer 1, alert windows on, on a private Xvfb display with openbox) may keep 20 MiB
# of one sender's text (the main setting "keptTextLimitMB") and archives at a hang-up without a
# note; gamma (peer 2) sends alerts of 8 MiB, carl (peer 3) short ones:
#   1. gamma's first two alerts gather in one alert window, and the third is refused (the bound);
#   2. "Answer" (real X input) hands the conversation on to the transcript: gamma's next alert is
#      still refused, though the transcript may not have read it in yet, and carl's is taken;
#   3. gamma's hang-up archives the transcript: once the archive holds it, gamma is taken again;
#   4. a second conversation of two alerts is answered and gamma hangs up at once, so that the
#      archive begins while the transcript still reads it in: once the archive holds it, gamma is
#      taken again up to the bound (two alerts, the third refused), and carl is taken.
# Each archive holds every alert taken once.
# Usage: shareArchiveLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_share_archive_lab Xvfb openbox xdotool perl
labTestBegin app_share_archive_lab hsarc
labTestUp 3
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(b.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
B=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2) C=$("$labTool" addr "$name" 3)
labDisplay
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" beta --archive-on-hangup --no-archive-note --no-funnies \
  --kept-text-limit 20 >/dev/null || fail "seed beta"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/b.out") 2>&1 &
labPids+=($!)
newMainWindow "" >/dev/null || fail "beta's main window did not show"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" beta "$B" 30 >"$work/ping.out" 2>&1 ||
  fail "beta does not answer: $(cat "$work/ping.out")"
faults=""

# gamma N: gamma sends alert N (a line "alert N", then 8 MiB of text); prints "taken" or
# "refused: WHY".
gamma() {
  { echo "alert $1"; cat "$work/body.txt"; } >"$work/alert.txt"
  if "$labTool" exec "$name" 2 "$peer" sendfile gamma "$G" beta "$B" "$work/alert.txt" 60 \
    >"$work/send.out" 2>&1; then
    echo taken
  else
    echo "refused: $(tr '\n' ' ' <"$work/send.out")"
  fi
}
# expect N OUTCOME WHY: gamma's alert N is taken or refused ("taken", "refused") as it should be.
expect() {
  local got
  got=$(gamma "$1")
  echo "gamma's alert $1: $got"
  [[ $got == "$2"* ]] || faults+=" gamma's alert $1 was not $2 ($3);"
}
# carl N: carl's short alert N is taken.
carl() {
  local got
  got=$("$labTool" exec "$name" 3 "$peer" send carl "$C" beta "$B" "carl's alert $1" 10 2>&1)
  echo "carl's alert $1: $(tail -1 <<<"$got")"
  grep -qx delivered <<<"$got" || faults+=" carl's alert $1 was refused ($got);"
}
# answerGamma: "Answer" in gamma's alert window (real X input): the reply field has the focus
# once the window is active; the tab order goes on to "Ignore" and then "Answer".
answerGamma() {
  local win
  win=$(oneWindow 20 "^Message from gamma on ") || fail "$faults not one alert window from gamma: [$win]"
  front "$win"
  x key --delay 200 Tab Tab space
}
hangUp() {
  "$labTool" exec "$name" 2 "$peer" hangup gamma "$G" beta "$B" 30 >"$work/hang.out" 2>&1 ||
    fail "$faults gamma's hang-up was not taken: $(cat "$work/hang.out")"
}
# archived N: waits up to 3 minutes for the archive to hold N notes "Transcript Archived" (the
# archive made after everything before the note), then checks that it holds each of gamma's
# alerts ALERTS... once; its text goes to $work/archived.txt.
archived() {
  local want=$1 file="" i n count
  shift
  for ((i = 0; i < 180; i++)); do
    file=$(grep -lF "[Transcript Archived]" "$storage/Data/messages"/* 2>/dev/null | head -1)
    if [ -n "$file" ] && (($(grep -oF "[Transcript Archived]" "$file" | wc -l) >= want)); then
      break
    fi
    file=""
    sleep 1
  done
  [ -n "$file" ] || fail "$faults no archive with $want notes \"Transcript Archived\" after 3 minutes"
  echo "archive $want stored after about $i s"
  perl -0777 -ne 'print $1 if /\\ntext\\ns([^\\]*)\\n/i' "$file" | tr '\r' '\n' >"$work/archived.txt"
  for n in "$@"; do
    count=$(grep -cxF "gamma: alert $n" "$work/archived.txt")
    ((count == 1)) || faults+=" archive $want holds gamma's alert $n $count times;"
  done
}

# 1. The bound holds in the alert window.
expect 1 taken "the first alert"
expect 2 taken "16 MiB kept of 20"
expect 3 refused "24 MiB would pass the bound"
# 2. Handed on, the conversation counts whole, whatever the transcript has read in yet.
answerGamma
expect 4 refused "the transcript keeps 16 MiB of his, handed on"
carl 1
# 3. The archive frees what it holds.
hangUp
archived 1 1 2
expect 5 taken "the archive holds all that the transcript keeps of his"
# 4. An archive that begins while the transcript reads the conversation in frees all of it.
expect 6 taken "16 MiB kept of 20"
answerGamma
hangUp
archived 2 1 2 5 6
expect 7 taken "the archive holds all that the transcript keeps of his"
expect 8 taken "16 MiB kept of 20"
expect 9 refused "24 MiB would pass the bound"
carl 2
rm -f "$work/alert.txt" "$work/body.txt" "$work/archived.txt"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
