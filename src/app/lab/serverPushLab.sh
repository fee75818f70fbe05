#!/usr/bin/env bash
# A member who starts behind a server reaches its colleagues through the server's push of its
# list, without their asking. Alpha (peer 1, the real program, offscreen, "server" on) and beta
# (peer 2, the real program, offscreen, a client) meet: beta proves alpha and asks it for its list
# once. Then nora (peer 3, a test peer) starts and makes herself known to alpha alone: she pings
# alpha from her address and says hello to nobody else, so only alpha hears of her. Alpha pushes
# its list (at most once a minute); beta's list of users ("Quillet 5 users") must name nora within
# 75 s of her start, beta's log must show no request of alpha's list after she started ("Message
# to alpha queued": beta writes alpha nothing else here) and no refused settings at all.
# Prints the figure seen: the time from nora's start to her name in beta's list.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverPushLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=serverLabCommon.sh
. "$(dirname "$0")/serverLabCommon.sh"
serverLabBegin app_server_push_lab spush
labOutputs+=(nora.out)
betaUsers="$QUILLET_LAB_DIR/$name/p2/data/Quillet 5 users"

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
sleep 3
"$labTool" run "$name" 2 --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
# Beta proves alpha by a ping and asks it for its list: that request delivered is the sign.
waitFor 30 serverAsked "$betaLog" alpha || fail "beta never took alpha as a server"
sleep 3
grep -qF nora "$betaUsers" 2>/dev/null && fail "beta knows nora before she started"
asked=$(grep -cF "Message to alpha queued" "$betaLog")
echo "ok: beta proved alpha and asked it for its list ($asked request(s))"

start=$(nowMs)
"$labTool" exec "$name" 3 "$peer" listen nora "$G" alpha "$A" 100 "nothing comes" \
  >"$work/nora.out" 2>&1 &
labPids+=($!)
waitForText "$work/nora.out" 15 "hello alpha" || fail "nora never met alpha"
listed() { grep -qF nora "$betaUsers" 2>/dev/null; }
waitFor 90 listed
took=$(($(nowMs) - start))
listed || took=none
cp "$alphaLog" "$work/alpha.log"
cp "$betaLog" "$work/beta.log"
echo "figure push_listed_after_ms $took"
[ "$took" != none ] || fail "beta's list of users does not name nora within 90 s of her start"
((took <= 75000)) || fail "beta's list of users names nora only $took ms after her start"
echo "ok: beta's list of users names nora $took ms after she started"

grep -qF "nora came on-line" "$betaLog" || fail "beta does not log nora on-line"
now=$(grep -cF "Message to alpha queued" "$betaLog")
[ "$now" = "$asked" ] || fail "beta asked alpha for its list $((now - asked)) time(s) after nora started"
grep -F "refused settings" "$betaLog" && fail "beta refused alpha's settings"
echo "ok: beta did not ask alpha after nora started, and refused none of alpha's settings"
echo "PASS"
