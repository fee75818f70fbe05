#!/usr/bin/env bash
# What a person sees when a member who knows the pass phrase renames, or deletes, a colleague in
# another's list of users by claiming to be him. Carl (peer 1) and bob (peer 2), each the real
# program on one Xvfb display with openbox, driven by real X input (xdotool); walt (peer 3), a
# test peer with the pass phrase at his own address, all enciphered with the default pass phrase.
#   - walt sends carl a rename of bob to bobx written in bob's name: carl's list loses bob and
#     names bobx;
#   - carl writes to bobx: bob's program does not show it, and it comes back to carl as
#     "Delivery Failed";
#   - bob writes to carl: carl shows it, and his list names bob again;
#   - carl writes to bob: bob's program shows it;
#   - walt sends carl a deletion of bob written in bob's name: carl's list loses bob;
#   - bob's program starts again: carl's list names bob again.
# Prints the figures seen: the ms from walt's send until carl's list changed, from carl's Return
# until his message to bobx came back, and from bob's Return, or from his program's start, until
# carl's list named bob again.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: claimedRenameLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_claimed_rename_lab Xvfb openbox xdotool
labTestBegin app_claimed_rename_lab crename
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
carlList="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users"
labOutputs=(1.out 2.out walt.out "$(data 1)/log" "$(data 2)/log")
labDisplay
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
C=$(addr 1) W=$(addr 3)
users=(carl bob walt)
now() { date +%s%3N; }

# lists NAME: carl's list of users holds NAME (the file keeps each name on a line of its own).
lists() { tr -d '\r' <"$carlList" 2>/dev/null | grep -qx -- "$1"; }
unlisted() { ! lists "$1"; }

# walt MODE ARG...: walt sends carl control mail in bob's name; carl must take it.
walt() {
  "$labTool" exec "$name" 3 "$peer" "$1" walt "$W" carl "$C" bob "${@:2}" 30 \
    >"$work/walt.out" 2>&1 || fail "carl did not take walt's $1 in bob's name"
}

# bobWrites TEXT FIGURE: bob writes TEXT to carl; carl must show it and list bob again within
# 10 s. Prints FIGURE, the ms from bob's Return until carl's list named bob.
bobWrites() {
  local t
  writeTo 2 carl "$1"
  t=$(now)
  waitForText "$work/1.out" 10 "transcript: bob: $1" || fail "carl does not show bob's \"$1\""
  waitFor 10 lists bob || fail "carl's list does not name bob 10 s after bob wrote to him"
  echo "figure $2 $(($(now) - t))"
}

for k in 1 2; do
  "$labTool" exec "$name" "$k" "$seed" "${users[k - 1]}" --no-alert-windows --log-level 5 \
    >/dev/null || fail "seed ${users[k - 1]}"
done
labStart 1
labStart 2
waitFor 30 lists bob || fail "carl's list of users does not name bob"
sleep 2
shot started

t=$(now)
walt rename bob bobx
waitFor 10 lists bobx || fail "carl's list does not name bobx after walt's rename"
waitFor 10 unlisted bob || fail "carl's list still names bob after walt's rename"
echo "figure claimed_rename_listed_ms $(($(now) - t))"
grep -F "bobx" "$(data 1)/log" | sed 's/^/carl log: /'
shot renamed
echo "ok: walt's rename in bob's name takes bob out of carl's list and puts bobx in"

# Mail to the new name goes to bob's address, where nobody of that name is.
writeTo 1 bobx "Are you bobx?"
t=$(now)
waitForText "$work/1.out" 40 "Delivery Failed" || fail "carl's message to bobx did not come back"
echo "figure claimed_rename_bobx_returned_ms $(($(now) - t))"
grep -F "to bobx" "$(data 1)/log" | sed 's/^/carl log: /'
grep -A3 -F "Delivery Failed" "$work/1.out" | sed 's/^/carl: /'
grep -qF "transcript: carl: Are you bobx?" "$work/2.out" && fail "bob's program shows mail to bobx"
lists bob && fail "carl's list names bob again once carl wrote to bobx"
shot bobx-returned
echo "ok: carl's message to bobx is not shown to bob and comes back to carl"

bobWrites "Still bob here" claimed_rename_bob_back_ms
lists bobx && echo "note: carl's list still names bobx"
writeTo 1 "bob" "Welcome back, bob"
waitForText "$work/2.out" 10 "transcript: carl: Welcome back, bob" ||
  fail "bob's program does not show carl's message to bob"
shot bob-back
echo "ok: once bob writes to carl, carl lists him again and his mail reaches bob"

t=$(now)
walt delname bob
waitFor 10 unlisted bob || fail "carl's list still names bob after walt's deletion"
echo "figure claimed_delete_unlisted_ms $(($(now) - t))"
shot deleted
echo "ok: walt's deletion in bob's name takes bob out of carl's list"
labStop 2
t=$(now)
labStart 2
waitFor 60 lists bob || fail "carl's list does not name bob 60 s after bob's program started"
echo "figure claimed_delete_bob_back_after_start_ms $(($(now) - t))"
echo "ok: once bob's program starts again, carl lists him again"
echo "PASS"
