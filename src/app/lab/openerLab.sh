#!/usr/bin/env bash
# Opening an address where the desktop has no program for it, with the real program on a private
# Xvfb display with a window manager, driven by real X input (xdotool). Alpha (peer 1) is the
# program; gamma (peer 2) is the test peer that writes to it. The desktop is the lab's own, as a
# fresh one is: no desktop session and no browser, so xdg-open ends with "no method available"
# (checked first; the test skips where a program would open the address). Checks, in order:
#   - gamma's message "see http://example.invalid/x" shows its link in alpha's transcript; the
#     person clicks the link with the mouse; xdg-open is asked for exactly that address, and an
#     alert window comes up (the picture shows it naming the address);
#   - after OK, Quillet Help's key (Ctrl+?) asks xdg-open for the manual's page beside the
#     program, and an alert window comes up for it too.
# The alert window is a dialog with no title of its own: X shows its WM_NAME empty and its
# _NET_WM_NAME as the program's name ("Quillet 5"), so it is found by the program's window class
# and told from the main window by its id and its dialog type, never by title. xdg-open takes
# seconds to give up (it tries a dozen browsers), so the alert is waited for that long.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: openerLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_opener_lab Xvfb openbox xdotool xprop xdg-open import convert
labTestBegin app_opener_lab hopen
labTestUp 2
labOutputs=(a.out)
export LC_ALL=en_US.UTF-8 TZ=UTC
# Nothing of the session that runs the test decides what opens an address in the lab.
unset BROWSER XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID

A=$("$labTool" addr "$name" 1)
G=$("$labTool" addr "$name" 2)
link="http://example.invalid/x"
labDisplay

# What xdg-open does with the address on this desktop, as the program will run it.
"$labTool" exec "$name" 1 xdg-open "$link" >"$work/xdg.out" 2>&1
status=$?
if [ "$status" != 3 ] || ! grep -qF "no method available" "$work/xdg.out"; then
  echo "app_opener_lab: skipped: this desktop has a program for $link (xdg-open: $status)"
  exit 0
fi
echo "ok: xdg-open here has no program for $link (status 3, no method available)"

"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
main=$(newMainWindow "") || fail "alpha's main window did not show"
"$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" "see $link" 30 \
  >"$work/send.out" 2>&1 || fail "gamma's message was not taken: $(cat "$work/send.out")"
waitForText "$work/a.out" 10 "transcript: gamma: see $link" ||
  fail "gamma's message is not in alpha's transcript"
front "$main"
sleep 0.5
shot link-arrived

# alertWindow SECONDS: waits for a visible dialog of the program other than the main window and
# prints its id.
alertWindow() {
  local i id
  for ((i = 0; i < $1 * 10; i++)); do
    for id in $(xdotool search --onlyvisible --classname '^quillet$' 2>/dev/null); do
      [ "$id" = "$main" ] && continue
      xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
        { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# linkSpot: where the link lies in the main window, from a picture of it: the longest run of
# coloured pixels along a row in the transcript's part of the window (the left 60 %) is the
# link's underline; prints a point just above it, on the link's letters ("X Y").
linkSpot() {
  local width
  width=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  import -window "$main" "$work/main.png" 2>/dev/null || return 1
  convert "$work/main.png" -depth 8 txt:- | awk -v limit=$((width * 6 / 10)) '
    NR > 1 {
      split($1, p, /[,:]/); x = p[1] + 0; y = p[2] + 0
      s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); gsub(/ /, "", s); split(s, v, ",")
      hi = v[1] + 0; lo = hi
      for (i = 2; i <= 3; i++) {
        if (v[i] + 0 > hi) hi = v[i] + 0
        if (v[i] + 0 < lo) lo = v[i] + 0
      }
      if (hi - lo > 60 && x < limit) {
        if (y == ry && x == rx + rl) rl++; else { ry = y; rx = x; rl = 1 }
        if (rl > best) { best = rl; bx = rx; by = y }
      }
    }
    END { if (best >= 40) print bx + int(best / 2), by - 6; else exit 1 }'
}

# Part 1: the person clicks the link in the transcript.
spot=$(linkSpot) || fail "no link to be seen in alpha's transcript"
read -r lx ly <<<"$spot"
alertWindow 1 >/dev/null && fail "an alert window is open before the click"
x mousemove --window "$main" "$lx" "$ly"
sleep 0.3
x click 1
win=$(alertWindow 30) || fail "no alert window within 30 s of the click on $link"
sleep 0.5
shot link-alert
grep -qF "no method available for opening '$link'" "$work/a.out" ||
  fail "xdg-open was not asked for $link"
xprop -id "$win" _NET_WM_NAME | grep -qF '"Quillet 5"' || fail "the alert is not the program's"
echo "ok: a click on the link ran xdg-open for $link, and its failure brought an alert window"
front "$win"
x key Return
waitFor 5 sh -c "! xwininfo -id $win 2>/dev/null | grep -q IsViewable" ||
  fail "OK left the alert window open"

# Part 2: Quillet Help, by its key, with no program for the manual's page either.
front "$main"
x key ctrl+question
win=$(alertWindow 30) || fail "no alert window within 30 s of Quillet Help"
sleep 0.5
shot help-alert
grep -qE "no method available for opening 'file:///.*/manual/index.html'" "$work/a.out" ||
  fail "Quillet Help did not ask xdg-open for the manual's page"
echo "ok: Quillet Help ran xdg-open for the manual's page, and its failure brought an alert window"
front "$win"
x key Return
echo "PASS"
