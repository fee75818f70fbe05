#!/usr/bin/env bash
# A machine set up again under another name at the same address takes none of the mail meant for
# the user it had, and a name left lately stops being taken once a new member holds it. Run as
# OFFICE "plain" (every copy and the test peer without a pass phrase) or "enciphered" (the default
# pass phrase). Sam (peer 1) and bob (peer 2) are the real program on one Xvfb display with
# openbox, driven by real X input (xdotool); anna (peer 3) is the real program too, and mona
# (peer 4) a test peer. Checks, in order:
#   - sam and bob meet; bob's program is killed without a good-bye and peer 2 is set up again as
#     robert (new storage), which starts; sam, which still holds bob at that address, writes to
#     bob in its main window: robert shows nothing of it and logs the refusal, sam logs the
#     delivery to bob failed with robert's "no user of that name here", never delivered, and
#     shows the message returned ("Delivery Failed") within 30 s of the send, and takes bob
#     off-line;
#   - peer 2 set up again as eve, who left the name anna just now: mona writes to anna at eve's
#     address, and eve takes it and shows it (no other member holds anna);
#   - a new member anna starts and eve's list of users names her: mona writes to anna at eve's
#     address again, and eve refuses it ("no user of that name here") and shows nothing.
# Prints the figure seen: the time from sam's send to the returned mail.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: reinstalledLab.sh OFFICE LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
office=$1 labTool=$2 quillet=$3 seed=$4 peer=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_reinstalled_${office}_lab
labNeedTools "$test" Xvfb openbox xdotool
case "$office" in
  plain)
    seedOffice=(--plain)
    export QUILLET_LAB_PLAIN=1
    ;;
  enciphered) seedOffice=() ;;
  *)
    echo "usage: reinstalledLab.sh plain|enciphered LAB QUILLET SEED PEER" >&2
    exit 2
    ;;
esac
labTestBegin "$test" "reinst${office:0:1}"
labTestUp 4
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
userList() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
labOutputs=(1.out 2.out 3.out mona.out "$(data 1)/log" "$(data 2)/log" "$(data 3)/log")
labDisplay
export LC_ALL=en_US.UTF-8 TZ=UTC
# Mona holds anna at eve's address, as a copy that has not heard of eve's new name does.
export QUILLET_LAB_ADDRESS_AS=1

addr() { "$labTool" addr "$name" "$1"; }
X=$(addr 2) M=$(addr 4)
users=(sam bob anna)

# seedUser K NAME [OPTION...]: peer K's storage made new for user NAME of this office.
seedUser() {
  local k=$1 dir="$QUILLET_LAB_DIR/$name/p$1"
  shift
  rm -rf -- "$dir/data" "$dir/config" "$dir/cache"
  mkdir -p "$dir/data" "$dir/config" "$dir/cache"
  "$labTool" exec "$name" "$k" "$seed" "$@" "${seedOffice[@]}" --no-alert-windows --log-level 5 \
    >/dev/null || fail "seed $1"
}

# reinstall NAME [OPTION...]: peer 2's program killed as a machine set up again is, without a
# good-bye, and started again as NAME from new storage.
reinstall() {
  kill -KILL "${pid[2]}"
  wait "${pid[2]}" 2>/dev/null
  win[2]=""
  users[1]=$1
  seedUser 2 "$@"
  labStart 2
}

# monaWrites TEXT: mona sends TEXT to anna at eve's address; her lines in $work/mona.out.
monaWrites() {
  "$labTool" exec "$name" 4 "$peer" send mona "$M" anna "$X" "$1" 20 >"$work/mona.out" 2>&1
  sed 's/^/mona: /' "$work/mona.out"
}

seedUser 1 sam
seedUser 2 bob
labStart 1
labStart 2
waitForText "$(userList 1)" 30 bob || fail "sam's list of users does not name bob"
waitForText "$(userList 2)" 30 sam || fail "bob's list of users does not name sam"
sleep 2
shot met

reinstall robert
waitForText "$(userList 1)" 30 robert || fail "sam's list of users does not name robert"
sleep 2
text="Are the minutes ready, bob?"
writeTo 1 bob "$text"
sent=$(date +%s%N)
shot sam-writes
waitForText "$(data 1)/log" 20 "Delivery to bob failed" || fail "sam's send to bob never failed"
grep -F "to bob" "$(data 1)/log" | sed 's/^/sam log: /'
grep -qF "Delivery to bob failed (recipient did not accept the message and gave the error message: no user of that name here)" \
  "$(data 1)/log" || fail "sam's send to bob did not fail with robert's refusal"
grep -qF "refused a message for bob from sam: no user of that name here" "$(data 2)/log" ||
  fail "robert logged no refusal of sam's message to bob"
grep -F "refused a message" "$(data 2)/log" | sed 's/^/robert log: /'
waitForText "$work/1.out" 30 "Delivery Failed" || fail "sam's message to bob did not come back"
took=$((($(date +%s%N) - sent) / 1000000))
echo "figure reinstalled_${office}_returned_ms $took"
grep -F "Delivery Failed" "$work/1.out" | sed 's/^/sam shows: /'
shot returned
grep -qF "$text" "$work/2.out" && fail "robert shows sam's message to bob"
grep -qF "Message to bob delivered" "$(data 1)/log" && fail "sam logged its message to bob delivered"
grep -qF "bob went off-line" "$(data 1)/log" || fail "sam did not take bob off-line"
echo "ok: robert refuses sam's message to bob, which comes back to sam after $took ms"

# The name anna, left just now by eve, is taken while no other member holds it.
reinstall eve --former-name anna
grep -qF anna "$(userList 2)" 2>/dev/null && fail "eve's list of users names anna before she starts"
monaWrites "Is anna in today?"
grep -qx delivered "$work/mona.out" || fail "eve did not take mona's message to anna"
waitForText "$work/2.out" 10 "transcript: mona: Is anna in today?" ||
  fail "eve does not show mona's message to anna"
echo "ok: eve takes mona's message to anna, the name she left, and shows it"

seedUser 3 anna
labStart 3
waitForText "$(userList 2)" 30 anna || fail "eve's list of users does not name the new anna"
sleep 2
monaWrites "Welcome aboard, anna"
grep -qF "not delivered: recipient did not accept the message and gave the error message: no user of that name here" \
  "$work/mona.out" || fail "eve did not refuse mona's message to anna"
grep -qF "refused a message for anna from mona: no user of that name here" "$(data 2)/log" ||
  fail "eve logged no refusal of mona's message to anna"
sleep 2
grep -qF "Welcome aboard, anna" "$work/2.out" && fail "eve shows mona's message to the new anna"
echo "ok: once the new anna is a member, eve refuses mona's message to anna and shows nothing"
echo "PASS"
