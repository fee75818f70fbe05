#!/usr/bin/env bash
# The log and archive windows, which a start makes only when first shown, with the real program
# on a private Xvfb display with a window manager, driven by real X input (xdotool). Alpha
# (peer 1) starts with neither shown at its last quit; gamma (peer 2, a test peer) writes to it.
# Checks, in order:
#   - Window > Log Window, chosen from the menu bar after the start, shows the log window with
#     the start-up's line and the line of gamma's message that came before it was opened, and
#     then the lines that come while it is open;
#   - Window > Archives Window, chosen from the menu bar, shows the archive window, and Ctrl+E
#     after its close box brings the same one back.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: windowsLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_windows_lab Xvfb openbox xdotool xclip
labTestBegin app_windows_lab hwins
labTestUp 2
labOutputs=(a.out send.out "$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1)
G=$("$labTool" addr "$name" 2)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
AW=$(newMainWindow "") || fail "alpha's main window did not show"
"$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "before the log window" 30 \
  >"$work/send.out" 2>&1 || fail "message to alpha: $(cat "$work/send.out")"
waitForText "$work/a.out" 10 "transcript: gamma: before the log window" ||
  fail "the message is not in alpha's transcript"
xdotool search --onlyvisible --name '^(Log|Archives)$' >/dev/null &&
  fail "a log or archive window shows at a start that had none shown"

# menuItem WINDOW DOWNS: the item DOWNS places below the first of the Window menu of WINDOW's
# menu bar (Minimize, Zoom, Main Window, Log Window, Archives Window; the separator is passed by).
menuItem() {
  front "$1"
  x key alt+w
  sleep 0.5
  local i
  for ((i = 0; i < $2; i++)); do x key Down; done
  sleep 0.3
  x key Return
}

# logText: what the log window shows, selected and copied with its own keys.
logText() {
  front "$LOG"
  x mousemove --window "$LOG" 100 100
  x click 1
  x key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null
}

menuItem "$AW" 3
LOG=$(oneWindow 20 '^Log$') || fail "Window > Log Window showed no log window"
sleep 1
shot log-window
logText >"$work/log1.txt"
grep -qF "Quillet starting up" "$work/log1.txt" || fail "the log window lacks the start-up's line"
grep -qF "Message from gamma arrived" "$work/log1.txt" ||
  fail "the log window lacks the line logged before it was opened"
echo "ok: the log window, opened after the start, shows the lines logged since the start"

"$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "with the log window" 30 \
  >"$work/send.out" 2>&1 || fail "second message to alpha: $(cat "$work/send.out")"
waitForText "$work/a.out" 10 "transcript: gamma: with the log window" ||
  fail "the second message is not in alpha's transcript"
sleep 1
logText >"$work/log2.txt"
[ "$(grep -cF "Message from gamma arrived" "$work/log2.txt")" -ge 2 ] ||
  fail "the log window lacks the line logged while it was open"
echo "ok: the lines logged while it is open reach it too"

menuItem "$AW" 4
ARCH=$(oneWindow 20 '^Archives$') || fail "Window > Archives Window showed no archive window"
sleep 1
shot archive-window
front "$ARCH"
x key ctrl+w
waitFor 5 sh -c '! xdotool search --onlyvisible --name "^Archives$" >/dev/null' ||
  fail "Ctrl+W left the archive window up"
front "$AW"
x key ctrl+e
again=$(oneWindow 20 '^Archives$') || fail "Ctrl+E did not bring the archive window back"
[ "$again" = "$ARCH" ] || fail "Ctrl+E brought a second archive window ($again, not $ARCH)"
echo "ok: the archive window, made when first chosen from the menu, comes back with Ctrl+E"
echo "PASS"
