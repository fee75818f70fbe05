#!/usr/bin/env bash
# The main window end to end: alpha (peer 1) and beta (peer 2), each the real program on one
# Xvfb display with openbox, typed at and clicked with real X input (xdotool). Checks, in order:
#   - alpha types "b" and Return in the recipient list (beta is chosen), then "hello" and
#     Return in the composition field: beta's transcript shows it, and alpha's its echo;
#   - beta clicks Hang up: alpha's transcript shows beta's hang-up;
#   - alpha chooses beta again and types Ctrl+1: beta gets the quick reply "Yes.";
#   - a second launch of alpha with a file and a folder attaches them; Return sends them to
#     beta, whose copies, unpacked from the bundle, equal the originals;
#   - the same from beta to alpha.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: mainWindowLab.sh LAB QUILLET SEED FIXTURES. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 fixtures=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "mainwindow_lab: skipped: needs $tool"; exit 0; }
done
labTestBegin mainwindow_lab mwlab
labTestUp 2
storage() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5"; }
keep=${QUILLET_LAB_KEEP:-}
step=0

fail() {
  echo "FAIL: $*"
  shot failure
  for f in a.out b.out; do
    [ -f "$work/$f" ] && { echo "--- $f"; tail -30 "$work/$f"; }
  done
  exit 1
}

# A picture of the whole display, when pictures are kept: into the work folder, which the end
# of the test copies to QUILLET_LAB_KEEP.
shot() {
  [ -n "$keep" ] && command -v import >/dev/null || return 0
  mkdir -p "$work/shots"
  step=$((step + 1))
  import -display "$display" -window root "$work/shots/$(printf %02d "$step")-$1.png" 2>/dev/null
}

# A free display of our own.
for ((d = 71; d < 99; d++)); do
  [ -e "/tmp/.X11-unix/X$d" ] || break
done
display=":$d"
xvfbOut=$("$labTool" xvfb "$display") || fail "no Xvfb on $display"
labPids+=("$(echo "$xvfbOut" | sed -n 's/.*pid \([0-9]*\).*/\1/p')")
export DISPLAY=$display
openbox >/dev/null 2>&1 &
labPids+=($!)
sleep 1

x() { xdotool "$@" || fail "xdotool $*"; }

# The window id of the main window that appears beside those in $1.
newMainWindow() { newWindow 30 '^Quillet$' "$1"; }

# Brings window $1 to the front with the keyboard's focus.
front() {
  x windowactivate --sync "$1"
  sleep 0.3
}

# Puts the keyboard's focus in window $1's composition field with a click: the field keeps its
# distance to the window's bottom edge (44 pixels while the quick replies are hidden) and is 125
# high, so a point 80 above the bottom lies in it whatever the menu bar and the fonts take.
compose() {
  local h
  front "$1"
  h=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  x mousemove --window "$1" 100 $((h - 80))
  x click 1
  sleep 0.3
}

# Chooses the user whose name starts with $2 in window $1's recipient list, then leaves the
# focus in the composition field: Tab goes from the composition field to the list.
choose() {
  compose "$1"
  x key Tab
  x type --delay 80 "$2"
  x key Return
  compose "$1"
}

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-alert-windows >/dev/null || fail "seed beta"

"$labTool" run "$name" 1 --display "$display" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
A=$(newMainWindow "") || fail "alpha's main window did not show"
"$labTool" run "$name" 2 --display "$display" --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
B=$(newMainWindow "$A") || fail "beta's main window did not show"
# Each finds the other by its hello; the recipient lists fill from the list of users they keep.
users() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5 users"; }
waitFor "$(users 1)" 30 "beta" || echo "note: alpha's list of users does not name beta yet"
waitFor "$(users 2)" 30 "alpha" || echo "note: beta's list of users does not name alpha yet"
sleep 3
shot started

choose "$A" b
x type --delay 50 hello
x key Return
waitFor "$work/b.out" 20 "transcript: alpha: hello" || fail "beta's transcript lacks alpha's hello"
waitFor "$work/a.out" 1 "transcript: alpha: hello" || fail "alpha's transcript lacks its echo"
shot hello
echo "ok: alpha's message is in beta's transcript and alpha's echo in its own"

# From the composition field Tab reaches the list, then Hang up (Send, disabled, is passed by).
compose "$B"
x key Tab Tab space
waitFor "$work/a.out" 20 "[Hang Up]" || fail "alpha's transcript lacks beta's hang-up"
grep -F "[Hang Up]" "$work/a.out" | grep -qF "transcript: beta:" ||
  fail "the hang-up in alpha's transcript is not beta's"
shot hangup
echo "ok: beta's hang-up is in alpha's transcript"

choose "$A" b
x key ctrl+1
waitFor "$work/b.out" 20 "transcript: alpha: Yes." || fail "Ctrl+1 sent no \"Yes.\" to beta"
sleep 1
[ "$(grep -cF "transcript: alpha: Yes." "$work/b.out")" = 1 ] || fail "Ctrl+1 sent more than once"
shot quickreply
echo "ok: Ctrl+1 sent \"Yes.\" once"

# Sends the fixtures from peer $1 (window $2) to the other, whose storage is $3 and output $4.
sendFixtures() {
  local before
  before=$(find "$3/Data" -path '*attachments*' -name notes.txt 2>/dev/null | wc -l)
  timeout 30 "$labTool" run "$name" "$1" --display "$display" --program "$quillet" \
    "$fixtures/notes.txt" "$fixtures/folder" >"$work/second$1.out" 2>&1 ||
    fail "peer $1's second launch did not end by itself: $(cat "$work/second$1.out")"
  compose "$2"
  x key Return
  local i copy=""
  for ((i = 0; i < 300; i++)); do
    copy=$(find "$3/Data" -path '*attachments*' -name notes.txt 2>/dev/null | sort | tail -1)
    [ -n "$copy" ] && [ "$(find "$3/Data" -path '*attachments*' -name notes.txt | wc -l)" -gt "$before" ] && break
    copy=""
    sleep 0.1
  done
  [ -n "$copy" ] || fail "peer $1's attachments were not unpacked on the other side"
  sleep 1
  cmp "$fixtures/notes.txt" "$copy" || fail "the unpacked file differs"
  diff -r "$fixtures/folder" "$(dirname "$copy")/folder" || fail "the unpacked folder differs"
  waitFor "$4" 10 "Attachments: notes.txt, folder" || fail "the message naming the attachments is missing"
}

sendFixtures 1 "$A" "$(storage 2)" "$work/b.out"
shot attachments-to-beta
echo "ok: alpha's file and folder reached beta whole"

sendFixtures 2 "$B" "$(storage 1)" "$work/a.out"
shot attachments-to-alpha
echo "ok: beta's file and folder reached alpha whole"
