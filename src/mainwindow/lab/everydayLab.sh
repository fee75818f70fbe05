#!/usr/bin/env bash
# Everyday paths of the real program, on a private 1280 x 800 Xvfb display with openbox, driven by
# real X input (xdotool). Alpha (peer 1) and beta (peer 2) are programs; delta (peer 3) is the
# test peer. Checks, in order:
#   - windows restored from places partly off the screen (alpha's Archives with its title bar
#     above the screen, Preferences and the groups editor reaching past the bottom, beta's active
#     automatic reply past the bottom right) are shown wholly on the screen, frame included;
#   - beta chosen in alpha's recipient list stays chosen when a new peer (delta) says hello:
#     Return then sends to beta.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: everydayLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools mainwindow_everyday_lab Xvfb openbox xdotool xprop
labTestBegin mainwindow_everyday_lab mwday
labTestUp 3
labOutputs=(a.out b.out)
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 3)
labDisplay
read -r screenW screenH <<<"$(xdotool getdisplaygeometry)"

# Stored places: key and value lines ended by CR LF, each place a windowState (top, left, height,
# width, shown) with its own line ends escaped.
place() { printf '%s\r\nowindowState.i%s\\ni%s\\ni%s\\ni%s\\n%s\\n\r\n' "$@"; }
storePlaces() {
  local folder="$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Preferences"
  mkdir -p "$folder"
  shift
  "$@" >"$folder/window states"
}
alphaPlaces() {
  place archives 5 100 400 600 bt
  place prefs 489 300 326 513 bf
  place groups 560 200 300 400 bf
}
betaPlaces() { place autoReplies 760 1200 80 300 bt; }

# inside WINDOW WHAT: the window, with the frame the window manager put around it, lies wholly on
# the screen.
inside() {
  local X Y WIDTH HEIGHT SCREEN WINDOW extents l r t b
  eval "$(xdotool getwindowgeometry --shell "$1")"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  echo "$2: content $X,$Y ${WIDTH}x$HEIGHT, frame $l,$r,$t,$b"
  ((X - l >= 0 && Y - t >= 0 && X + WIDTH + r <= screenW && Y + HEIGHT + b <= screenH)) ||
    fail "$2 is not wholly on the ${screenW}x$screenH screen"
}

for k in 1 2; do
  who=$([ "$k" = 1 ] && echo alpha || echo beta)
  "$labTool" exec "$name" "$k" "$seed" "$who" --no-alert-windows >/dev/null || fail "seed $who"
done
storePlaces 1 alphaPlaces
storePlaces 2 betaPlaces
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
QUILLET_LAB_AUTOREPLY="Gone Home" "$labTool" run "$name" 2 --display "$DISPLAY" \
  --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)
betaMain=$(newMainWindow "$alphaMain") || fail "beta's main window did not show"

# --- places --------------------------------------------------------------------------------------
archives=$(oneWindow 20 "^Archives$") || fail "alpha's Archives window did not show"
autoReply=$(oneWindow 20 "^Quillet AutoReply$") || fail "beta's automatic reply window did not show"
sleep 1
inside "$archives" "Archives"
inside "$autoReply" "the automatic reply window"
front "$alphaMain"
x key ctrl+y
prefs=$(oneWindow 10 "^Preferences$") || fail "ctrl+y opened no Preferences"
sleep 1
inside "$prefs" "Preferences"
shot preferences
xdotool key --window "$prefs" Escape 2>/dev/null
front "$alphaMain"
x key ctrl+j
groups=$(oneWindow 10 "^Groups$") || fail "ctrl+j opened no groups editor"
sleep 1
inside "$groups" "the groups editor"
shot places
xdotool key --window "$groups" Escape 2>/dev/null
xdotool windowminimize "$archives" 2>/dev/null
xdotool windowminimize "$autoReply" 2>/dev/null
echo "ok: every window shows wholly on the screen"

# --- a new peer leaves the chosen recipient chosen -----------------------------------------------
users="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users"
waitForText "$users" 30 "beta" || fail "alpha's list of users does not name beta"
choose "$alphaMain" b
"$labTool" exec "$name" 3 "$peer" ping delta "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer delta: $(cat "$work/ping.out")"
waitForText "$users" 20 "delta" || fail "alpha's list of users does not name delta"
sleep 1
compose "$alphaMain"
x type --delay 50 "still chosen"
x key Return
waitForText "$work/b.out" 20 "transcript: alpha: still chosen" ||
  fail "beta was no longer chosen after delta's hello: Return did not send"
shot still-chosen
echo "ok: beta stays chosen when a new peer appears, and Return sends to beta"
