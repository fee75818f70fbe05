#!/usr/bin/env bash
# A user renamed lately still answers for the name a sender meant. Admin (peer 1), bob (peer 2)
# and carol (peer 3), each the real program on one Xvfb display with openbox, driven by real X
# input (xdotool), enciphered with the default pass phrase; bob names admin as its administrator.
# Checks, in order:
#   - admin's administration window renames bob to robert: bob's program runs as robert, and
#     admin logs its rename mail to bob delivered, not sealed by another member;
#   - carol, which cannot reach admin and so has not heard of the rename, writes to bob in its
#     main window: the message goes to bob's address, where robert shows it, and carol logs it
#     delivered, with no answer sealed by another member and no "Delivery Failed" after it;
#   - robert, started again, keeps the name it left in its identity and still answers carol's
#     next message to bob.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: renameLab.sh LAB QUILLET SEED IDENTITY. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 identity=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_rename_lab Xvfb openbox xdotool ss
labTestBegin app_rename_lab hname
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
userList() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
labOutputs=(1.out 2.out 3.out "$(data 1)/log" "$(data 2)/log" "$(data 3)/log")
labDisplay
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) C=$(addr 3)
users=(admin bob carol)

# count FILE TEXT: how many lines of FILE hold TEXT.
count() { grep -cF -- "$2" "$1" 2>/dev/null; }

"$labTool" exec "$name" 1 "$seed" admin --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed admin"
"$labTool" exec "$name" 2 "$seed" bob --no-alert-windows --log-level 5 --admin-names admin \
  >/dev/null || fail "seed bob"
"$labTool" exec "$name" 3 "$seed" carol --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed carol"
for k in 1 2 3; do labStart "$k"; done
waitForText "$(userList 1)" 30 bob || fail "admin's list of users does not name bob"
waitForText "$(userList 1)" 30 carol || fail "admin's list of users does not name carol"
waitForText "$(userList 2)" 30 admin || fail "bob's list of users does not name admin"
waitForText "$(userList 3)" 30 bob || fail "carol's list of users does not name bob"
sleep 2
shot started

# From here on carol and admin cannot reach each other: carol hears nothing of the rename.
"$labTool" exec "$name" 3 ip route add blackhole "$A/32" || fail "carol's route to admin"
"$labTool" exec "$name" 1 ip route add blackhole "$C/32" || fail "admin's route to carol"

# Admin: Tools > Administration, "Change name of selected user", bob in the user list, the new
# name, Transmit.
labAdministration "${win[1]}"
# The radio button: 250, 98 (240 x 18) in the 605 by 265 design; the user list: 12, 12, 220 wide,
# down to 12 above the bottom, in name order (admin, bob, carol); the name field: 346, 123
# (220 x 22); Transmit: 510, 233 (85 x 20), kept at its distance to the right and bottom edges.
labClickAt "$admin" 262 107
labClickAt "$admin" 120 $((h - 30))
x type b
labClickAt "$admin" 450 134
x type --delay 50 robert
sleep 0.3
shot rename-typed
labClickAt "$admin" $((w - 53)) $((h - 22))
shot rename-sent
front "$admin"
x key alt+F4

waitForText "$(userList 2)" 30 robert || fail "bob's program was not renamed robert"
adminDone() { grep -qE "Message to bob delivered|Delivery to bob failed" "$(data 1)/log"; }
waitFor 30 adminDone || fail "admin's rename mail to bob never ended"
sleep 1
grep -F "to bob" "$(data 1)/log" | sed 's/^/admin log: /'
grep -qF "sealed by another member" "$(data 1)/log" &&
  fail "admin took robert's answer for another member's"
grep -qF "Delivery to bob failed" "$(data 1)/log" && fail "admin's rename mail to bob failed"
echo "ok: admin renamed bob to robert, and logged its rename mail delivered to bob"

# Carol, which has not heard of the rename, writes to bob.
writeTo 3 b "Lunch at noon, bob?"
shot carol-writes
waitForText "$work/2.out" 10 "transcript: carol: Lunch at noon, bob?" ||
  fail "robert does not show carol's message to bob"
carolDone() { grep -qE "Message to bob delivered|Delivery to bob failed" "$(data 3)/log"; }
waitFor 20 carolDone || fail "carol's message to bob never ended"
grep -F "to bob" "$(data 3)/log" | sed 's/^/carol log: /'
grep -qF "Message to bob delivered" "$(data 3)/log" ||
  fail "carol did not log its message to bob delivered"
# A message counted undelivered comes back to its writer once its delivery period is over.
sleep 20
shot carol-later
grep -qF "sealed by another member" "$(data 3)/log" &&
  fail "carol took robert's answer for another member's"
grep -qF "Delivery to bob failed" "$(data 3)/log" && fail "carol logged its message failed"
grep -qF "Delivery Failed" "$work/3.out" && fail "carol's message came back to carol"
echo "ok: robert shows carol's message to bob, and carol logged it delivered and nothing after"

# Robert started again still answers for bob.
labStop 2
"$labTool" exec "$name" 2 "$identity" name formerNames >"$work/identity.out" 2>&1 ||
  fail "robert's identity: $(cat "$work/identity.out")"
if ! grep -qx 'name=robert' "$work/identity.out" ||
  ! grep -q '^formerNames=bob/[0-9]*$' "$work/identity.out"; then
  fail "robert's identity does not keep the name it left: $(cat "$work/identity.out")"
fi
labStart 2
listens() { "$labTool" exec "$name" 2 ss -Hltn "sport = :3484" | grep -q LISTEN; }
waitFor 20 listens || fail "robert started again does not listen"
sleep 2
writeTo 3 b "Still on for lunch?"
waitForText "$work/2.out" 10 "transcript: carol: Still on for lunch?" ||
  fail "robert started again does not show carol's message to bob"
waitFor 20 eval '[ "$(count "$(data 3)/log" "Message to bob delivered")" = 2 ]' ||
  fail "carol did not log its second message to bob delivered"
grep -qF "sealed by another member" "$(data 3)/log" &&
  fail "carol took the answer of robert started again for another member's"
echo "ok: robert started again keeps the name it left and answers carol's next message to bob"
echo "PASS"
