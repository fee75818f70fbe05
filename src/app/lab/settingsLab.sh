#!/usr/bin/env bash
# The networking window and the password lock end to end: alpha (peer 1) and beta (peer 2), each
# the real program on one Xvfb display with openbox, driven by real X input (xdotool). Checks, in
# order:
#   - alpha's networking window (Edit > Networking...) takes a new port typed into its port
#     field and OK: the networking settings hold it, alpha listens on it and no longer on 3484;
#     beta's window does the same, and a message that beta then writes in its main window
#     reaches alpha on the new port;
#   - alpha's name-and-password window (Edit > Name and Password...) takes a password typed
#     twice, with "when Quillet is launched": the identity holds its Argon2id string and no file
#     of alpha's holds the password itself;
#   - alpha started again shows the unlock prompt and no main window; a wrong password leaves it
#     locked, and the right one opens the main window.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: settingsLab.sh LAB QUILLET SEED IDENTITY. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 identity=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_settings_lab Xvfb openbox xdotool ss
labTestBegin app_settings_lab hlock
labTestUp 2
storage() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5"; }
labOutputs=(a.out b.out a2.out "$(storage 1)/Data/log" "$(storage 2)/Data/log")
labDisplay

newPort=3590 password="Heron7Blue"

labStartAlphaBeta "$seed" "$quillet"
alphaPid=$(xdotool getwindowpid "$A") || fail "alpha's window names no process"
shot started

# Whether peer $1 listens on TCP port $2, and whether it hears hellos on UDP port $2.
listens() { "$labTool" exec "$name" "$1" ss -Hltn "sport = :$2" | grep -q LISTEN; }
hears() { "$labTool" exec "$name" "$1" ss -Hlun "sport = :$2" | grep -q .; }
listens 1 3484 || fail "alpha does not listen on 3484 to begin with"
hears 1 3484 || fail "alpha does not hear hellos on 3484 to begin with"

# The port, in peer $1's networking window (its main window $2): Edit > Networking..., the port
# field (focused, its text selected) takes the new number, and Return confirms as OK does.
movePort() {
  local net
  front "$2"
  x key alt+e
  sleep 0.5
  shot "edit-menu-$1"
  x key w
  net=$(oneWindow 10 '^Networking$') || fail "Networking... opened no networking window: [$net]"
  front "$net"
  x key ctrl+a
  x type --delay 80 "$newPort"
  sleep 0.3
  shot "networking-port-$1"
  x key Return
  waitFor 5 sh -c "! xdotool search --onlyvisible --name '^Networking$' >/dev/null" ||
    fail "the networking window stayed open after OK"
  waitForText "$(storage "$1")/Data/networking" 5 "$newPort" ||
    fail "peer $1's networking settings lack $newPort"
  waitFor 10 listens "$1" "$newPort" || fail "peer $1 does not listen on $newPort"
  waitFor 10 sh -c "! '$labTool' exec '$name' $1 ss -Hltn 'sport = :3484' | grep -q LISTEN" ||
    fail "peer $1 still listens on 3484"
  # Hellos go to the port too, so the UDP socket moves with it.
  waitFor 10 hears "$1" "$newPort" || fail "peer $1 does not hear hellos on $newPort"
  hears "$1" 3484 && fail "peer $1 still hears hellos on 3484"
}

movePort 1 "$A"
echo "ok: the networking window moved alpha's listener from 3484 to $newPort"
# The port is the office's: peers send to the port they listen on and hear hellos there, so beta
# follows alpha to the new port, and they find each other again there.
movePort 2 "$B"
shot both-moved
echo "ok: the networking window moved beta's listener to $newPort too"

choose "$B" a
x type --delay 50 "Port moved"
x key Return
shot beta-writes
waitForText "$work/a.out" 30 "transcript: beta: Port moved" ||
  fail "beta's message did not reach alpha on its new port"
shot alpha-received
echo "ok: beta's message reached alpha on port $newPort"

# The lock: Edit > Name and Password..., then from the name field Tab reaches the selected
# "Don't use password", Down chooses "Use password", which puts the focus in the first password
# field; Tab to the second; four steps back from there lands on "when Quillet is launched".
front "$A"
x key alt+e
sleep 0.5
x key n
dialog=$(oneWindow 10 '^Edit Name and Password$') || fail "no name and password window: [$dialog]"
front "$dialog"
x key Tab Down
sleep 0.3
x type --delay 80 "$password"
x key Tab
x type --delay 80 "$password"
x key shift+Tab shift+Tab shift+Tab shift+Tab space
sleep 0.3
shot password-typed
x key Return
waitFor 10 sh -c "! xdotool search --onlyvisible --name '^Edit Name and Password$' >/dev/null" ||
  fail "the name and password window stayed open after OK"
shot password-set

kill -TERM "$alphaPid"
waitFor 30 sh -c "! kill -0 $alphaPid 2>/dev/null" || fail "alpha did not quit"
"$labTool" exec "$name" 1 "$identity" password usePassword onLaunch >"$work/identity.out" 2>&1 ||
  fail "alpha's identity: $(cat "$work/identity.out")"
grep -q '^password=[$]argon2id[$]' "$work/identity.out" ||
  fail "the stored password is no Argon2id string: $(cat "$work/identity.out")"
if ! grep -qx 'usePassword=True' "$work/identity.out" ||
  ! grep -qx 'onLaunch=True' "$work/identity.out"; then
  fail "the lock is not on at launch: $(cat "$work/identity.out")"
fi
held=$(grep -rlF -- "$password" "$QUILLET_LAB_DIR/$name/p1" "$work/a.out")
[ -z "$held" ] || fail "the password stands in the clear in: $held"
echo "ok: the name and password window stored the password's Argon2id string and nothing in clear"

# Alpha again: the unlock prompt, titled like the main window but far smaller, and nothing else.
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a2.out" 2>&1 &
alphaPid=$!
labPids+=("$alphaPid")
prompt=$(newMainWindow "$B") || fail "alpha started again shows no window"
width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
(($(width "$prompt") < 450)) || fail "alpha started again without asking for its password"
sleep 2
[ "$(xdotool search --onlyvisible --name '^Quillet$' | grep -cvx "$B")" = 1 ] ||
  fail "alpha shows more than its unlock prompt"
shot unlock-prompt
echo "ok: alpha started again shows its unlock prompt and no main window"

front "$prompt"
x type --delay 80 "Heron7Blu"
x key Return
sleep 0.5
shot wrong-password
# Locked still, and the field empty: after the wait that a wrong password earns, the right one
# typed alone opens alpha.
sleep 2
kill -0 "$alphaPid" 2>/dev/null || fail "a wrong password ended alpha"
[ "$(xdotool search --onlyvisible --name '^Quillet$' | grep -cvx "$B")" = 1 ] ||
  fail "a wrong password opened alpha"
echo "ok: a wrong password keeps alpha locked"

front "$prompt"
x type --delay 80 "$password"
x key Return
main=$(newMainWindow "$B $prompt") || fail "the right password did not open alpha's main window"
(($(width "$main") >= 450)) || fail "alpha's window after the password is not its main window"
waitFor 5 sh -c "! xdotool search --onlyvisible --name '^Quillet$' | grep -qx '$prompt'" ||
  fail "the unlock prompt stayed open"
shot unlocked
echo "ok: the right password opens alpha's main window"
echo "PASS"
