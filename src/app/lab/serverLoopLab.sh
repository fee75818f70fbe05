#!/usr/bin/env bash
# A message that goes round a loop of servers comes back to its writer with the reason. Alpha
# (peer 1) and beta (peer 2) are the real program, offscreen, both serving the office, enciphered
# with the default pass phrase and the default hop limit (maxHops 5). Both lists of users name
# ghost as a name list leaves a user whose server has since stopped serving: never heard from,
# no server recorded, so that each routes ghost through the other. Mona (peer 3, a test peer)
# asks alpha to pass a long alert (56 KiB) on to ghost; its copy coming back takes longer on the
# wire than the answer to the copy before, so each server has let its own copy go by then, and
# the copies that come round carry the same id each time:
#   - the alert goes alpha -> beta -> alpha -> ... until a server would send it past the hop
#     limit: each server takes it three times, and neither takes a copy that came back round the
#     loop for a repeat;
#   - the server at the limit returns it, and mona gets it back within 20 s of her send as
#     returned mail ("Delivery Failed") with the hop-count reason;
#   - afterwards neither server holds a message any more.
# Prints the figure seen: the time from mona's send to the returned mail.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverLoopLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=serverLabCommon.sh
. "$(dirname "$0")/serverLabCommon.sh"
serverLoopBegin app_server_loop_lab sloop
serverLoopAlert server_loop_returned_ms beta
serverLoopEnd
