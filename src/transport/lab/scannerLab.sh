#!/usr/bin/env bash
# A network scan of a lab subnet: peers 2 and 3 of a three-peer lab run a node and server, peer 1
# scans the whole subnet and must find exactly those two. Needs root (network namespaces);
# skipped otherwise. Every wait is bounded and the lab is always torn down.
set -uo pipefail

labTool=$1
peer=$2

source "$(dirname "$0")/labTestCommon.sh"
labTestBegin scannerLab scan
port=$((20000 + $$ % 20000))
labTestUp 3
prefix="${subnet%.0/24}"

for k in 2 3; do
  addr=$("$labTool" addr "$name" "$k")
  timeout 90 "$labTool" exec "$name" "$k" "$peer" serve "Peer$k" "$addr" "$port" 80 \
    >"$work/serve$k.out" 2>&1 &
  labPids+=($!)
done
for k in 2 3; do waitForText "$work/serve$k.out" 10 "listening on"; done

addr=$("$labTool" addr "$name" 1)
timeout 80 "$labTool" exec "$name" 1 "$peer" scan Peer1 "$addr" "$port" "$prefix" 60 \
  >"$work/scan.out" 2>&1
status=$?
cat "$work/scan.out"
found=$(sed -n 's/^found //p' "$work/scan.out" | sort | tr '\n' ' ')
if [ "$status" != 0 ] || [ "$found" != "Peer2 Peer3 " ]; then
  echo "FAIL: the scan found '$found' (exit $status), expected 'Peer2 Peer3 '"
  exit 1
fi
echo "scannerLab: all passed"
