#!/usr/bin/env bash
# Renaming and deleting users end to end: alpha (peer 1), beta (peer 2) and delta (peer 3), each
# the real program on one Xvfb display with openbox, driven by real X input (xdotool). Beta and
# delta list alpha in "adminNames"; alpha lists nobody. Alpha and delta start with a group
# "Team" that holds beta. Checks, in order:
#   - alpha renames beta to "bravo" in Tools > Administration: every program's list of users
#     names bravo and no longer beta, alpha's and delta's groups hold bravo in beta's place, and
#     the program that was beta now writes as bravo (alpha's transcript shows it);
#   - delta renames bravo to "charlie" in its administration window: delta is not among bravo's
#     administrators, so bravo keeps its name (its list and alpha's still say bravo, and it still
#     writes as bravo) and bravo's log records the refusal;
#   - bravo quits (Ctrl+Q); alpha deletes it in Edit > Users (its row, Delete, OK): bravo leaves
#     alpha's list of users; bravo started again from the same storage folder comes back.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: usersLab.sh LAB QUILLET SEED USERSSEED. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 usersSeed=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools users_lab Xvfb openbox xdotool
labTestBegin users_lab hrename
labTestUp 3
storage() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5"; }
usersFile() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
groupsFile() { echo "$(storage "$1")/Data/groups"; }
logFile() { echo "$(storage "$1")/Data/log"; }
labOutputs=(a.out b.out d.out "$(logFile 1)" "$(logFile 2)" "$(logFile 3)")
labDisplay

# The seeds: appLabSeed makes each identity (labStartAlphaBeta makes alpha's and beta's again,
# which changes nothing), then who may administer each and the groups.
"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-alert-windows >/dev/null || fail "seed beta"
"$labTool" exec "$name" 3 "$seed" delta --no-alert-windows >/dev/null || fail "seed delta"
"$labTool" exec "$name" 1 "$usersSeed" --group Team "delta;beta" >/dev/null ||
  fail "seed alpha's groups"
"$labTool" exec "$name" 2 "$usersSeed" --admins alpha >/dev/null ||
  fail "seed beta's administrators"
"$labTool" exec "$name" 3 "$usersSeed" --admins "alpha" --group Team "beta;alpha" \
  --group Night "alpha" >/dev/null || fail "seed delta's administrators and groups"

# listed K NAME: peer K's list of users names NAME (its keys are lines of their own).
listed() { tr -d '\r' <"$(usersFile "$1")" 2>/dev/null | grep -qixF -- "$2"; }
notListed() { ! listed "$@"; }
# inGroup K GROUP MEMBERS: peer K's groups file holds GROUP with exactly MEMBERS.
inGroup() { tr -d '\r' <"$(groupsFile "$1")" | grep -A1 -xF -- "$2" | grep -qxF -- "s$3"; }
# off K NAME: peer K's list of users marks NAME as not available: in the line of its record
# ("oXJdest." and the name, then tab-separated fields) the 13th field is "0".
off() {
  tr -d '\r' <"$(usersFile "$1")" | awk -F'\t' -v n="oXJdest.$2" \
    'tolower($1) == tolower(n) && $13 == "0" { f = 1 } END { exit !f }'
}
# ended PID: the process PID has ended (gone, or a zombie not yet waited for).
ended() {
  local s
  s=$(ps -o stat= -p "$1")
  [[ -z "$s" || "$s" == Z* ]]
}
size() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }
# closeWindow WINDOW: closes WINDOW by its window manager's close key, as its close box does.
closeWindow() {
  front "$1"
  x key alt+F4
  waitFor 5 bash -c "! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx '$1'" ||
    fail "window $1 did not close"
}

labStartAlphaBeta "$seed" "$quillet"
betaPid=${labPids[-1]}
"$labTool" run "$name" 3 --display "$DISPLAY" --program "$quillet" >"$work/d.out" 2>&1 &
labPids+=($!)
D=$(newMainWindow "$A $B") || fail "delta's main window did not show"
for k in 1 2 3; do
  for who in alpha beta delta; do
    waitFor 30 listed $k $who || fail "peer $k's list of users does not name $who"
  done
done
shot started

# adminRename MAIN PREFIX NEWNAME: in the program of main window MAIN, Tools > Administration
# (its first item that is enabled in the main window), rename mode, the user whose name starts
# with PREFIX and NEWNAME; Transmit. Places are the window's design: "Change name of selected
# user" at 250, 98; the list at 12, 12 (its rows at the top); the new name at 346, 123; Transmit
# 10 from the right and 12 from the bottom edge. Leaves the window open in $admin.
adminRename() {
  local known w h
  known=$(xdotool search --onlyvisible --name '^Administrative Functions$' 2>/dev/null | xargs)
  # A menu slow to open under load misses the Return: the next try closes whatever is open.
  for _ in 1 2 3; do
    front "$1"
    x key alt+t
    sleep 1
    x key Return
    admin=$(newWindow 10 '^Administrative Functions$' "$known") && break
    x key Escape
  done
  [ -n "$admin" ] || fail "Tools > Administration opened no administration window"
  front "$admin"
  x mousemove --window "$admin" 258 107 click 1
  sleep 0.3
  x mousemove --window "$admin" 100 200 click 1
  x type --delay 80 "$2"
  x mousemove --window "$admin" 400 134 click 1
  x type --delay 50 "$3"
  sleep 0.3
  shot "rename-$3"
  read -r w h <<<"$(size "$admin")"
  x mousemove --window "$admin" $((w - 50)) $((h - 22)) click 1
  sleep 0.5
}

# 1. Alpha renames beta.
adminRename "$A" b bravo
shot renamed
for k in 1 2 3; do
  waitFor 20 listed $k bravo || fail "peer $k's list of users does not name bravo"
  waitFor 5 notListed $k beta || fail "peer $k's list of users still names beta"
done
inGroup 1 Team "delta;bravo" || fail "alpha's group Team: $(cat "$(groupsFile 1)")"
inGroup 3 Team "bravo;alpha" && inGroup 3 Night alpha ||
  fail "delta's groups: $(cat "$(groupsFile 3)")"
closeWindow "$admin"
choose "$B" a
x type --delay 50 "hello from bravo"
x key Return
waitForText "$work/a.out" 20 "transcript: bravo: hello from bravo" ||
  fail "what beta wrote after the rename is not bravo's in alpha's transcript"
shot bravo-writes
echo "ok: alpha renamed beta to bravo in every list of users and group, and beta writes as bravo"

# 2. Delta is not among bravo's administrators.
adminRename "$D" b charlie
# Alpha lists no administrators: it refuses too.
for k in 2 1; do
  waitForText "$(logFile $k)" 20 "refused the rename of bravo to charlie from delta" ||
    fail "peer $k's log does not record the refusal"
done
closeWindow "$admin"
for k in 1 2; do
  listed $k bravo && notListed $k charlie || fail "peer $k's list of users took delta's rename"
done
choose "$B" a
x type --delay 50 "still bravo"
x key Return
waitForText "$work/a.out" 20 "transcript: bravo: still bravo" ||
  fail "bravo no longer writes as bravo"
shot refused
echo "ok: bravo refused delta's rename, logged it and kept its name"

# 3. Bravo quits; alpha deletes it; bravo comes back.
front "$B"
x key ctrl+q
if confirm=$(oneWindow 10 '^Confirm Quit$'); then
  shot confirm-quit
  front "$confirm"
  x key Return  # Quit, the default button
fi
waitFor 30 ended "$betaPid" || fail "bravo did not quit"
waitFor 20 off 1 bravo || fail "alpha does not see bravo off"
front "$A"
x key ctrl+u
users=$(oneWindow 10 '^Users$') || fail "Ctrl+U opened no users window"
front "$users"
# Below the rows, then the row of bravo by its first letter; Delete: 20 from the left and 24
# above the bottom edge (its middle).
read -r w h <<<"$(size "$users")"
x mousemove --window "$users" 100 $((h - 100)) click 1
x type --delay 80 b
sleep 0.3
shot users-bravo
x mousemove --window "$users" 50 $((h - 24)) click 1
sleep 0.3
shot users-deleted
x key Return  # OK, the default button
waitFor 10 notListed 1 bravo || fail "bravo is still in alpha's list of users"
oneWindow 1 '^Users$' >/dev/null && fail "the users window stayed open after OK"
shot deleted
echo "ok: alpha deleted bravo, who was off, from its list of users"

"$labTool" run "$name" 2 --display "$DISPLAY" --program "$quillet" >"$work/b2.out" 2>&1 &
labPids+=($!)
labOutputs+=(b2.out)
newMainWindow "$A $D" >/dev/null || fail "bravo's main window did not show again"
waitFor 30 listed 1 bravo || fail "bravo's restart did not bring it back into alpha's list of users"
notListed 1 beta && listed 2 bravo || fail "bravo restarted under another name"
shot back
echo "ok: bravo's restart brought it back into alpha's list of users"
echo "PASS"
