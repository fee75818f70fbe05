#!/usr/bin/env bash
# What a host without the pass phrase records of a member's exchanges and plays back changes
# nothing, now or hours later. Alpha (peer 1, the real program, offscreen, messages to the
# transcript) is enciphered with the default pass phrase, as is the test peer bob (peer 2); eve
# (peer 3) holds no pass phrase and speaks bytes.
#   - bob's alert and bob's bye go to alpha through eve, which passes them on and records them;
#     alpha shows the alert once, then bob pings alpha from bob's own address;
#   - eve plays the alert back: alpha answers "+", shows nothing more and leaves bob's entry at
#     bob's address; eve plays the bye back: bob stays on-line;
#   - alpha quits and starts again with its clock two hours on (faketime): the alert played back
#     once more is answered "+" and not shown.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: replayLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_replay_lab faketime
labTestBegin app_replay_lab replay
labTestUp 3
alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
labOutputs=(a.out a2.out bob.out relay.out replay.out "$alphaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) B=$(addr 2) E=$(addr 3)
text="Say it once"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed alpha"
# startAlpha OUT [WRAPPER...]: alpha offscreen, its output in $work/OUT; sets alphaPid. Returns
# once alpha's start-up has put its own entry on-line: what arrives before may be forgotten.
startAlpha() {
  local out=$1 starts
  shift
  starts=$(grep -c "alpha came on-line" "$alphaLog" 2>/dev/null)
  "$labTool" exec "$name" 1 "$@" "$quillet" >"$work/$out" 2>&1 &
  alphaPid=$!
  labPids+=($alphaPid)
  waitFor 30 sh -c "[ \"\$(grep -c 'alpha came on-line' '$alphaLog' 2>/dev/null)\" -gt ${starts:-0} ]" ||
    fail "alpha did not start"
}
startAlpha a.out

# --- bob's alert and bye, through eve -------------------------------------------------------
mkdir -p "$work/rec" "$work/recBye"
# record FOLDER COMMAND...: eve relays to alpha and records into FOLDER while bob runs COMMAND.
record() {
  local folder=$1 relayPid
  shift
  "$labTool" exec "$name" 3 "$peer" relay "$E" "$A" "$folder" 60 >>"$work/relay.out" 2>&1 &
  relayPid=$!
  labPids+=($relayPid)
  sleep 1
  "$labTool" exec "$name" 2 "$peer" "$@" >>"$work/bob.out" 2>&1 ||
    fail "bob's $1 did not go through eve: $(cat "$work/bob.out")"
  waitFor 10 sh -c "[ -n \"\$(ls '$folder')\" ]" || fail "eve recorded nothing"
  sleep 1
  kill "$relayPid" 2>/dev/null
  wait "$relayPid" 2>/dev/null
}
record "$work/rec" send bob "$B" alpha "$E" "$text" 30
waitForText "$work/a.out" 10 "transcript: bob: $text" || fail "alpha did not show bob's alert"
# Bob's ping, then his alert: the largest of what eve recorded.
alert="$work/rec/$(ls -S "$work/rec" | head -1)"
record "$work/recBye" bye bob "$B" alpha "$E" 30
bye="$work/recBye/$(ls "$work/recBye" | sort -n | head -1)"
waitForText "$alphaLog" 10 "bob went off-line" || fail "bob's own bye did not take bob off-line"

"$labTool" exec "$name" 2 "$peer" ping bob "$B" alpha "$A" 30 >>"$work/bob.out" 2>&1 ||
  fail "alpha does not answer bob: $(cat "$work/bob.out")"
waitForText "$alphaLog" 10 "The address of bob changed from $E to $B" ||
  fail "bob's ping did not bring bob's entry back to bob's address"
echo "ok: bob's alert and bye went through eve, and bob is back at bob's own address"

# --- played back ---------------------------------------------------------------------------
# replay FILE: eve plays FILE back to alpha, which must answer "+".
replay() {
  "$labTool" exec "$name" 3 "$peer" replay "$E" "$A" "$1" 20 >"$work/replay.out" 2>&1 ||
    fail "the play-back got no answer: $(cat "$work/replay.out")"
  grep -qx "answer +" "$work/replay.out" || fail "the play-back: $(cat "$work/replay.out")"
  sleep 3
}
# shown OUT: how often alpha's output OUT shows bob's alert.
shown() { grep -c "^transcript: bob: $text" "$work/$1"; }
logged() { grep -c "$1" "$alphaLog"; }

moves=$(logged "The address of bob changed") offs=$(logged "bob went off-line")
replay "$alert"
[ "$(shown a.out)" = 1 ] || fail "the alert played back was shown again"
[ "$(logged "The address of bob changed")" = "$moves" ] ||
  fail "the alert played back moved bob's entry: $(grep "The address of bob" "$alphaLog" | tail -1)"
echo "ok: the alert played back is answered, not shown again, and moves no entry"
replay "$bye"
[ "$(logged "bob went off-line")" = "$offs" ] || fail "the bye played back took bob off-line"
[ "$(logged "The address of bob changed")" = "$moves" ] || fail "the bye played back moved bob"
echo "ok: the bye played back takes nobody off-line"

# --- two hours later -----------------------------------------------------------------------
kill -TERM "$alphaPid"
waitFor 20 sh -c "! kill -0 $alphaPid 2>/dev/null" || fail "alpha did not quit"
# The sanitizers' check of the preloaded library's place would stop the program.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  startAlpha a2.out faketime --exclude-monotonic -m -f +2h
# Bob's ping, answered, says alpha listens again.
"$labTool" exec "$name" 2 "$peer" ping bob "$B" alpha "$A" 30 >>"$work/bob.out" 2>&1 ||
  fail "alpha does not answer bob after its restart: $(cat "$work/bob.out")"
# Alpha's log is dated by alpha's clock (the hour as the log writes it: 12/16/26<tab>4:).
later() { date -u -d "+2 hours $1" '+%-m/%-d/%y	%-I:'; }
tail -3 "$alphaLog" | grep -qF -e "$(later)" -e "$(later '-1 minute')" ||
  fail "alpha's clock is not two hours on: $(tail -1 "$alphaLog")"
replay "$alert"
[ "$(shown a2.out)" = 0 ] || fail "the alert played back two hours later was shown again"
echo "ok: two hours later, after a restart, too"
echo "PASS"
