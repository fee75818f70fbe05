#!/usr/bin/env bash
# The real program in a lab: three copies, alpha (peer 1), beta (peer 2) and delta (peer 5), a
# test peer gamma (peer 3) that speaks the peer protocol, and a UDP listener (peer 4), all on
# the lab's private bridge. Checks, in order:
#   - delta's first run writes its storage folder's files with their default contents;
#   - gamma's ping gets alpha's hello packet;
#   - an alert from gamma lands in alpha's transcript and in alpha's log;
#   - with an automatic reply active, beta answers gamma through its own send path;
#   - beta's automatic reply to a message that alpha wrote reaches alpha: delivered and logged
#     on beta's side, arrived and logged on alpha's;
#   - a second launch of alpha hands its file over to the running copy and quits;
#   - quitting alpha says "bye" by UDP.
# Usage: appLab.sh LAB QUILLET SEED PEER FIXTURES. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4 fixtures=$5
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labTestBegin app_lab applab
labTestUp 5

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) B=$(addr 2) G=$(addr 3) U=$(addr 4)
storage() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5"; }

labOutputs=(a.out b.out udp.out "$(storage 1)/Data/log" "$(storage 2)/Data/log")

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --log-level 5 >/dev/null || fail "seed beta"
"$labTool" exec "$name" 5 "$seed" delta >/dev/null || fail "seed delta"

"$labTool" exec "$name" 4 "$peer" udp "$U" 200 >"$work/udp.out" 2>&1 &
labPids+=($!)
waitForText "$work/udp.out" 10 "listening for UDP" || fail "UDP listener did not start"

"$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
alphaPid=$!
labPids+=($alphaPid)
"$labTool" exec "$name" 3 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "no hello from alpha: $(cat "$work/ping.out")"
grep -qx "hello alpha" "$work/ping.out" || fail "ping: $(cat "$work/ping.out")"
echo "ok: gamma's ping got alpha's hello packet"

# Beta starts after alpha listens, so that each hears the other's UDP hello.
QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 2 --program "$quillet" \
  >"$work/b.out" 2>&1 &
betaPid=$!
labPids+=($betaPid)
waitForText "$work/udp.out" 20 "udp hello $B" || fail "no UDP hello from beta"
waitForText "$work/udp.out" 1 "udp hello $A" || fail "no UDP hello from alpha"
echo "ok: alpha and beta said hello by UDP"

"$labTool" run "$name" 5 --program "$quillet" >"$work/d.out" 2>&1 &
deltaPid=$!
labPids+=($deltaPid)
for file in Preferences/preferences Data/networking; do
  waitFor 20 test -s "$(storage 5)/$file"
  cmp -s "$(storage 5)/$file" "$fixtures/$(basename "$file")" ||
    fail "first run's $file differs from its defaults"
done
# The quick and automatic replies hold their defaults alone, which every start makes alike: they
# are written with the person's first change (app_tests compare them with the fixtures).
for file in Data/ZibBacks Data/AutoReplies; do
  [ ! -e "$(storage 5)/$file" ] || fail "the first run wrote $file, which holds only defaults"
done
echo "ok: the first run wrote the default settings and left the replies' defaults unwritten"
kill -TERM "$deltaPid"

"$labTool" exec "$name" 3 "$peer" send gamma "$G" alpha "$A" "hello from gamma" 30 \
  >"$work/send.out" 2>&1 || fail "alert to alpha: $(cat "$work/send.out")"
waitForText "$work/a.out" 10 "transcript: gamma: hello from gamma" ||
  fail "the alert is not in alpha's transcript"
waitForText "$(storage 1)/Data/log" 5 "Message from gamma arrived" ||
  fail "the alert is not in alpha's log"
echo "ok: gamma's alert is in alpha's transcript and log"

"$labTool" exec "$name" 3 "$peer" converse gamma "$G" beta "$B" "are you there" 40 \
  >"$work/converse.out" 2>&1 || fail "no automatic reply from beta: $(cat "$work/converse.out")"
grep -qF "received hang beta autoreply=1: I've gone home for the day. (AutoReply)" \
  "$work/converse.out" || fail "automatic reply: $(cat "$work/converse.out")"
waitForText "$work/b.out" 5 "transcript: gamma: are you there" ||
  fail "the message is not in beta's transcript"
echo "ok: beta's automatic reply reached gamma"

"$labTool" exec "$name" 3 "$peer" send gamma "$G" beta "$B" "pass it on" 30 alpha \
  >"$work/relay.out" 2>&1 || fail "message to beta: $(cat "$work/relay.out")"
waitForText "$(storage 2)/Data/log" 30 "Message to alpha delivered" ||
  fail "beta did not log its delivery to alpha"
waitForText "$(storage 1)/Data/log" 5 "Message from beta arrived" ||
  fail "alpha did not log beta's message"
waitForText "$work/a.out" 5 "transcript: beta: I've gone home for the day. (AutoReply)" ||
  fail "beta's message is not in alpha's transcript"
echo "ok: beta's message to alpha was delivered and logged on both sides"

timeout 30 "$labTool" run "$name" 1 --program "$quillet" /etc/hostname >"$work/second.out" 2>&1 ||
  fail "the second launch did not end by itself: $(cat "$work/second.out")"
waitForText "$work/a.out" 10 "attached: /etc/hostname" ||
  fail "the running copy did not take the second launch's file"
kill -0 "$alphaPid" 2>/dev/null || fail "alpha ended with the second launch"
echo "ok: a second launch handed its file over and quit"

kill -TERM "$alphaPid"
alphaGone() { ! kill -0 "$alphaPid" 2>/dev/null; }
waitFor 10 alphaGone || fail "alpha did not quit"
wait "$alphaPid"
status=$?
[ "$status" = 0 ] || fail "alpha quit with status $status"
waitForText "$work/udp.out" 5 "udp bye $A" || fail "alpha's quit sent no UDP bye"
echo "ok: quitting said bye by UDP"

kill -TERM "$betaPid"
echo "PASS"
