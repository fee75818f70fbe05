#!/usr/bin/env bash
# An open alert window keeps the real program's memory flat: alpha (peer 1, alert windows on as
# for a new user, on a private Xvfb display with openbox) gets from gamma (peer 2, the test peer)
# 20 alerts of 8 MiB of text each, sent as fast as alpha answers them; they gather in one alert
# window. Alpha's resident memory (VmRSS) once it is idle after the third and after the last is
# printed as "rss ALERT KB"; after the last it must be within 40 MiB of what it was after the
# third. Meanwhile the conversation beyond its bound lives in alpha's own private file (0600) in
# its storage folder. "Answer" (real X input) takes the conversation into the transcript (the file
# stays until the transcript's own file holds all of it), and a quit by SIGTERM archives it and
# removes the file (the very file that held the conversation when it was handed on): the
# archived transcript holds every character of the 20 alerts, in order (its size and checksum are
# those of the texts sent).
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: alertSpillLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_alert_spill_lab Xvfb openbox xdotool sha256sum perl
labTestBegin app_alert_spill_lab hasp
labTestUp 2
storage="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5"
labOutputs=(a.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labDisplay

alerts=20
# shellcheck source=longTextLabCommon.sh
. "$(dirname "$0")/longTextLabCommon.sh"

"$labTool" exec "$name" 1 "$seed" alpha --archive-on-hangup --no-funnies >/dev/null ||
  fail "seed alpha"
# A small quarantine of freed memory keeps what the sanitizer holds back out of the figures: it is
# not the program's memory.
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"
# What a run that crashed would have left.
leftover="$storage/Data/alert conversation 1"
echo "a crashed run's text" >"$leftover"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/a.out") 2>&1 &
labPids+=($!)
alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
alphaPid=$(xdotool getwindowpid "$alphaMain") || fail "alpha's window names no process"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"
faults=""
[ "$(cat "$leftover" 2>/dev/null)" != "a crashed run's text" ] ||
  faults+=" the file a crashed run left is still there at the start;"

send() {
  text "$1" >"$work/alert.txt"
  "$labTool" exec "$name" 2 "$peer" sendfile gamma "$G" alpha "$A" "$work/alert.txt" 60 \
    >"$work/send.out" 2>&1 || fail "alert $1: $(cat "$work/send.out")"
}

for ((i = 1; i <= alerts; i++)); do
  send "$i"
  if ((i == 3 || i == alerts)); then
    settled || fail "alpha was still busy 2 minutes after alert $i"
    rss[i]=$(rssKb)
    echo "rss $i ${rss[i]} at $SECONDS s"
  fi
done
rm -f "$work/alert.txt"
win=$(oneWindow 20 "^Message from gamma on ") || fail "not one alert window from gamma: [$win]"
shot alert
growth=$(((rss[alerts] - rss[3]) / 1024))
echo "figure alert_spill_rss_growth_after_third_mb $growth"
if ((growth <= 40)); then
  echo "ok: alpha's memory grew by $growth MiB from the third alert to the last"
else
  faults+=" alpha grew by $growth MiB from the third alert to the last;"
fi
kept=$(find "$storage/Data" -maxdepth 1 -name 'alert conversation *' -perm 600 -size +1M)
if [ "$(wc -l <<<"$kept")" = 1 ] && [ -n "$kept" ]; then
  echo "ok: alpha keeps $(($(stat -c %s "$kept") / 1048576)) MiB of the conversation in its private file"
else
  faults+=" no private file of the conversation: [$(ls -l "$storage/Data")];"
fi

# "Answer": the reply field has the focus once the window is active; the tab order goes on to
# "Ignore" and then "Answer".
front "$win"
x key --delay 200 Tab Tab space
waitForText "$work/a.out" 60 "transcript: gamma: alert 01" ||
  fail "$faults the conversation is not in alpha's transcript"
oneWindow 1 "^Message from gamma on " >/dev/null && faults+=" Answer left the alert window open;"
# The end of the conversation is in the transcript's memory only: a crash now must not lose it.
[ -z "$kept" ] || [ -e "$kept" ] ||
  faults+=" the conversation's file went before the transcript's own file held all of it;"

kill -TERM "$alphaPid"
waitFor 300 eval "! kill -0 $alphaPid 2>/dev/null" || fail "$faults alpha did not quit"
# The file stayed for the transcript until the quit; the quit archived the transcript, so the file
# goes with it, as does any other of a conversation.
if [ -n "$kept" ] && [ -e "$kept" ]; then
  faults+=" the handed-on conversation's file outlived the quit;"
elif [ -n "$kept" ]; then
  echo "ok: the handed-on conversation's file went with the quit"
fi
[ -z "$(find "$storage/Data" -maxdepth 1 -name 'alert conversation *')" ] ||
  faults+=" a file of a conversation outlived the quit;"
# The archived transcript is the largest message stored; its text is one typed line whose line
# breaks are CRs (the texts sent hold no backslash, so nothing in them is escaped).
archived=$(ls -S "$storage/Data/messages" | head -1)
perl -0777 -ne 'print $1 if /\\ntext\\ns([^\\]*)\\n/i' "$storage/Data/messages/$archived" |
  tr '\r' '\n' >"$work/archived.txt"
# One entry of the sender's name and the first text; each later text follows two line breaks and
# the sender's name, and two line breaks end the entry: as if each had been an entry of its own.
for ((i = 1; i <= alerts; i++)); do printf 'gamma: '; text "$i"; printf '\n\n'; done >"$work/expected.txt"
size=$(stat -c %s "$work/expected.txt")
expected=$(sha256sum <"$work/expected.txt" | cut -d' ' -f1)
got=$(head -c "$size" "$work/archived.txt" | sha256sum | cut -d' ' -f1)
rm -f "$work/expected.txt" "$work/body.txt"
[ "$got" = "$expected" ] ||
  fail "$faults the archived conversation ($(stat -c %s "$work/archived.txt") bytes, $(head -c 40 "$work/archived.txt" | head -1)) differs from the texts sent"
rm -f "$work/archived.txt"
echo "ok: the archived transcript holds every character of the $alerts alerts, in order"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
