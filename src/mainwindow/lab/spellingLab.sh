#!/usr/bin/env bash
# Live spelling in the main window end to end: alpha (peer 1) and beta (peer 2), each the real
# program on one Xvfb display with openbox, typed at and clicked with real X input (xdotool).
# Checks, in order:
#   - "recieve " typed in alpha's composition field is marked: pixels of the marking colour
#     appear in the window where there were none;
#   - the right-click menu on the mark offers "receive" as its first suggestion: chosen with the
#     keyboard it replaces the word, the mark goes, and Return sends beta "receive";
#   - "Add Word To Dictionary" on a marked "zorblat" writes it into "user words" in alpha's
#     storage folder, and the mark goes.
# With QUILLET_LAB_KEEP naming a folder, a picture of the display at each step is kept in its
# "shots" (with the test's other folders).
# Usage: spellingLab.sh LAB QUILLET SEED. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools mainwindow_spelling_lab Xvfb openbox xdotool import convert
labTestBegin mainwindow_spelling_lab hspell
labTestUp 2
labOutputs=(a.out b.out)
storage() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5"; }
labDisplay

# markedPixels WINDOW: how many pixels of WINDOW have the marking colour (the default of
# "styleSpellError", 200,0,200, within what antialiasing leaves of it), and their middle as
# "COUNT X Y" in the window's coordinates.
markedPixels() {
  import -window "$1" "$work/window.png" 2>/dev/null || {
    echo "0 0 0"
    return
  }
  convert "$work/window.png" -depth 8 txt:- | awk -F'[(), :]+' '
    NR > 1 && $3 >= 170 && $3 <= 230 && $4 <= 40 && $5 >= 170 && $5 <= 230 {
      n++; sx += $1; sy += $2
    }
    END { if (n) printf "%d %d %d\n", n, sx / n, sy / n; else print "0 0 0" }'
}
marked() { [ "$(markedPixels "$1" | cut -d' ' -f1)" -ge 20 ]; }
unmarked() { [ "$(markedPixels "$1" | cut -d' ' -f1)" = 0 ]; }

# rightClickMark WINDOW: opens the field's menu on the marked word.
rightClickMark() {
  local n mx my
  read -r n mx my <<<"$(markedPixels "$1")"
  ((n > 0)) || fail "no mark to click"
  x mousemove --window "$1" "$mx" "$my"
  x click 3
  sleep 0.5
}

labStartAlphaBeta "$seed" "$quillet"
shot started

choose "$A" b
unmarked "$A" || fail "alpha's window shows the marking colour before anything is typed"
x type --delay 80 "recieve "
waitFor 10 marked "$A" || fail "\"recieve\" was not marked"
shot marked
echo "ok: \"recieve \" is marked ($(markedPixels "$A" | cut -d' ' -f1) pixels)"

# The menu: Cut, Copy and Paste (all three enabled: the word is selected and the field editable),
# then the suggestions.
rightClickMark "$A"
shot menu
x key Down Down Down Down Return
# The menu leaves the word selected, which would hide a mark: End lets it show.
x key End
waitFor 5 unmarked "$A" || fail "the mark stayed after choosing the suggestion"
x key Return
waitForText "$work/b.out" 20 "transcript: alpha: receive" ||
  fail "beta's transcript lacks alpha's corrected \"receive\""
grep -qF "recieve" "$work/b.out" && fail "beta got the misspelled word"
shot corrected
echo "ok: the menu's first suggestion, \"receive\", replaced the word and went to beta"

userWords="$(storage 1)/Data/user words"
hasUserWord() { tr -d '\r' <"$userWords" 2>/dev/null | grep -qx "$1"; }
hasUserWord zorblat && fail "\"user words\" holds zorblat already"
compose "$A"
x type --delay 80 "zorblat "
waitFor 10 marked "$A" || fail "\"zorblat\" was not marked"
# "Remove Word from Dictionary" is disabled, so Up from the end reaches Add.
rightClickMark "$A"
x key Up Return End
waitFor 5 unmarked "$A" || fail "the mark stayed after adding the word"
waitFor 5 hasUserWord zorblat ||
  fail "\"user words\" lacks zorblat: $(cat "$userWords" 2>/dev/null)"
shot added
echo "ok: Add wrote \"zorblat\" into alpha's \"user words\" and the mark went"
echo "PASS"
