#!/usr/bin/env bash
# UDP hello and bye between two peers of a private lab network: each peer in turn broadcasts
# hellos and byes on the lab's bridge while the other listens. Needs root (network namespaces);
# skipped otherwise. Every wait is bounded and the lab is always torn down.
set -uo pipefail

labTool=$1
peer=$2

source "$(dirname "$0")/labTestCommon.sh"
labTestBegin udpNotifierLab udp
port=$((20000 + $$ % 20000))
failures=0
labTestUp 2
broadcast="${subnet%.0/24}.255"

# One round: peer $1 announces itself as $3, peer $2 listens for it.
round() {
  local from=$1 to=$2 who=$3 fromAddr listener
  fromAddr=$("$labTool" addr "$name" "$from")
  timeout 30 "$labTool" exec "$name" "$to" "$peer" listen "$port" "$who" "$fromAddr" 20 \
    >"$work/listen.out" 2>&1 &
  listener=$!
  waitForText "$work/listen.out" 10 "listening on"
  timeout 30 "$labTool" exec "$name" "$from" "$peer" announce "$port" "$who" "$broadcast" 5 \
    || failures=$((failures + 1))
  if wait "$listener"; then
    cat "$work/listen.out"
  else
    cat "$work/listen.out"
    echo "FAIL: peer $to did not see the hello and bye of peer $from"
    failures=$((failures + 1))
  fi
}

round 1 2 Alpha
round 2 1 Bravo

if ((failures)); then
  echo "udpNotifierLab: $failures failure(s)"
  exit 1
fi
echo "udpNotifierLab: all passed"
