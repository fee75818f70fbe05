#!/usr/bin/env bash
# The locked program's prompt and the keyboard, with the real program on a private Xvfb display
# with openbox, driven by real X input (xdotool). Alpha locks when left alone for about ten
# seconds; gamma (peer 2) is the test peer that writes to it; another application (xev, which
# prints every key it gets) is where the person types meanwhile. The whole run is made twice: on a
# desktop without a tray (alpha is peer 1), and with a tray (trayer) on the display (alpha is peer
# 3, a copy that was never locked: one that ends locked asks for its password at the next start).
# Each time:
#   - the idle lock falls due while the person types in the other application, and gamma's
#     message arrives: neither takes the keyboard from it; what is typed, Return included, goes
#     there and nowhere else;
#   - a later launch brings the prompt forward; its command keys (Ctrl+? for Help, Ctrl+Q for
#     Quit) open no other window;
#   - the right password brings the main window back with no prompt left; after the next idle
#     lock and a later launch there is one prompt again, and after the password none.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: lockFocusLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=lockLabCommon.sh
. "$(dirname "$0")/lockLabCommon.sh"
labNeedTools app_lock_focus_lab Xvfb openbox xdotool xev trayer
labTestBegin app_lock_focus_lab lkfoc
labTestUp 3
G=$("$labTool" addr "$name" 2)
labOutputs=(a.out later.out send.out other.out)
labDisplay
password="Heron7Blue"

# No prompt is left: no narrow window titled "Quillet".
noPrompt() { ! shown | awk '$2 < 450 && $3 == "Quillet"' | grep -q .; }
locked() { ! mainShows; }
# The other application has the keyboard.
otherHasFocus() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$other" ]; }
keysGot() { grep -c "keysym 0x[0-9a-f]*, $1)" "$work/other.out"; }
# A later launch, the prompt alone; the right password; the main window and no prompt.
unlockByLaunch() {
  laterLaunch
  expectPrompt "$1, a later launch"
  front "$(promptId)"
  x type --delay 60 "$password"
  x key Return
  waitFor 10 mainShows || fail "$1: the right password did not open the main window"
  holds 2 noPrompt || fail "$1: a prompt stays after the right password: [$(listShown)]"
}

# run MODE K: the run with alpha as peer K, a copy of its own that has never been locked.
run() {
  local mode=$1 z q r
  k=$2
  A=$("$labTool" addr "$name" "$k")
  labOutputs+=("$QUILLET_LAB_DIR/$name/p$k/data/Quillet 5/Data/log")
  "$labTool" exec "$name" "$k" "$seed" alpha --password "$password" --idle-lock >/dev/null ||
    fail "seed alpha"
  startAlpha
  : >"$work/other.out"
  xev -name "Other application" -event keyboard >"$work/other.out" 2>&1 &
  labPids+=($!)
  otherPid=$!
  other=$(oneWindow 10 "^Other application$") || fail "no other application's window"
  front "$other"

  # The lock falls due while the person works elsewhere, then a message arrives.
  waitFor 40 locked || fail "$mode: alpha left alone did not lock: [$(listShown)]"
  holds 2 otherHasFocus || fail "$mode: the idle lock took the keyboard: [$(listShown)]"
  message "Are you there?"
  sleep 1
  shot "$mode-arrival-while-locked"
  holds 2 otherHasFocus ||
    fail "$mode: the arrival took the keyboard from the other application: [$(listShown)]"
  holds 1 atMostPrompt || fail "$mode: more than the prompt shows: [$(listShown)]"
  z=$(keysGot z) q=$(keysGot q) r=$(keysGot Return)
  x type --delay 60 "zq"
  x key Return
  sleep 0.5
  otherHasFocus || fail "$mode: typing moved the keyboard away from the other application"
  (($(keysGot z) > z && $(keysGot q) > q && $(keysGot Return) > r)) ||
    fail "$mode: the keys typed did not reach the other application"
  echo "ok ($mode): the idle lock and an arrival leave the keyboard with the other application"

  # The person comes back: one prompt, whose command keys open nothing.
  laterLaunch
  expectPrompt "$mode, a later launch"
  front "$(promptId)"
  x key ctrl+question
  x key ctrl+q
  sleep 1
  shot "$mode-command-keys-at-prompt"
  holds 2 onlyPrompt || fail "$mode: a command key at the prompt opened [$(listShown)]"
  x type --delay 60 "$password"
  x key Return
  waitFor 10 mainShows || fail "$mode: the right password did not open the main window"
  holds 2 noPrompt || fail "$mode: a prompt stays after the right password: [$(listShown)]"
  shot "$mode-unlocked"
  echo "ok ($mode): at the prompt Ctrl+? and Ctrl+Q open nothing, and the password leaves no prompt"

  # The next idle lock: one prompt again, and none after the password.
  waitFor 40 locked || fail "$mode: alpha did not lock again: [$(listShown)]"
  unlockByLaunch "$mode, the next idle lock"
  echo "ok ($mode): after the next idle lock one prompt, and none after the password"
  kill "$otherPid" 2>/dev/null
  stopAlpha
}

run notray 1
trayer --edge bottom --align right --widthtype request --heighttype pixel --height 24 \
  >"$work/trayer.out" 2>&1 &
labPids+=($!)
waitFor 10 sh -c "xdotool search --onlyvisible --class trayer >/dev/null" || fail "no tray shows"
run tray 3
echo "PASS"
