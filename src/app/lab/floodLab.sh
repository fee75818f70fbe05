#!/usr/bin/env bash
# What a peer sends cannot hold the real program: alpha (peer 1, alert windows on, on a private
# Xvfb display with openbox) gets from gamma (peer 2, the test peer) an alert whose text is 1 MiB
# of letters without a space or a line break, then one holding 3,000 links ("www.ab.cd " 3,000
# times, from another writer, so that it opens an alert window of its own and its links are
# styled). For each:
#   - delta (peer 3, a test peer) pings alpha every 200 ms while the message arrives and is
#     shown, and every ping is answered within 1 s;
#   - a key typed into alpha's composing field (real X input, xdotool) shows there within 1 s,
#     three times while the message is shown: the field is read back through the clipboard
#     (Ctrl+A, Ctrl+C, xclip), which the program answers only once it has taken the key;
#   - gamma's send is answered ("delivered") within its 30 s wait, and the alert window opens.
# Then gamma sends alpha one message whose lists name more users than an office holds, while a
# test peer that holds the name alpha left lately ("me", peer 3) pings alpha every 200 ms:
#   forward1m_former  "forward" with 1,000,000 keys "me;xN:a" (N counting: each key another)
#   forward1m_plain   "forward" with 1,000,000 keys naming other servers
#   to16m             "to" of 16 MiB, "bob;" over and over
# and ones within the limit, which are taken:
#   forward5k_former  "forward" with 5,000 keys "me;xN:a" (10,000 names)
#   to16m_twonames    "to" of 16 MiB naming alpha and one long name
# For each, the longest ping answer is printed as "figure flood_SHAPE_longest_ping_ms MS" and
# must stay within 2,000 ms, with no ping unanswered; gamma's send is answered, refused with the
# reason or taken as the shape says.
# QUILLET_LAB_KEEP=FOLDER keeps the screenshots (shots/*.png) and the outputs.
# Usage: floodLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
labNeedTools app_flood_lab Xvfb openbox xdotool xclip import
labTestBegin app_flood_lab hflood
labTestUp 3
labOutputs=(a.out "$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log")
export LC_ALL=en_US.UTF-8 TZ=UTC

A=$("$labTool" addr "$name" 1)
G=$("$labTool" addr "$name" 2) D=$("$labTool" addr "$name" 3)
labDisplay

# The texts: a line of 1 MiB with no place to break it, and the 3,000 links.
yes abcdefghijklmnopqrstuvwxyz | tr -d '\n' | head -c 1048576 >"$work/line1m.txt"
printf 'www.ab.cd %.0s' $(seq 3000) >"$work/links3k.txt"

"$labTool" exec "$name" 1 "$seed" alpha --former-name me >/dev/null || fail "seed alpha"
"$labTool" run "$name" 1 --display "$DISPLAY" --program "$quillet" >"$work/a.out" 2>&1 &
labPids+=($!)
alphaMain=$(newMainWindow "") || fail "alpha's main window did not show"
alphaPid=$(xdotool getwindowpid "$alphaMain") || fail "alpha's window names no process"
"$labTool" exec "$name" 2 "$peer" ping gamma "$G" alpha "$A" 30 >"$work/ping.out" 2>&1 ||
  fail "alpha does not answer: $(cat "$work/ping.out")"
compose "$alphaMain"

# The milliseconds of the clock, without starting a program.
nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }

# keyShows LETTER: types LETTER into alpha's composing field (brought to the front without a
# click, so that the focus stays in the field), then Ctrl+A and Ctrl+C, in one xdotool run, and
# reads the clipboard with xclip until it holds just LETTER: the program takes the keys in their
# order, so the copy holds the letter once the letter is in the field (Ctrl+A leaves the text
# selected, so the next letter replaces it). Prints the milliseconds from the key to the read
# that saw it, or "none" after 5 s.
keyShows() {
  local start got
  timeout 5 xdotool windowactivate --sync "$alphaMain" >/dev/null 2>&1
  start=$(nowMs)
  xdotool key --delay 0 "$1" ctrl+a ctrl+c
  while (($(nowMs) - start < 5000)); do
    got=$(timeout 1 xclip -o -selection clipboard 2>/dev/null)
    [ "$got" = "$1" ] && { echo $(($(nowMs) - start)); return 0; }
    sleep 0.02
  done
  echo none
  return 1
}

ms=$(keyShows q) || fail "a key typed in alpha's idle composing field never showed"
echo "ok: a key shows in alpha's idle composing field in $ms ms"

# failHeld MESSAGE: fails as `fail` does, but first ends alpha at once: a program held by a
# message would not end when asked, and the test's end would wait for it.
failHeld() {
  shot held
  kill -KILL "$alphaPid" 2>/dev/null
  fail "$@"
}

# flood LABEL FILE ORIG LETTERS: gamma sends the text of FILE written by ORIG while delta pings
# alpha and the LETTERS are typed one at a time, a second apart; fails with every fault seen.
flood() {
  local label=$1 file=$2 orig=$3 letters=$4 faults="" i ms sender watcher late
  "$labTool" exec "$name" 3 "$peer" watch delta "$D" "$A" 20 >"$work/$label-watch.out" 2>&1 &
  watcher=$!
  labPids+=($watcher)
  waitForText "$work/$label-watch.out" 10 "ping " ||
    failHeld "$label: delta's pings go unanswered: $(cat "$work/$label-watch.out")"
  "$labTool" exec "$name" 2 "$peer" sendfile gamma "$G" alpha "$A" "$file" 30 "$orig" \
    >"$work/$label-send.out" 2>&1 &
  sender=$!
  labPids+=($sender)
  waitForText "$work/$label-send.out" 10 "hello alpha" || faults+=" gamma got no hello;"
  sleep 0.3  # the message is on its way
  for ((i = 0; i < ${#letters}; i++)); do
    ms=$(keyShows "${letters:i:1}")
    echo "$label: a key showed in the composing field in $ms ms"
    [[ "$ms" =~ ^[0-9]+$ ]] && ((ms <= 1000)) ||
      faults+=" a key typed in the composing field showed after $ms ms;"
    sleep 1
  done
  wait "$sender" || faults+=" gamma's send: $(tr '\n' ' ' <"$work/$label-send.out");"
  wait "$watcher"
  late=$(awk '$1 == "unanswered" || ($1 == "ping" && $3 > 1000)' "$work/$label-watch.out" |
    wc -l)
  echo "$label: $(grep -c '^ping ' "$work/$label-watch.out") pings answered, $late late or" \
    "unanswered, $(sed -n 's/^longest //p' "$work/$label-watch.out") ms the longest"
  ((late == 0)) || faults+=" $late of delta's pings were answered late or not at all;"
  oneWindow 20 "^Message from $orig on " >/dev/null || faults+=" no alert window from $orig;"
  shot "$label"
  [ -z "$faults" ] || failHeld "$label:$faults"
  echo "ok: $label: pings answered and keys shown within 1 s, the message delivered and shown"
}

flood line1m "$work/line1m.txt" gamma wer
flood links3k "$work/links3k.txt" links tyu

# The lists: KEYS keys of "forward" made by the line KEY (numbered with its line), then one
# more naming another server; a "to" of 16 MiB (within the limit of a value) naming alpha last.
keys() { yes "$2" | head -n "$1" | awk '{ printf "%s/", ($0 ~ /%/ ? sprintf($0, NR) : $0) }'; }
keys 1000000 "me;x%d:a" >"$work/forward1m_former.txt"
keys 1000000 "s%d:a" >"$work/forward1m_plain.txt"
keys 4999 "me;x%d:a" >"$work/forward5k_former.txt"
for f in forward1m_former forward1m_plain forward5k_former; do
  printf 'srv:bob' >>"$work/$f.txt"
done
{ yes 'bob' | head -n 4194302 | tr '\n' ';'; printf 'alpha'; } >"$work/to16m.txt"
{ printf 'alpha;'; head -c 16777200 /dev/zero | tr '\0' b; } >"$work/to16m_twonames.txt"

# wide SHAPE VARIABLE EXPECTED: gamma sends alpha an alert whose list VARIABLE
# (QUILLET_LAB_TO_FILE or QUILLET_LAB_FORWARD_FILE) is the file of SHAPE while "me" pings alpha;
# gamma's send must print a line that EXPECTED (an extended expression) matches, and every ping be
# answered within 2 s.
wide() {
  local shape=$1 faults="" watcher longest late
  "$labTool" exec "$name" 3 "$peer" watch me "$D" "$A" 12 >"$work/$shape-watch.out" 2>&1 &
  watcher=$!
  labPids+=($watcher)
  waitForText "$work/$shape-watch.out" 10 "ping " ||
    failHeld "$shape: the pings go unanswered: $(cat "$work/$shape-watch.out")"
  env "$2=$work/$shape.txt" "$labTool" exec "$name" 2 "$peer" send gamma "$G" alpha "$A" \
    "$shape" 60 >"$work/$shape-send.out" 2>&1
  grep -qE "$3" "$work/$shape-send.out" ||
    faults+=" gamma's send: $(tr '\n' ' ' <"$work/$shape-send.out");"
  wait "$watcher"
  longest=$(sed -n 's/^longest //p' "$work/$shape-watch.out")
  late=$(awk '$1 == "unanswered" || ($1 == "ping" && $3 > 2000)' "$work/$shape-watch.out" |
    wc -l)
  echo "$shape: gamma: $(grep -v '^hello' "$work/$shape-send.out" | tr '\n' ' ')"
  echo "figure flood_${shape}_longest_ping_ms ${longest%.*}"
  [ -n "$longest" ] && ((late == 0)) ||
    faults+=" $late pings answered after 2 s or not at all (longest $longest ms);"
  [ -z "$faults" ] || failHeld "$shape:$faults"
  echo "ok: $shape: every ping answered within 2 s"
}

tooMany="^not delivered: .*more names than an office holds"
wide forward1m_former QUILLET_LAB_FORWARD_FILE "$tooMany"
wide forward1m_plain QUILLET_LAB_FORWARD_FILE "$tooMany"
wide to16m QUILLET_LAB_TO_FILE "$tooMany"
wide forward5k_former QUILLET_LAB_FORWARD_FILE "^delivered$"
wide to16m_twonames QUILLET_LAB_TO_FILE "^delivered$"
echo "PASS"
