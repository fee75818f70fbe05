#!/usr/bin/env bash
# A message that goes round a loop of servers comes back to its writer with the reason, also when
# the server at the hop limit has never heard of her: a writer on another subnet, known only to
# the server she hands her mail to. As serverLoopLab.sh (alpha and beta serving each other, mona
# asking alpha to pass a long alert on to ghost, each routing ghost through the other), but mona
# pings alpha alone once both servers have exchanged their lists of users, and beta does not
# hear of her while the alert goes round. The alert passes alpha, beta, alpha, beta, alpha, beta:
# with the default hop limit (maxHops 5) the limit falls on beta, which must send the return back
# the way the copy came, through alpha, which delivers it to her:
#   - mona gets her alert back within 20 s of her send as returned mail ("Delivery Failed") with
#     the hop-count reason;
#   - beta did not hear of her: the return found its way without her name reaching beta;
#   - each server takes the alert three times, neither takes a copy that came back round the
#     loop for a repeat, and afterwards neither holds a message any more.
# Prints the figure seen: the time from mona's send to the returned mail, and the text's start.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverLoopFarWriterLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=serverLabCommon.sh
. "$(dirname "$0")/serverLabCommon.sh"
serverLoopBegin app_server_loop_far_writer_lab sfar
# At the end of its first scan (service discovery starts then) a server pushes its list of users
# and asks the others for theirs; a push comes at most once a minute after that. Mona comes after
# those exchanges, so that beta does not hear of her from alpha while the alert goes round.
for log in "$alphaLog" "$betaLog"; do
  waitForText "$log" 60 "DNS Service Discovery" || fail "a server never ended its first scan"
done
sleep 2
serverLoopAlert server_loop_far_writer_returned_ms
grep -qE "mona (came on-line|went off-line)" "$betaLog" &&
  fail "beta heard of mona: this run does not show a writer beta does not know"
grep -qF "Arrival from beta for forwarding to mona" "$alphaLog" ||
  fail "the return did not come back to alpha from beta"
echo "ok: beta returned the alert through alpha without knowing mona"
serverLoopEnd
