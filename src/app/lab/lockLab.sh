#!/usr/bin/env bash
# The password lock of the real program against every way back in, on a private Xvfb display with
# openbox, driven by real X input (xdotool): alpha (peer 1) has a lock password; gamma (peer 2) is
# the test peer that writes to it. The whole run is made twice: on a desktop without a tray, and
# with a tray (trayer) on the display. Each time:
#   - locked at launch: only the unlock prompt shows; a later launch with a file shows nothing
#     more; the right password opens the main window;
#   - Hide and Lock (Ctrl+Shift+H): nothing of alpha shows but, without a tray, its prompt;
#     gamma's message shows nothing more; a later launch shows only the prompt and Escape leaves
#     alpha locked; the tray's Show (with a tray) shows only the prompt; a later launch with a
#     file shows only the prompt; the right password opens the main window and gamma's alert;
#   - the idle lock: alpha, left alone, locks; gamma's message shows nothing more; a later launch
#     (without a tray) or the tray's Show (with one) shows only the prompt, whose right password
#     opens the main window and the alert.
# A later launch is the program run again in alpha's namespace and storage folder, which hands its
# files to the running copy and ends.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: lockLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=lockLabCommon.sh
. "$(dirname "$0")/lockLabCommon.sh"
labNeedTools app_lock_lab Xvfb openbox xdotool trayer
labTestBegin app_lock_lab hidlk
labTestUp 2
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 2)
labOutputs=(a.out later.out send.out "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5/Data/log")
labDisplay

password="Heron7Blue"
attachment="$QUILLET_LAB_DIR/$name/p1/data/report.txt"
echo "quarterly figures" >"$attachment"

alertShows() { shown | grep -q ' Message from gamma on '; }
expectNothing() { holds 2 nothing || fail "$1: alpha shows $(shown | cut -d' ' -f3- | paste -sd,)"; }
expectAtMostPrompt() {
  holds 2 atMostPrompt || fail "$1: alpha shows $(shown | cut -d' ' -f3- | paste -sd,)"
}
unlock() {
  local p
  p=$(promptId)
  front "$p"
  x type --delay 60 "$password"
  x key Return
  waitFor 10 mainShows || fail "$1: the right password did not open the main window"
}
# The tray's Show: a click on alpha's icon, the first in the tray.
trayShow() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$trayWin")
  read -r tx ty <<<"$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
  x mousemove $((tx + 12)) $((ty + 12))
  x click 1
}

run() {
  local mode=$1
  "$labTool" exec "$name" 1 "$seed" alpha --password "$password" --lock-at-launch >/dev/null ||
    fail "seed alpha"
  # Locked at launch: the prompt alone, a later launch with a file adds nothing.
  startAlpha
  expectPrompt "$mode, at launch"
  shot "$mode-launch-prompt"
  laterLaunch "$attachment"
  expectPrompt "$mode, at launch, a later launch with a file"
  unlock "$mode, at launch"
  shot "$mode-launch-unlocked"
  echo "ok ($mode): locked at launch, only the prompt shows, and the password opens alpha"

  # Hide and Lock.
  front "$(shown | awk '$2 >= 450 {print $1; exit}')"
  x key ctrl+shift+h
  sleep 1
  shot "$mode-hide-and-lock"
  # Without a tray the prompt stays as the way back.
  expectAtMostPrompt "$mode, Hide and Lock"
  message "While you were out"
  expectAtMostPrompt "$mode, Hide and Lock, an arriving message"
  laterLaunch
  expectPrompt "$mode, Hide and Lock, a later launch"
  shot "$mode-hl-later-launch"
  front "$(promptId)"
  x key Escape
  expectAtMostPrompt "$mode, Hide and Lock, Escape"
  if [ "$mode" = tray ]; then
    trayShow
    expectPrompt "$mode, Hide and Lock, the tray's Show"
    shot "$mode-hl-tray-show"
    front "$(promptId)"
    x key Escape
    expectNothing "$mode, Hide and Lock, Escape after the tray"
  fi
  laterLaunch "$attachment"
  expectPrompt "$mode, Hide and Lock, a later launch with a file"
  unlock "$mode, Hide and Lock"
  waitFor 5 alertShows || fail "$mode, Hide and Lock: gamma's alert did not show after the password"
  shot "$mode-hl-unlocked"
  echo "ok ($mode): after Hide and Lock only the prompt shows, by every way in, until the password"

  # The idle lock.
  stopAlpha
  "$labTool" exec "$name" 1 "$seed" alpha --password "$password" --idle-lock >/dev/null ||
    fail "seed alpha for the idle lock"
  startAlpha
  waitFor 40 sh -c "! xdotool search --onlyvisible --pid $alphaPid --name '^Quillet$' | grep -qx '$main'" ||
    fail "$mode: alpha left alone did not lock: [$(shown | paste -sd,)]"
  expectAtMostPrompt "$mode, idle lock"
  shot "$mode-idle-locked"
  message "Idle here"
  expectAtMostPrompt "$mode, idle lock, an arriving message"
  if [ "$mode" = tray ]; then trayShow; else laterLaunch; fi
  expectPrompt "$mode, idle lock, a way back in"
  shot "$mode-idle-prompt"
  unlock "$mode, idle lock"
  waitFor 5 alertShows || fail "$mode, idle lock: gamma's alert did not show after the password"
  shot "$mode-idle-unlocked"
  echo "ok ($mode): the idle lock shows only the prompt until the password"
  stopAlpha
}

run notray
trayer --edge bottom --align right --widthtype request --heighttype pixel --height 24 \
  >"$work/trayer.out" 2>&1 &
labPids+=($!)
waitFor 10 sh -c "xdotool search --onlyvisible --class trayer >/dev/null" || fail "no tray shows"
trayWin=$(xdotool search --onlyvisible --class trayer | head -1)
run tray
echo "PASS"
