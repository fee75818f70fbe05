#!/usr/bin/env bash
# A quit ends the real program whatever window is open, on a private Xvfb display with a window
# manager, driven by real X input (xdotool). Alpha (peer 1) shows alert windows; gamma (peer 2,
# a test peer) writes to it; a UDP listener (peer 3) hears its good-byes. The windows: the two
# list editors, Preferences, Archives, the users and groups windows, the log, the networking
# window and its scanning list, the administration drawer and its scan timer, Name and Password,
# an alert, the custom reminder dialog, the active automatic reply and About, each opened as a
# person opens it (menu item or command key). Checks, in order:
#   - with each window open alone in a fresh alpha, an end signal (SIGTERM, SIGINT and SIGHUP in
#     turn) has alpha say bye by UDP and end with status 0, both within 2 s;
#   - with each modal window open alone, Ctrl+Q in it answered Quit in Confirm Quit does the same;
#   - with all the other windows open at once, a row deleted in the quick-reply editor (pending
#     until its OK): Ctrl+Q in each window answered Cancel leaves alpha running, silent and with
#     every window open, and asks again each time; then Ctrl+Q in the About box answered Quit
#     ends alpha with its bye within 2 s, and the quick replies are stored as they were;
#   - an end signal while Confirm Quit waits for its answer ends alpha the same way.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs;
# QUILLET_LAB_ONLY=REGEX tries only the openers whose names match REGEX (say openScanList).
# Usage: quitWindowsLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_quit_windows_lab Xvfb openbox xdotool
labTestBegin app_quit_windows_lab hqwin
labTestUp 3
storage="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5"
labOutputs=(a.out udp.out send.out "$storage/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC
# What is timed is the program's own quit: an instrumented build's leak check at the end of the
# process takes seconds of its own, so it is left out here.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

addr() { "$labTool" addr "$name" "$1"; }
A=$(addr 1) G=$(addr 2) U=$(addr 3)
labDisplay

"$labTool" exec "$name" 1 "$seed" alpha --reminder-default d1.0 >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 3 "$peer" udp "$U" 900 >"$work/udp.out" 2>&1 &
labPids+=($!)
waitForText "$work/udp.out" 10 "listening for UDP" || fail "UDP listener did not start"

byes() { grep -c "udp bye $A" "$work/udp.out"; }
running() { kill -0 "$alphaPid" 2>/dev/null; }
gone() { ! running; }

# start: alpha afresh on the display; sets alphaPid and AW, its main window.
start() {
  "$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >>"$work/a.out" 2>&1 &
  alphaPid=$!
  labPids+=($alphaPid)
  AW=$(newMainWindow "") || fail "alpha's main window did not show"
  sleep 1
}

# The program ends within 2 s of the request. What comes after its bye (the event loop's end, and
# freeing what it held) is the instrumented build's slowest part and needs the processor only: on
# a machine whose load is above twice its cores it is given 5 s, and the bye still 2 s.
read -r load _ </proc/loadavg
endLimit=2000
if (($(printf '%.0f' "$load") > 2 * $(nproc))); then
  endLimit=5000
  echo "note: load average $load on $(nproc) cores: the program's end is given 5 s"
fi

# asked: notes the moment of a quit's request and the count of byes heard until then.
asked() {
  before=$(byes)
  askedAt=$(date +%s%N)
}
sinceAsked() { echo $((($(date +%s%N) - askedAt) / 1000000)); }

# ended HOW: alpha, asked to quit by HOW, says bye by UDP and ends with status 0, each within 2 s
# of the request.
ended() {
  local bye end status
  waitFor 4 eval '[ "$(byes)" -gt "$before" ]' || fail "$1: no UDP bye"
  bye=$(sinceAsked)
  waitFor 4 gone || fail "$1: alpha still runs $(sinceAsked) ms later"
  end=$(sinceAsked)
  ((bye <= 2000)) || fail "$1: the UDP bye came $bye ms after"
  ((end <= endLimit)) || fail "$1: alpha ended $end ms after"
  wait "$alphaPid"
  status=$?
  [ "$status" = 0 ] || fail "$1: alpha ended with status $status"
  echo "$1: bye after $bye ms, ended after $end ms"
}

# menuKeys WINDOW KEYS...: the keys typed in WINDOW one by one, with time for menus to open.
menuKeys() {
  front "$1"
  shift
  local k
  for k in "$@"; do
    x key "$k"
    sleep 0.3
  done
}

# clickAt WINDOW X Y: a click at X, Y in WINDOW.
clickAt() {
  x mousemove --window "$1" "$2" "$3"
  x click 1
  sleep 0.3
}

# width WINDOW: its width.
width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

# The openers: each opens its window from alpha's main window as a person does.
openZibBacks() { menuKeys "$AW" alt+e z; }
# AutoReplies has no mnemonic: from the Window menu one to the left; Edit... is its last item.
openAutoReplies() { menuKeys "$AW" alt+w Left Up Return; }
# The first item of the AutoReplies menu is the first automatic reply.
openActiveReply() { menuKeys "$AW" alt+w Left Return; }
openPrefs() { menuKeys "$AW" ctrl+y; }
openArchives() { menuKeys "$AW" ctrl+e; }
openUsers() { menuKeys "$AW" ctrl+u; }
openGroups() { menuKeys "$AW" ctrl+j; }
openLog() { menuKeys "$AW" alt+w Down Down Down Return; }
openNetworking() { menuKeys "$AW" alt+e w; }
openNamePassword() { menuKeys "$AW" alt+e n; }
# About Quillet is the Help menu's last item but Hide and Lock.
openAbout() { menuKeys "$AW" alt+h Up Up Return; }
# Tools > Administration: the first item of the Tools menu that is enabled.
openAdmin() { menuKeys "$AW" alt+t Return; }
# Its scan timer: Ctrl+Shift+T in the administration drawer.
openScanTimer() {
  local drawer
  drawer=$(oneWindow 1 '^Administrative Functions$') || {
    openAdmin
    drawer=$(oneWindow 10 '^Administrative Functions$') || fail "no administration drawer"
  }
  menuKeys "$drawer" ctrl+shift+t
}
# The networking window's Edit Scan List..., usable once TCP/IP scanning is ticked.
openScanList() {
  openNetworking
  local net
  net=$(oneWindow 10 '^Networking$') || fail "no networking window"
  front "$net"
  # The box: 32, 94 (140 x 18) in the 332-wide design; the button: 180, 90 (120 x 24), kept at
  # its distance to the right edge.
  clickAt "$net" 42 103
  clickAt "$net" $(($(width "$net") - 92)) 102
}
openAlert() {
  "$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "Are you there?" 30 \
    >"$work/send.out" 2>&1 || fail "message to alpha: $(cat "$work/send.out")"
}
# "Custom…", the last choice of the clock button's menu beside the composing field (314, 404 in
# the 582-wide design, kept at its distance to the right and bottom edges).
openReminder() {
  choose "$AW" g
  local w h
  read -r w h <<<"$(xdotool getwindowgeometry "$AW" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
  x mousemove --window "$AW" $((w - 250)) $((h - 21))
  x click 1
  sleep 0.5
  x mousemove --window "$AW" 5 5
  x key Up Return
}

# titles: the titles of the visible windows, for a failure's message.
titles() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    printf '[%s] ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# opened OPENER TITLE: runs OPENER and sets win to the window it showed.
opened() {
  local known
  known=$(xdotool search --onlyvisible --name '' 2>/dev/null | tr '\n' ' ')
  $1
  if [ "$2" = - ]; then
    win=$(newWindow 10 '' "$known") || fail "$1 showed no window: $(titles)"
  else
    win=$(oneWindow 10 "$2") || fail "$1 showed no window $2: $(titles)"
  fi
}

# The quick replies as stored.
stored() { md5sum <"$storage/Preferences/ZibBacks" 2>/dev/null || echo absent; }

# pendingDeletion EDITOR: in the open quick-reply editor, the first row deleted (pending until
# OK).
pendingDeletion() {
  storedBefore=$(stored)
  front "$1"
  # The first row of the list (20, 46 in the design, under its heading); Delete: 182, 14.
  clickAt "$1" 60 76
  clickAt "$1" 216 24
  shot zibbacks-row-deleted
}

# The table: opener, then the title of the window it shows ("-" for the About box, which has
# none: then the window that was not there before), and "modal" for a window that keeps the
# others from opening while it is up.
windows=(
  "openZibBacks ^ZibBacks$"
  "openAutoReplies ^AutoReplies$"
  "openPrefs ^Preferences$"
  "openArchives ^Archives$"
  "openUsers ^Users$ modal"
  "openGroups ^Groups$"
  "openLog ^Log$"
  "openNetworking ^Networking$"
  "openScanList ^TCP/IP.Scanning.Addresses$ modal"
  "openAdmin ^Administrative.Functions$"
  "openScanTimer ^Scan.Timer$"
  "openNamePassword ^Edit.Name.and.Password$ modal"
  "openAlert ^Message.from.gamma"
  "openReminder ^Reminder$ modal"
  "openActiveReply ^Quillet.AutoReply$"
  "openAbout -"
)

# Gamma is on alpha's list of users once it has been heard, so that it can be chosen.
start
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"
waitForText "$storage/../Quillet 5 users" 20 "gamma" || fail "alpha's list of users lacks gamma"

# An end signal, each window open alone.
signals=(TERM INT HUP)
row=0
for entry in "${windows[@]}"; do
  read -r opener title modal <<<"$entry"
  [[ "$opener" =~ ${QUILLET_LAB_ONLY:-.} ]] || continue
  sig=${signals[$((row % 3))]}
  row=$((row + 1))
  running || start
  opened "$opener" "$title"
  shot "$opener"
  asked
  kill -"$sig" "$alphaPid"
  ended "SIG$sig with $title open"
  echo "ok: SIG$sig with $title open ends alpha with its bye within 2 s"
done

# quitFrom WINDOW HOW: Ctrl+Q in WINDOW answered Quit in Confirm Quit ends alpha.
quitFrom() {
  local confirm
  menuKeys "$1" ctrl+q
  confirm=$(oneWindow 5 '^Confirm Quit$') || fail "Ctrl+Q in $2 asked nothing"
  front "$confirm"
  asked
  x key Return
  ended "Ctrl+Q > Quit in $2"
}

# Ctrl+Q answered Quit, in each window that keeps the others from opening.
for entry in "${windows[@]}"; do
  read -r opener title modal <<<"$entry"
  [ -n "$modal" ] && [[ "$opener" =~ ${QUILLET_LAB_ONLY:-.} ]] || continue
  running || start
  opened "$opener" "$title"
  quitFrom "$win" "$title"
  echo "ok: Ctrl+Q > Quit in $title ends alpha with its bye within 2 s"
done

# The other windows all open at once, the About box last. In each, Ctrl+Q answered Cancel leaves
# the program and every window as they were; the next Ctrl+Q asks again, and Quit ends it.
running || start
opens=()
for entry in "${windows[@]}"; do
  read -r opener title modal <<<"$entry"
  [ -z "$modal" ] && [ "$opener" != openAbout ] && [[ "$opener" =~ ${QUILLET_LAB_ONLY:-.} ]] ||
    continue
  opened "$opener" "$title"
  [ "$opener" = openZibBacks ] && pendingDeletion "$win"
  opens+=("$title")
done
for title in "${opens[@]}"; do
  win=$(oneWindow 2 "$title") || fail "$title closed meanwhile: $(titles)"
  menuKeys "$win" ctrl+q
  confirm=$(oneWindow 5 '^Confirm Quit$') || fail "Ctrl+Q in $title asked nothing"
  asked
  menuKeys "$confirm" Escape
  sleep 0.5
  running || fail "Cancel in Confirm Quit ended alpha"
  [ "$(byes)" = "$before" ] || fail "Cancel in Confirm Quit said bye"
done
for title in "${opens[@]}"; do
  oneWindow 2 "$title" >/dev/null || fail "Cancel in Confirm Quit closed $title"
done
echo "ok: Ctrl+Q answered Cancel in each of ${#opens[@]} windows open at once changed nothing"
opened openAbout -
shot all-open
quitFrom "$win" "the About box, with ${#opens[@]} other windows open"
[ "$(stored)" = "$storedBefore" ] || fail "the quit stored the quick-reply editor's pending deletion"
echo "ok: Ctrl+Q > Quit ends alpha with its bye within 2 s, and the editor's deletion is dropped"

# A question of the quit itself open: an end signal ends the program without its answer.
start
menuKeys "$AW" ctrl+q
oneWindow 5 '^Confirm Quit$' >/dev/null || fail "Ctrl+Q in the main window asked nothing"
asked
kill -TERM "$alphaPid"
ended "SIGTERM with Confirm Quit open"
echo "ok: Confirm Quit open: SIGTERM ends alpha with its bye within 2 s"
echo "PASS"
