#!/usr/bin/env bash
# A client uses its server within seconds whichever of the two started first. Alpha (peer 1, the
# real program, offscreen, "server" on) and beta (peer 2, the real program, offscreen, a client
# with an automatic reply active) start 8 s apart, in the ORDER given:
#   server-first  alpha, then beta 8 s later (an office's usual morning);
#   client-first  beta, then alpha 8 s later.
# As soon as beta listens, gamma (peer 3, a test peer) sends beta one enciphered alert and then
# listens for nothing, so that beta's automatic reply cannot reach gamma directly: beta must hand
# it to alpha, which logs "Arrival from beta for forwarding to gamma" within 15 s of the later
# start. Prints the figure seen: the time from the later start to that line.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverOrderLab.sh ORDER LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
order=$1 labTool=$2 quillet=$3 seed=$4 peer=$5
# shellcheck source=serverLabCommon.sh
. "$(dirname "$0")/serverLabCommon.sh"
case "$order" in
  server-first | client-first) ;;
  *) echo "usage: serverOrderLab.sh server-first|client-first LAB QUILLET SEED PEER" && exit 2 ;;
esac
serverLabBegin "app_${order/-/_}_lab" "sorder"

startAlpha() {
  "$labTool" run "$name" 1 --program "$quillet" >"$work/a.out" 2>&1 &
  labPids+=($!)
}
startBeta() {
  QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 2 --program "$quillet" \
    >"$work/b.out" 2>&1 &
  labPids+=($!)
  # Gamma pings beta until it answers, sends its alert and is gone.
  "$labTool" exec "$name" 3 "$peer" send gamma "$G" beta "$B" "Are you in today" 30 \
    >"$work/gamma.out" 2>&1 || fail "gamma's alert did not reach beta: $(cat "$work/gamma.out")"
}

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
if [ "$order" = server-first ]; then
  startAlpha
  sleep 8
  start=$(nowMs)
  startBeta
else
  startBeta
  sleep 8
  start=$(nowMs)
  startAlpha
fi
forwarded() { grep -qF "Arrival from beta for forwarding to gamma" "$alphaLog" 2>/dev/null; }
waitFor 30 forwarded
took=$(($(nowMs) - start))
forwarded || took=none
echo "figure ${order/-/_}_forwarded_ms $took"
[ "$took" != none ] || fail "alpha got nothing of beta's for gamma within 30 s"
((took <= 15000)) || fail "beta handed its reply to alpha only after $took ms"
echo "ok: $order: beta hands its reply to gamma to alpha $took ms after the later start"
echo "PASS"
