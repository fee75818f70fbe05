# Shared by the lab tests (sourced, not run). After `labTestBegin TEST NAME`: the test is skipped
# unless run as root, `$work` is a private temporary folder, the lab named `$name` lives under it,
# and on any way out the processes listed in `labPids` are stopped, the lab is torn down and the
# folder removed. `labTestUp N [--avahi]` makes the lab with N peers and sets `$subnet` (for
# instance 10.231.7.0/24). Expects `$labTool`. Below them: failing, bounded waits, and the
# display, windows and X input of the tests that drive the real program.

labTestBegin() {
  local test=$1
  if [ "$(id -u)" != 0 ]; then
    echo "$test: skipped: needs root (network namespaces)"
    exit 0
  fi
  name="$2$$"
  work=$(mktemp -d "/tmp/quillet-$2-lab.XXXXXX")
  export QUILLET_LAB_DIR="$work/labs"
  labPids=()
  trap labTestCleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

labTestCleanup() {
  trap - EXIT INT TERM HUP
  local pid
  for pid in "${labPids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  "$labTool" down "$name" >/dev/null 2>&1
  # QUILLET_LAB_KEEP=FOLDER keeps the test's folders there for a look afterwards.
  if [ -n "${QUILLET_LAB_KEEP:-}" ]; then rm -rf -- "${QUILLET_LAB_KEEP:?}" && cp -a "$work" "$QUILLET_LAB_KEEP"; fi
  rm -rf -- "$work"
}

labTestUp() {
  if ! "$labTool" up "$name" "$@" >"$work/up.out" 2>&1; then
    echo "FAIL: lab up $name $*"
    cat "$work/up.out"
    exit 1
  fi
  subnet=$(sed -n 's/^subnet=//p' "$QUILLET_LAB_DIR/$name/lab.env")
}

# labSources PEER: gives PEER the addresses .100 to .199 of the lab's subnet besides its own and
# lists them in `sources`, for a host that speaks from many addresses.
labSources() {
  local net=${subnet%.0/24} i
  sources=()
  for ((i = 100; i < 200; i++)); do
    "$labTool" exec "$name" "$1" ip addr add "$net.$i/24" dev lab0 || fail "address $net.$i"
    sources+=("$net.$i")
  done
}

# fail MESSAGE: the test fails here. It prints MESSAGE, the last lines of every file named in
# `labOutputs` (relative to `$work`, or absolute), a picture of the display when there is one,
# and exits 1.
labOutputs=()
fail() {
  local f path
  echo "FAIL: $*"
  for f in "${labOutputs[@]}"; do
    [[ "$f" == /* ]] && path=$f || path="$work/$f"
    [ -f "$path" ] && { echo "--- $f"; tail -30 "$path"; }
  done
  [ -n "${DISPLAY:-}" ] && shot failure
  exit 1
}

# waitFor SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds (0) or
# SECONDS (whole) have passed (1).
waitFor() {
  local tenths=$(($1 * 10)) i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# waitForText FILE SECONDS TEXT: waits for the fixed string TEXT in FILE.
waitForText() { waitFor "$2" grep -qF -- "$3" "$1" 2>/dev/null; }

# labNeedTools TEST TOOL...: skips the test (exit 0) unless every TOOL is on the PATH.
labNeedTools() {
  local test=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "$test: skipped: needs $tool"
      exit 0
    }
  done
}

# labDisplay: a private Xvfb display of the test's own (the first free one from :60) with openbox
# as its window manager, exported as DISPLAY; both stop with the test. Several tests may look
# for a display at once: a display taken in between is passed by.
labDisplay() {
  local d out
  for ((d = 60; d < 100; d++)); do
    [ -e "/tmp/.X11-unix/X$d" ] && continue
    out=$("$labTool" xvfb ":$d" 2>&1) || continue
    labPids+=("$(sed -n 's/.*pid \([0-9]*\).*/\1/p' <<<"$out")")
    export DISPLAY=":$d"
    openbox >"$work/openbox.out" 2>&1 &
    labPids+=($!)
    sleep 1
    return 0
  done
  fail "no free display for Xvfb"
}

# shot NAME: with QUILLET_LAB_KEEP set, a picture of the whole display as
# $work/shots/NN-NAME.png, numbered in the order taken (the end of the test copies $work there).
labShots=0
shot() {
  [ -n "${QUILLET_LAB_KEEP:-}" ] && command -v import >/dev/null || return 0
  mkdir -p "$work/shots"
  labShots=$((labShots + 1))
  import -window root "$work/shots/$(printf %02d "$labShots")-$1.png" 2>/dev/null || true
}

# oneWindow SECONDS REGEX: waits for exactly one visible window whose title matches REGEX and
# prints its id; when none or several remain, prints what there is and returns 1.
oneWindow() {
  local i ids
  for ((i = 0; i < $1 * 10; i++)); do
    ids=$(xdotool search --onlyvisible --name "$2" 2>/dev/null)
    [ "$(wc -w <<<"$ids")" = 1 ] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  echo "$ids"
  return 1
}

# newWindow SECONDS REGEX [KNOWN]: waits for a visible window whose title matches REGEX and whose
# id is not among the ids in KNOWN; prints its id.
newWindow() {
  local i id
  for ((i = 0; i < $1 * 10; i++)); do
    for id in $(xdotool search --onlyvisible --name "$2" 2>/dev/null); do
      [[ " ${3:-} " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# newMainWindow KNOWN: waits up to 30 s for a visible main window ("Quillet") that is not among
# the ids in KNOWN and prints its id.
newMainWindow() {
  local i id
  for ((i = 0; i < 300; i++)); do
    for id in $(xdotool search --onlyvisible --name '^Quillet$' 2>/dev/null); do
      [[ " $1 " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# x ARGS...: xdotool ARGS, failing the test when it fails.
x() { xdotool "$@" || fail "xdotool $*"; }

# front WINDOW: brings WINDOW to the front with the keyboard's focus.
front() {
  x windowactivate --sync "$1"
  sleep 0.3
}

# compose WINDOW: puts the keyboard's focus in the main window's composition field with a click:
# the field keeps its distance to the window's bottom edge (44 pixels while the quick replies are
# hidden) and is 125 high, so a point 80 above the bottom lies in it whatever the menu bar and
# the fonts take.
compose() {
  local h
  front "$1"
  h=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  x mousemove --window "$1" 100 $((h - 80))
  x click 1
  sleep 0.3
}

# choose WINDOW PREFIX: chooses the user whose name starts with PREFIX in the main window's
# recipient list, then leaves the focus in the composition field (Tab goes from the composition
# field to the list).
choose() {
  compose "$1"
  x key Tab
  x type --delay 80 "$2"
  x key Return
  compose "$1"
}

# labWindowSize WINDOW: sets w and h to the size of WINDOW's content.
labWindowSize() {
  read -r w h <<<"$(xdotool getwindowgeometry "$1" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
}

# labClickAt WINDOW X Y: a click at X, Y in WINDOW's content.
labClickAt() {
  x mousemove --window "$1" "$2" "$3"
  x click 1
  sleep 0.3
}

# labAdministration MAIN: opens Tools > Administration (the first item of the Tools menu that is
# enabled) from the main window MAIN, brings the administration window to the front and sets
# `admin` to its id, and w and h to its size.
labAdministration() {
  front "$1"
  x key alt+t
  sleep 0.5
  x key Return
  admin=$(oneWindow 10 '^Administrative Functions$') || fail "no administration window: [$admin]"
  front "$admin"
  labWindowSize "$admin"
}

# labStart K: starts the program `$quillet` as peer K on the display (its output added to
# $work/K.out), its process id in pid[K] and its main window's id in win[K]; the ids of main
# windows already shown are known. `users` names the peers (peer 1 first) for the failures.
labStart() {
  "$labTool" run "$name" "$1" --display "$DISPLAY" --program "$quillet" >>"$work/$1.out" 2>&1 &
  pid[$1]=$!
  labPids+=($!)
  win[$1]=$(newMainWindow "${win[*]:-}") || fail "${users[$1 - 1]}'s main window did not show"
}

# writeTo K PREFIX TEXT: peer K (started by labStart) writes TEXT to the user whose name starts
# with PREFIX in its main window, and sends it with Return.
writeTo() {
  choose "${win[$1]}" "$2"
  x type --delay 50 "$3"
  x key Return
}

# labStop K: quits peer K's program as its Quit command does (an end signal) and waits until it
# is gone.
labStop() {
  kill "${pid[$1]}" 2>/dev/null
  waitFor 30 eval "! kill -0 ${pid[$1]} 2>/dev/null" || fail "${users[$1 - 1]} did not quit"
  win[$1]=""
}

# labStartAlphaBeta SEED QUILLET: alpha (peer 1) and beta (peer 2), seeded without alert windows,
# each the program QUILLET on the display (their outputs in $work/a.out and b.out); sets A and B
# to their main windows' ids. Each finds the other by its hello, and the recipient lists fill
# from the list of users each keeps: this waits (30 s at most) until each names the other.
labStartAlphaBeta() {
  local k who users
  for k in 1 2; do
    who=$([ "$k" = 1 ] && echo alpha || echo beta)
    "$labTool" exec "$name" "$k" "$1" "$who" --no-alert-windows >/dev/null || fail "seed $who"
  done
  "$labTool" run "$name" 1 --display "$DISPLAY" --program "$2" >"$work/a.out" 2>&1 &
  labPids+=($!)
  A=$(newMainWindow "") || fail "alpha's main window did not show"
  "$labTool" run "$name" 2 --display "$DISPLAY" --program "$2" >"$work/b.out" 2>&1 &
  labPids+=($!)
  B=$(newMainWindow "$A") || fail "beta's main window did not show"
  users="$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users"
  waitForText "$users" 30 "beta" || echo "note: alpha's list of users does not name beta yet"
  users="$QUILLET_LAB_DIR/$name/p2/data/Quillet 5 users"
  waitForText "$users" 30 "alpha" || echo "note: beta's list of users does not name alpha yet"
  sleep 2
}

# labSaveTranscript MAIN FILE SECONDS: Save As in the transcript of the main window MAIN (the
# fourth button of the transcript's row, its place in the window's content fixed by the layout
# below the menu bar, with no line of sayings above it), FILE typed into the dialog's name field,
# which has the focus, and Return; waits up to SECONDS for the dialog (it opens once the whole
# transcript has been gathered, the file's part read back) and again for FILE, which is written
# whole at once (a temporary file renamed).
labSaveTranscript() {
  local dialog
  front "$1"
  labClickAt "$1" 223 46
  dialog=$(oneWindow "$3" '^Save As$') || fail "${faults:-} no Save As dialog: [$dialog]"
  front "$dialog"
  x type --delay 20 "$2"
  x key Return
  waitFor "$3" test -s "$2" || fail "${faults:-} Save As wrote nothing"
}
