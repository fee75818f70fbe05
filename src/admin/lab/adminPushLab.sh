#!/usr/bin/env bash
# An administrator's push of the groups, end to end: alpha (peer 1), beta (peer 2) and delta
# (peer 3), each the real program on one Xvfb display with openbox, driven by real X input
# (xdotool). Beta and delta start with a group of their own ("Lunch"). Checks, in order:
#   - beta names alpha as its administrator in its networking window (Edit > Networking...);
#   - alpha makes the group "Sales" of every user in its groups editor (Ctrl+J, New, Ctrl+A);
#   - alpha's administration window (Tools > Administration) sends the groups, added to, to beta
#     and delta: beta holds "Sales" beside its own "Lunch", but not alpha's group whose name
#     holds a directional control (it would reorder the groups window's title line), whose
#     refusal it logs; delta, which names no administrator, keeps its groups file byte for byte
#     and logs the refusal with alpha's name;
#   - with delta stopped and encryption off on alpha and beta (no peer left that enciphers, so
#     their exchanges stay plain), alpha pushes its groups, now with "Night", to beta again:
#     beta refuses the push that did not arrive enciphered, keeps its groups file and logs it.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: adminPushLab.sh LAB QUILLET SEED. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools admin_push_lab Xvfb openbox xdotool
labTestBegin admin_push_lab hpush
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
labOutputs=(1.out 2.out 3.out "$(data 1)/log" "$(data 2)/log" "$(data 3)/log")
labDisplay

users=(alpha beta delta)
refusal="refused an administrator's settings from alpha"

# value FILE KEY: the typed value line that follows KEY in the settings file FILE, without CR.
value() { sed -n "/^$2\r\$/{n;s/\r\$//;p;q}" "$1" 2>/dev/null; }

# closed SECONDS REGEX: waits until no visible window's title matches REGEX.
closed() { waitFor "$1" eval "! xdotool search --onlyvisible --name '$2' >/dev/null 2>&1"; }

# pushGroups KEYS...: in alpha's administration window chooses the groups and, in its user list,
# the users that the key presses KEYS choose (the list is in name order: alpha, beta, delta), then
# presses Transmit.
pushGroups() {
  local admin
  labAdministration "${win[1]}"
  # The choice pop-up: 270, 40 (170 x 22) in the 605 by 265 design; its list finds "Groups" by
  # its first letter.
  labClickAt "$admin" 355 51
  x type G
  x key Return
  sleep 0.3
  # An empty place in the user list (12, 12, 220 wide, down to 12 above the bottom) focuses it.
  labClickAt "$admin" 120 $((h - 30))
  x key "$@"
  sleep 0.3
  shot "push-chosen"
  # Transmit: 510, 233 (85 x 20), kept at its distance to the right and bottom edges.
  labClickAt "$admin" $((w - 53)) $((h - 22))
  shot "push-sent"
  # Closed as a person closes it (openbox's Alt+F4); the mail is on its way by then.
  front "$admin"
  x key alt+F4
  closed 5 '^Administrative Functions$' || fail "the administration window stayed open"
}

# refuses K SUM TEXT: waits (60 s at most) until peer K has either logged its refusal of alpha's
# push or changed its groups file, whose checksum was SUM and text (cat -A) TEXT; fails unless
# it refused and kept the file byte for byte.
refuses() {
  local who=${users[$1 - 1]} sum=$2 file log
  file="$(data "$1")/groups" log="$(data "$1")/log"
  waitFor 60 eval 'grep -qF "$refusal" "$log" || [ "$(md5sum <"$file")" != "$sum" ]'
  [ "$(md5sum <"$file")" = "$sum" ] || fail "$who took the push: its groups were $3, are $(cat -A "$file")"
  grep -qF "$refusal" "$log" || fail "$who logged no refusal of alpha's push"
}

for k in 1 2 3; do
  "$labTool" exec "$name" "$k" "$seed" "${users[$k - 1]}" --no-alert-windows >/dev/null ||
    fail "seed ${users[$k - 1]}"
done
for k in 2 3; do
  printf 'Lunch\r\nsbeta;delta\r\n' >"$(data "$k")/groups" && chmod 600 "$(data "$k")/groups"
done
# Alpha's own group whose name holds U+2067, a directional isolate.
printf 'Shift\xe2\x81\xa7B\r\nsbeta\r\n' >"$(data 1)/groups" && chmod 600 "$(data 1)/groups"
for k in 1 2 3; do labStart "$k"; done
for who in beta delta; do
  waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 30 "$who" ||
    fail "alpha's list of users does not name $who"
done
sleep 1
shot started

# Beta: Edit > Networking... (its mnemonic "w"), the administrators' field, Return for OK.
front "${win[2]}"
x key alt+e
sleep 0.5
x key w
net=$(oneWindow 10 '^Networking$') || fail "no networking window on beta: [$net]"
front "$net"
labWindowSize "$net"
# The field: 20, 232 (292 x 22) in the 332 by 298 design, across the window.
labClickAt "$net" $((w / 2)) $((h - 56))
x type --delay 50 alpha
shot networking
x key Return
closed 5 '^Networking$' || fail "Return left beta's networking window open"
waitFor 5 eval '[ "$(value "$(data 2)/networking" adminNames)" = salpha ]' ||
  fail "beta's administrators: \"$(value "$(data 2)/networking" adminNames)\""
echo "ok: beta names alpha as its administrator in its networking window"

# Alpha: Edit > Groups... (Ctrl+J), New, the name, Return; Select All checks every user; OK.
front "${win[1]}"
x key ctrl+j
groups=$(oneWindow 10 '^Groups$') || fail "no groups editor on alpha: [$groups]"
front "$groups"
labWindowSize "$groups"
# New: 20, 14 (69 x 20) in the 400 by 293 design.
labClickAt "$groups" 54 24
oneWindow 10 '^Group Name$' >/dev/null || fail "New opened no group name dialog"
x type --delay 50 Sales
x key Return
closed 5 '^Group Name$' || fail "Return left the group name dialog open"
front "$groups"
x key ctrl+a
sleep 0.3
shot groups-editor
# OK: 311, 253 (69 x 20), kept at its distance to the right and bottom edges.
labClickAt "$groups" $((w - 55)) $((h - 30))
closed 5 '^Groups$' || fail "OK left alpha's groups editor open"
[ "$(value "$(data 1)/groups" Sales)" = "salpha;beta;delta" ] ||
  fail "alpha's group: $(cat -A "$(data 1)/groups")"
echo "ok: alpha's groups editor made \"Sales\" of alpha, beta and delta"

deltaGroups=$(cat -A "$(data 3)/groups")
deltaSum=$(md5sum <"$(data 3)/groups")
pushGroups b ctrl+Down ctrl+space
waitFor 30 eval '[ "$(value "$(data 2)/groups" Sales)" = "salpha;beta;delta" ]' ||
  fail "beta's groups after the push: $(cat -A "$(data 2)/groups")"
[ "$(value "$(data 2)/groups" Lunch)" = "sbeta;delta" ] ||
  fail "the push added to beta's groups but lost its own: $(cat -A "$(data 2)/groups")"
grep -qF "$refusal" "$(data 2)/log" && fail "beta refused its administrator's push"
echo "ok: alpha's push added \"Sales\" to beta's groups"
grep -qF "Shift" "$(data 1)/groups" || fail "alpha's groups lost its own: $(cat -A "$(data 1)/groups")"
grep -qF "Shift" "$(data 2)/groups" &&
  fail "beta took a group whose name breaks the name rule: $(cat -A "$(data 2)/groups")"
grep -qF 'refused the pushed item "Shift' "$(data 2)/log" ||
  fail "beta logged no refusal of the group whose name breaks the name rule"
echo "ok: beta refused and logged the pushed group whose name holds a directional control"
refuses 3 "$deltaSum" "$deltaGroups"
echo "ok: delta refused alpha's push, logged it and kept its groups file"

# A plain exchange: a program whose encryption is off still takes up the cipher of a peer that
# speaks to it enciphered, so delta goes first.
labStop 3
labStop 1
labStop 2
for k in 1 2; do
  sed -i '/^useEncryption\r$/{n;s/^bt\r$/bf\r/}' "$(data "$k")/networking"
  [ "$(value "$(data "$k")/networking" useEncryption)" = bf ] ||
    fail "encryption is still on for ${users[$k - 1]}"
done
printf 'Night\r\nsbeta\r\n' >>"$(data 1)/groups"
betaGroups=$(cat -A "$(data 2)/groups")
betaSum=$(md5sum <"$(data 2)/groups")
labStart 1
labStart 2
shot plain-started
pushGroups b
refuses 2 "$betaSum" "$betaGroups"
echo "ok: beta refused the push that came in the clear, logged it and kept its groups file"
echo "PASS"
