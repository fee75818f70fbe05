#!/usr/bin/env bash
# A host at a member's address that refuses every message, with whatever text, gets one message
# no more often than the writer's retry spacing allows. Sam (peer 1) is the real program in a
# plain office, on an Xvfb display with openbox, driven by real X input (xdotool). At each
# member's address a test peer pings sam in the member's name every second, so that sam holds
# him on-line there whatever took him off-line, and refuses every message that arrives:
#   - carl (peer 2) with "-  no user of that name here" (two blanks): sam writes him a text;
#   - dave (peer 3) with the exact "- no user of that name here": sam writes him a text;
#   - erin (peer 4) with "-  no user of that name here": sam writes her with 300 KiB attached.
# Each peer counts the messages it refused from the first on, for 15 s (texts) or 30 s (the
# attachment), as "figure" lines. What the spacing allows: the first send and one at each tick
# of the deadlines (every 15 s), so at most 3 in 15 s and 4 in 30 s.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: nearMissRefusalLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_near_miss_refusal_lab
labNeedTools "$test" Xvfb openbox xdotool
labTestBegin "$test" nearmiss
labTestUp 4
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
userList="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users"
labOutputs=(1.out carl.out dave.out erin.out "$(data 1)/log")
labDisplay
export LC_ALL=en_US.UTF-8 TZ=UTC QUILLET_LAB_PLAIN=1
addr() { "$labTool" addr "$name" "$1"; }
S=$(addr 1)
users=(sam)

"$labTool" exec "$name" 1 "$seed" sam --plain --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed sam"
labStart 1

# refused K NAME SECONDS BOUND FIGURE TEXT [FILE]: peer K refuses, as NAME, every message with
# "- TEXT"; sam writes to NAME (with FILE attached); the messages refused in SECONDS from the
# first are printed as the figure FIGURE and must be BOUND at most.
refused() {
  local k=$1 who=$2 seconds=$3 bound=$4 figure=$5 text=$6 file=${7:-} out="$work/$2.out" count bytes
  "$labTool" exec "$name" "$k" "$peer" refuse "$who" "$(addr "$k")" sam "$S" "$seconds" "$text" \
    >"$out" 2>&1 &
  local refuser=$!
  labPids+=($refuser)
  waitForText "$out" 30 "hello sam" || fail "$who never heard from sam"
  waitForText "$userList" 30 "$who" || fail "sam's list of users does not name $who"
  sleep 1
  choose "${win[1]}" "$who"
  if [ -n "$file" ]; then
    # A second launch naming the file hands it to the running program, as opening it does.
    timeout 30 "$labTool" run "$name" 1 --program "$quillet" "$file" >>"$work/second.out" 2>&1 ||
      fail "the launch with $file did not end by itself"
    waitForText "$work/1.out" 10 "attached: $file" || fail "sam did not attach $file"
    compose "${win[1]}"
  fi
  x type --delay 50 "Are you there, $who?"
  x key Return
  waitForText "$work/1.out" 10 "transcript: sam: Are you there, $who?" || fail "sam did not send"
  shot "$who-sent"
  waitFor $((seconds + 20)) eval "! kill -0 $refuser 2>/dev/null" ||
    fail "$who's count did not end"
  wait "$refuser"
  sed "s/^/$who: /" "$out"
  count=$(sed -n 's/^refused \([0-9]*\) in .*/\1/p' "$out")
  bytes=$(sed -n 's/^refused [0-9]* in [0-9]* s, \([0-9]*\) bytes.*/\1/p' "$out")
  messages=$(sed -n 's/^refused .* attached, \([0-9]*\) messages*$/\1/p' "$out")
  [ -n "$count" ] || fail "$who counted nothing"
  [ "$messages" = 1 ] || fail "sam sent $who $messages messages, not one"
  echo "figure $figure $count"
  [ -z "$file" ] || echo "figure ${figure}_bytes $bytes"
  grep -F "to $who" "$(data 1)/log" | head -8 | sed 's/^/sam log: /'
  [ "$count" -le "$bound" ] ||
    fail "sam sent $who one message $count times in $seconds s (at most $bound allowed)"
  echo "ok: $who, refusing with \"- $text\", got the message $count times in $seconds s"
}

refused 2 carl 15 3 near_miss_sends_text " no user of that name here"
refused 3 dave 15 3 exact_sends_text "no user of that name here"
report="$QUILLET_LAB_DIR/$name/p1/report.bin"
head -c 307200 /dev/urandom >"$report"
refused 4 erin 30 4 near_miss_sends_attached " no user of that name here" "$report"
echo "PASS"
