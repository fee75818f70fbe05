#!/usr/bin/env bash
# Deleting a whole office in the users window, end to end: alpha (peer 1) and beta (peer 2), the
# real program on one Xvfb display with openbox, driven by real X input (xdotool), each list of
# users seeded with the same off-line names, as many as a list holds beside the three on-line;
# delta (peer 3) is the test peer, pinging alpha one ping after the other the whole time, as a
# colleague's program asks whether alpha is there. In alpha's users window (Ctrl+U), Select All,
# Delete (which says that beta is on, and delta when alpha lists him, and keeps them) and OK. Checks:
#   - alpha answers every ping, none later than 2 s, from before the window opens until every
#     deletion's mail is out;
#   - alpha's list of users loses every deleted name at once, and beta's the first names of
#     alpha's mails (one a name, the lowest row first: the last names in order) soon after;
#     both keep each other. Every name's mail reaching beta takes minutes here, one connection a
#     mail: the test waits for the first ones.
# With QUILLET_LAB_KEEP naming a folder, pictures of the display are kept in its "shots".
# Usage: deleteOfficeLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools users_delete_lab Xvfb openbox xdotool
labTestBegin users_delete_lab hdelete
labTestUp 3
started=$SECONDS
usersFile() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
logFile() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data/log"; }
labOutputs=(a.out b.out watch.out "$(logFile 1)" "$(logFile 2)")
A_ip=$("$labTool" addr "$name" 1) D_ip=$("$labTool" addr "$name" 3)
labDisplay

# The list's limit is 10,000 names: the seeded ones, alpha, beta and delta.
count=9997
seeded=()
for ((i = 1; i <= count; i++)); do seeded+=(--user "$(printf 'Gone %05d' "$i")"); done
for k in 1 2; do
  who=$([ "$k" = 1 ] && echo alpha || echo beta)
  "$labTool" exec "$name" "$k" "$seed" "$who" --no-alert-windows "${seeded[@]}" >/dev/null ||
    fail "seed $who"
done
# gone K: how many seeded names peer K's list of users holds (its keys are lines of their own).
gone() { tr -d '\r' <"$(usersFile "$1")" | grep -c '^Gone [0-9]*$'; }
noneLeft() { [ "$(gone "$1")" = 0 ]; }
# firstGone K: peer K's list holds none of the names whose mails alpha sends first.
first=100
firstGone() {
  ! tr -d '\r' <"$(usersFile "$1")" |
    awk -v from=$((count - first + 1)) '/^Gone [0-9]+$/ && $2 + 0 >= from { f = 1 } END { exit !f }'
}
usersClosed() { ! xdotool search --onlyvisible --name '^Users$' >/dev/null 2>&1; }
listed() { tr -d '\r' <"$(usersFile "$1")" 2>/dev/null | grep -qixF -- "$2"; }
[ "$(gone 1)" = "$count" ] && [ "$(gone 2)" = "$count" ] || fail "the seeds list $(gone 1), $(gone 2)"

labStartAlphaBeta "$seed" "$quillet"
waitFor 60 listed 1 beta && waitFor 60 listed 2 alpha || fail "alpha and beta do not list each other"

# Alpha has just loaded its whole office and answers slowly for a while: delta waits until
# three seconds of pings are answered within one each (a minute at most).
settled=""
for ((i = 0; i < 15; i++)); do
  "$labTool" exec "$name" 3 "$peer" watch delta "$D_ip" "$A_ip" 3 >"$work/settle.out" 2>&1 &&
    awk '/^longest/ && $2 < 1000 { f = 1 } END { exit !f }' "$work/settle.out" && settled=yes
  [ -n "$settled" ] && break
done
[ -n "$settled" ] || fail "alpha never settled: $(tail -1 "$work/settle.out")"
# Delta pings alpha from here to the end (a ping every 200 ms, one at a time).
"$labTool" exec "$name" 3 "$peer" watch delta "$D_ip" "$A_ip" 75 >"$work/watch.out" 2>&1 &
watcher=$!
labPids+=($watcher)
waitForText "$work/watch.out" 10 "ping " || fail "alpha answers none of delta's pings"
shot started

front "$A"
x key ctrl+u
users=$(oneWindow 20 '^Users$') || fail "Ctrl+U opened no users window: [$users]"
front "$users"
labWindowSize "$users"
# A row, which puts the keyboard's focus in the list; Select All; Delete, 20 from the left and
# 24 above the bottom edge (its middle).
labClickAt "$users" 100 60
x key ctrl+a
sleep 0.5
labClickAt "$users" 50 $((h - 24))
# Beta and delta are on: a note says so and they stay. Return closes it.
sleep 2
shot on-users-note
x key Return
sleep 1
front "$users"
shot users-deleted
okAt=$SECONDS
x key Return  # OK, the default button
waitFor 30 usersClosed || fail "the users window stayed open after OK"
waitFor 30 noneLeft 1 || fail "alpha's list of users still holds $(gone 1) of the deleted names"
echo "ok: alpha's list lost the $count names $((SECONDS - okAt)) s after OK"
waitFor 90 firstGone 2 || fail "beta's list of users still holds some of the first $first deleted names"
echo "ok: beta's list lost the first $first names $((SECONDS - okAt)) s after OK ($(gone 2) left)"
listed 1 beta && listed 2 alpha || fail "a colleague on-line was deleted"
shot deleted

wait "$watcher" || fail "delta's pings went unanswered: $(grep -c unanswered "$work/watch.out")"
longest=$(sed -n 's/^longest \([0-9]*\).*/\1/p' "$work/watch.out")
[ -n "$longest" ] && ((longest <= 2000)) || fail "alpha answered a ping after ${longest:-?} ms"
echo "ok: alpha answered every ping of delta's, the longest in $longest ms"
echo "PASS in $((SECONDS - started)) s"
