#!/usr/bin/env bash
# Mail between three peers of a private lab network, one of them a server: Ann and Bee each
# write 300 messages to the other while Srv serves; Bee is killed part-way and started again over
# its stores. Every message must arrive exactly once or come back to its writer: none lost, none
# twice. Needs root (network namespaces); skipped otherwise. Every wait is bounded and the lab is
# always torn down.
set -uo pipefail

labTool=$1
peer=$2

source "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin messagingLab mail
port=$((20000 + $$ % 20000))
count=300
labTestUp 3
annAddr=$("$labTool" addr "$name" 1)
beeAddr=$("$labTool" addr "$name" 2)
srvAddr=$("$labTool" addr "$name" 3)
declare -A lab=([Ann]=1 [Bee]=2 [Srv]=3)
declare -A addr=([Ann]=$annAddr [Bee]=$beeAddr [Srv]=$srvAddr)
declare -A peers=([Ann]="Bee=$beeAddr,Srv=$srvAddr" [Bee]="Ann=$annAddr,Srv=$srvAddr"
  [Srv]="Ann=$annAddr,Bee=$beeAddr")
declare -A role=([Ann]=client [Bee]=client [Srv]=server)
declare -A to=([Ann]=Bee [Bee]=Ann [Srv]=-)

# start NAME: runs the peer in its namespace, its stores in $work/NAME.
start() {
  local who=$1
  mkdir -p "$work/$who"
  timeout 200 "$labTool" exec "$name" "${lab[$who]}" "$peer" "$who" "${addr[$who]}" "$port" \
    "$work/$who" "${role[$who]}" "${peers[$who]}" "${to[$who]}" "$count" 180 \
    >>"$work/$who.out" 2>&1 &
  labPids+=($!)
}

# field NAME KEY: the number KEY in NAME's status line, 0 while there is none.
field() {
  local v
  v=$(sed -n "s/.*\b$2=\([0-9]*\).*/\1/p" "$work/$1/status" 2>/dev/null)
  echo "${v:-0}"
}

beeHalfway() { (($(field Bee got) >= count / 3)); }
allDone() {
  local who
  (($(field Srv pending) == 0)) || return 1
  for who in Ann Bee; do
    (($(field "$who" queued) == count && $(field "$who" pending) == 0)) || return 1
    (($(field "$who" got) + $(field "${to[$who]}" ret) >= count)) || return 1
  done
}

start Srv
start Ann
start Bee
failures=0
if ! waitFor 90 beeHalfway; then
  echo "FAIL: Bee did not get a third of Ann's messages in time"
  failures=$((failures + 1))
fi
# The hard way, mid-exchange: no chance to finish a write or a reply.
kill -KILL "$(cat "$work/Bee/pid")" 2>/dev/null
sleep 2
echo "Bee stopped at: $(cat "$work/Bee/status")"
start Bee
if ! waitFor 100 allDone; then
  echo "FAIL: the exchange did not finish in time"
  failures=$((failures + 1))
fi
for who in Ann Bee Srv; do touch "$work/$who/stop"; done
waitFor 20 test -f "$work/Ann/report" -a -f "$work/Bee/report" -a -f "$work/Srv/report"
sleep 1

# check WRITER READER: every number of WRITER's arrived at READER exactly once, or came back.
check() {
  local writer=$1 reader=$2 n got ret bad=0
  for ((n = 1; n <= count; n++)); do
    got=$(grep -c "^got $writer $n\$" "$work/$reader/report" 2>/dev/null)
    ret=$(grep -c "^ret $n\$" "$work/$writer/report" 2>/dev/null)
    if ((got + ret != 1)); then
      echo "FAIL: $writer's message $n arrived $got time(s) and came back $ret time(s)"
      bad=$((bad + 1))
    fi
  done
  echo "$writer to $reader: $((count - bad)) of $count exactly once"
  failures=$((failures + bad))
}
check Ann Bee
check Bee Ann
for who in Ann Bee Srv; do echo "$who: $(head -1 "$work/$who/report" 2>/dev/null)"; done

if ((failures)); then
  for who in Ann Bee Srv; do
    echo "--- $who"
    tail -5 "$work/$who.out"
  done
  echo "messagingLab: $failures failure(s)"
  exit 1
fi
echo "messagingLab: all passed"
