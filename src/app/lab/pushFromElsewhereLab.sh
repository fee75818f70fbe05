#!/usr/bin/env bash
# A name list pushed unasked is taken only from the address where its server answered our ping,
# never on the word of the name it carries. Sam (peer 1, the real program, offscreen, "server"
# on) and bob (peer 2, the real program, offscreen, a client) meet: bob proves sam and asks it for
# its list. Walt (peer 3, a test peer with the pass phrase, a member and no server, at his own
# address) sends bob merging name lists that answer no request:
#   - in his own name, naming ghost1: refused ("... from walt");
#   - in sam's name, naming ghost2: refused with a line naming sam and walt's address.
# Walt also hands sam a push in sam's own name, naming ghost4, for sam to pass on to bob ("to"
# bob, "forward" sam:bob): sam refuses it as a claim to be sam and passes nothing on.
# Bob logs no ghost on-line and his list of users ("Quillet 5 users") names none. Sam's
# own pushes still land: nora (peer 4, a test peer) makes herself known to sam alone, and bob's
# list names her without bob asking sam again. Then sam quits, its host takes another address and
# sam starts there; bob follows it there and asks it for its list; nell (peer 5) makes herself
# known to sam alone and bob's list names her, again by sam's push. Last, walt takes sam's old
# address and pushes in sam's name from there, naming ghost3: refused, naming that address.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: pushFromElsewhereLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_push_from_elsewhere_lab pushelse
labTestUp 5
samLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
bobLog="$QUILLET_LAB_DIR/${name}/p2/data/Quillet 5/Data/log"
bobUsers="$QUILLET_LAB_DIR/${name}/p2/data/Quillet 5 users"
labOutputs=(s.out b.out walt.out nora.out nell.out "$samLog" "$bobLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) B=$(addr 2) W=$(addr 3) N=$(addr 4) L=$(addr 5)
A2=${subnet%.0/24}.200
"$labTool" exec "$name" 1 "$seed" sam --server --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed sam"
"$labTool" exec "$name" 2 "$seed" bob --no-alert-windows --log-level 5 >/dev/null || fail "seed bob"

startSam() {
  "$labTool" run "$name" 1 --program "$quillet" >>"$work/s.out" 2>&1 &
  samPid=$!
  labPids+=("$samPid")
}
count() {
  local n
  n=$(grep -cF -- "$1" "$bobLog" 2>/dev/null)
  echo "${n:-0}"
}
# Bob's requests for sam's list are all he writes to sam here.
asked() { (($(count "Message to sam delivered") > $1)); }
listed() { grep -qF "$1" "$bobUsers" 2>/dev/null; }
unasked="refused settings that answer no request of ours"

# pushAs ORIG USER FROM REFUSAL: walt, at FROM, pushes bob a list naming USER in ORIG's name; bob
# must log REFUSAL, and neither log USER on-line nor list him.
handled() { grep -qF -- "$2" "$bobLog" || grep -qF "$1 came on-line" "$bobLog"; }
pushAs() {
  "$labTool" exec "$name" 3 "$peer" push walt "$3" bob "$B" "$1" "$2" 30 >"$work/walt.out" 2>&1 ||
    fail "bob did not take walt's push in $1's name from $3"
  waitFor 15 handled "$2" "$4"
  cp "$bobLog" "$work/bob.log"
  grep -qF "$2 came on-line" "$bobLog" && fail "bob took $2 from walt's push in $1's name from $3"
  listed "$2" && fail "bob's list of users names $2 from walt's push in $1's name from $3"
  grep -qF -- "$4" "$bobLog" || fail "bob did not log \"$4\""
  echo "ok: walt's push in $1's name from $3 is refused: $4"
}

# quiet: bob has written nothing to sam for the last 5 s. Bob may ask sam for its list more than
# once as he starts or follows it (each time he hears of it anew); this waits those asks out.
quiet() {
  local seen i
  seen=$(count "Message to sam")
  for ((i = 0; i < 50; i++)); do
    sleep 0.1
    [ "$(count "Message to sam")" = "$seen" ] || return 1
  done
}
settled() {
  local end=$((SECONDS + 60))
  while ((SECONDS < end)); do quiet && return 0; done
  return 1
}

# pushedBy WHO ADDRESS K: WHO, a test peer on peer K at ADDRESS, makes herself known to sam alone;
# bob's list must name her within 120 s, and bob, quiet before she starts, must not ask sam for
# its list meanwhile.
pushedBy() {
  local before
  settled || fail "bob still writes to sam after 60 s"
  before=$(count "Message to sam")
  listed "$1" && fail "bob knows $1 before she started"
  "$labTool" exec "$name" "$3" "$peer" listen "$1" "$2" sam "$samAt" 200 "nothing comes" \
    >"$work/$1.out" 2>&1 &
  herPid=$!
  labPids+=("$herPid")
  waitForText "$work/$1.out" 15 "hello sam" || fail "$1 never met sam"
  waitFor 120 listed "$1" || fail "bob's list of users does not name $1 within 120 s"
  grep -qF "$1 came on-line" "$bobLog" || fail "bob does not log $1 on-line"
  [ "$(count "Message to sam")" = "$before" ] ||
    fail "bob asked sam for its list after $1 started"
  cp "$bobLog" "$work/bob.log"
  kill "$herPid" 2>/dev/null
  echo "ok: sam's push at $samAt brings $1 to bob's list unasked"
}

samAt=$A
startSam
sleep 3
"$labTool" run "$name" 2 --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
waitFor 30 asked 0 || fail "bob never took sam as a server"
echo "ok: bob proved sam at $A and asked it for its list"

pushAs walt ghost1 "$W" "$unasked from walt"
pushAs sam ghost2 "$W" "$unasked naming sam, from $W"
QUILLET_LAB_HAND_ON=bob "$labTool" exec "$name" 3 "$peer" push walt "$W" sam "$A" sam ghost4 30 \
  >"$work/walt.out" 2>&1 || fail "sam did not take walt's push in its name to pass on"
waitForText "$samLog" 15 "refused a message in our own name from walt at $W for bob" ||
  fail "sam did not refuse walt's push in its own name"
grep -qF "for forwarding to bob" "$samLog" && fail "sam passed walt's push in its name on to bob"
echo "ok: walt's push in sam's name handed to sam for bob is refused and not passed on"
pushedBy nora "$N" 4
# By now sam's own push has reached bob: what walt handed sam would have come before it.
grep -qF "ghost4 came on-line" "$bobLog" && fail "bob took ghost4 from walt's push through sam"
listed ghost4 && fail "bob's list of users names ghost4 from walt's push through sam"
echo "ok: bob's list does not name ghost4"

# Sam moves: the old address goes before the new one comes, so the new one is the source of
# everything sam sends.
kill -TERM "$samPid"
waitFor 10 sh -c "! kill -0 $samPid 2>/dev/null" || fail "sam still runs 10 s after SIGTERM"
"$labTool" exec "$name" 1 ip addr del "$A/24" dev lab0 || fail "address $A"
"$labTool" exec "$name" 1 ip addr add "$A2/24" dev lab0 || fail "address $A2"
"$labTool" exec "$name" 1 ip route replace default dev lab0 2>/dev/null
before=$(count "Message to sam delivered")
samAt=$A2
startSam
waitForText "$bobLog" 60 "The address of sam changed from $A to $A2" ||
  fail "bob did not follow sam to $A2"
waitFor 30 asked "$before" || fail "bob did not ask sam at $A2 for its list"
echo "ok: bob follows sam to $A2 and asks it for its list"
pushedBy nell "$L" 5

# Walt takes the address sam left and pushes in sam's name from there.
"$labTool" exec "$name" 3 ip addr del "$W/24" dev lab0 || fail "address $W"
"$labTool" exec "$name" 3 ip addr add "$A/24" dev lab0 || fail "address $A for walt"
"$labTool" exec "$name" 3 ip route replace default dev lab0 2>/dev/null
pushAs sam ghost3 "$A" "$unasked naming sam, from $A"
grep -F "$unasked naming sam" "$bobLog" | grep -vF -e "from $W" -e "from $A" &&
  fail "bob refused a push of sam's from elsewhere"
echo "PASS"
