#!/usr/bin/env bash
# Everyday paths of the archive, the lock and the quit, end to end: alpha (peer 1) and beta
# (peer 2) are the real program on one Xvfb display with openbox, driven by real X input. Checks:
#   - beta, locked at launch, answers a wrong password: the prompt says so under the field; the
#     right one after the wait opens the program;
#   - beta writes to alpha and hangs up; alpha archives the transcript (its sender sent no icon):
#     the archive list draws the mail picture for it, not a black square;
#   - the transcript open in alpha's archive view goes to "Folder 01" through "Transfer To": the
#     view closes with it, and nothing of it is left to copy from the window;
#   - renaming "Folder 01" to "folder 01" (letter case only) renames it;
#   - Ctrl+Q's "Confirm Quit" shows the program's logo.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png), the pictures looked at and the
# outputs.
# Usage: everydayLab.sh LAB QUILLET SEED ARCHIVESEED. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 archiveSeed=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
# shellcheck source=archiveLabCommon.sh
. "$(dirname "$0")/archiveLabCommon.sh"
labTestBegin everyday_lab harx
labNeedTools everyday_lab Xvfb openbox xdotool xclip import convert compare
labTestUp 2
export LC_ALL=en_US.UTF-8 TZ=UTC
started=$SECONDS
labOutputs=(a.out b.out)
password=Lab-7-secret

# picture WINDOW NAME: the window's picture as $work/NAME.png.
picture() { import -window "$1" "$work/$2.png" 2>/dev/null || fail "no picture of $2"; }
# colours NAME GEOMETRY: how many colours the part GEOMETRY (WxH+X+Y) of picture NAME holds.
colours() { convert "$work/$1.png" -crop "$2" +repage -format %k info: 2>/dev/null; }
# blacks NAME GEOMETRY: how many pixels of that part are pure black.
blacks() {
  convert "$work/$1.png" -crop "$2" +repage -fill white +opaque black -fill black -opaque black \
    -format '%[fx:int(w*h*(1-mean)+0.5)]' info: 2>/dev/null
}

# Alpha archives on hang-up and has the ten folders of the user's ("Folder 01" …), still empty.
"$labTool" exec "$name" 1 "$archiveSeed" seed 0 - 1 >"$work/seed.out" 2>&1 ||
  fail "seed alpha's archive: $(cat "$work/seed.out")"
"$labTool" exec "$name" 1 "$seed" alpha --no-alert-windows >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-alert-windows >/dev/null || fail "seed beta"
"$labTool" exec "$name" 2 "$archiveSeed" lock "$password" || fail "lock beta"
alphaData="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5/Data"

labDisplay
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
AW=$(newMainWindow "") || fail "alpha's main window did not show"
"$labTool" run "$name" 2 --display "$DISPLAY" --program "$quillet" >"$work/b.out" 2>&1 &
labPids+=($!)

# Beta's unlock prompt (titled as the main window is) comes first; its field has the focus.
P=$(newMainWindow "$AW") || fail "beta's unlock prompt did not show"
front "$P"
picture "$P" prompt-before
x type --delay 40 wrong
x key Return
# Under the field, between the logo and the buttons: empty before, the words after the check
# (a slow hash) finds the password wrong.
part=140x14+160+62
below=$(colours prompt-before "$part")
for ((i = 0; i < 50; i++)); do
  sleep 0.2
  picture "$P" prompt-wrong
  after=$(colours prompt-wrong "$part")
  ((after > 2)) && break
done
shot wrong-password
((below <= 2 && after > 2)) || fail "no words under the field after a wrong password ($below, $after colours)"
echo "ok: a wrong password is told in the prompt"
sleep 1.5  # the wait after a first failure
front "$P"
x type --delay 40 "$password"
x key Return
BW=$(newMainWindow "$AW $P") || fail "the right password did not open beta"
waitForText "$QUILLET_LAB_DIR/$name/p2/data/Quillet 5 users" 60 "alpha" || fail "beta does not know alpha"
sleep 2
echo "ok: the right password after the wait opens the program"

# Beta writes to alpha and hangs up; alpha asks for a note and archives.
hangUpForANote "$BW"
waitFor 10 grep -rqF "lab note" "$alphaData/envelopes" || fail "no envelope holds the note"
echo "ok: beta's hang-up archived the transcript"

# The archive window, "In" holding the transcript alone, its row chosen.
openArchives
clickAt "$ARCH" 200 "$rowY"
picture "$ARCH" archive-list
shot archive-list
# The status and icon columns of the first row: the mail picture, never a black square.
dark=$(blacks archive-list 60x24+0+88)
((dark < 100)) || fail "the row's icon is a black square ($dark black pixels)"
echo "ok: a transcript without an icon shows the mail picture ($dark black pixels)"

# Open it, then Transfer To, the Trash, Folder 01.
x key Return
sleep 0.5
shot archive-open
popUp Down Right Down Return
shot transferred
echo -n "nothing" | xclip -selection clipboard
front "$ARCH"
x key ctrl+a ctrl+c
sleep 0.5
copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
[[ "$copied" != *"hello archive"* ]] || fail "the moved transcript still shows in the view"
echo "ok: the view closes with the transcript moved out of the folder"

# Folder 01 (no row chosen: All, In, Trash, Folder 01), then Rename Folder… (after the ten
# folders and New Folder…).
popUp Down Down Down Down Return
popUp $(printf 'Down %.0s' {1..15}) Return
dialog=$(newWindow 10 '^Folder Name$') || fail "no folder name dialog"
front "$dialog"
x key ctrl+a
x type --delay 40 "folder 01"
x key Return
waitFor 10 grep -qaF "folder 01" "$alphaData/folders" || fail "the folder keeps its name: $(tr -d '\r' <"$alphaData/folders" | head -3)"
grep -qaF "Folder 01" "$alphaData/folders" && fail "the old spelling stays in the folders file"
shot renamed
echo "ok: a rename that changes only the letter case renames"

# Confirm Quit, with its logo in the top left corner; Escape cancels.
front "$AW"
x key ctrl+q
CQ=$(newWindow 10 '^Confirm Quit$') || fail "no Confirm Quit"
front "$CQ"
picture "$CQ" confirm-quit
shot confirm-quit
logo=$(colours confirm-quit 64x64+20+8)
((logo > 8)) || fail "Confirm Quit shows no logo ($logo colours where it stands)"
x key Escape
echo "ok: Confirm Quit shows the logo ($logo colours)"
echo "PASS in $((SECONDS - started)) s"
