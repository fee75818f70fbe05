# Shared by the lab tests of received text kept, handed on and archived (sourced after
# labTestCommon.sh, not run): the flood's text, the colleague's short alerts, memory samples, and
# the checks that a transcript saved or archived holds every text answered "+", in order.
# Expects `$labTool`, `$name`, `$peer` and `$work`.

# One text of 8 MiB (UTF-8) in lines of words, some of two and three bytes a character, and no
# backslash (so that a message store escapes nothing in it); the flood begins each alert with a
# line "flood N" of its own.
LC_ALL=C awk 'BEGIN { while (n < 8388608 - 200) { l = sprintf("line %07d of a long text, déjà vu € and more words here\n", i++); printf "%s", l; n += length(l) } }' \
  >"$work/body.txt"

# Two frames a stack keep the sanitizer's own store of stacks small (see longTextLabCommon.sh),
# and a small quarantine keeps freed memory from counting as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=2:quarantine_size_mb=16"

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
# rssOf PID: the resident memory of PID in KiB (nothing once it is gone).
rssOf() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null; }
# cpuOf PID: the processor time PID has used, in ticks.
cpuOf() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# settledPid PID SECONDS: PID has used less than a tenth of a processor over the last half
# second (what it was showing is in), waiting at most SECONDS.
settledPid() {
  local before after i
  before=$(cpuOf "$1")
  for ((i = 0; i < $2 * 2; i++)); do
    sleep 0.5
    after=$(cpuOf "$1")
    [ -n "$after" ] || return 1
    ((after - before < 5)) && return 0
    before=$after
  done
  return 1
}

# sampleRss PID FILE: the resident memory of PID every half second into FILE, until PID is gone
# or this is stopped; run apart, its process id in `sampler`.
sampleRss() {
  (while [ -e "/proc/$1" ]; do
    rssOf "$1"
    sleep 0.5
  done) >"$2" &
  sampler=$!
  labPids+=("$sampler")
}
stopSampler() {
  kill "$sampler" 2>/dev/null
  wait "$sampler" 2>/dev/null
}
# peakAboveMb FILE KB: the highest sample in FILE above KB, in MiB.
peakAboveMb() {
  local top
  top=$(sort -n "$1" | tail -1)
  echo $(((${top:-$2} - $2) / 1024))
}

# colleague K WHO ADDRESS SECONDS OUT [CHECK]: carl (peer K) sends WHO at ADDRESS a short alert
# every 2 s for SECONDS, "carl's alert N", each with a connection of its own; OUT gets a line for
# each, "delivered N" or "refused N: ANSWER". With CHECK, a command run with the text after each
# delivery (its time counted in the 2 s).
colleague() {
  local k=$1 who=$2 address=$3 seconds=$4 out=$5 check=${6:-} n=0 t0 start result
  local from
  from=$("$labTool" addr "$name" "$k")
  t0=$SECONDS
  : >"$out"
  while ((SECONDS - t0 < seconds)); do
    n=$((n + 1))
    start=$(nowMs)
    result=$("$labTool" exec "$name" "$k" "$peer" send carl "$from" "$who" "$address" \
      "carl's alert $n" 10 2>&1)
    if grep -qx delivered <<<"$result"; then
      echo "delivered $n" >>"$out"
      [ -z "$check" ] || "$check" "carl's alert $n" >>"$out"
    else
      echo "refused $n: $(tr '\n' ' ' <<<"$result")" >>"$out"
    fi
    sleep "$(awk -v ms=$(($(nowMs) - start)) 'BEGIN { s = (2000 - ms) / 1000; print (s > 0 ? s : 0) }')"
  done
}

# floodExpected FLOODOUT FROM: what the transcript holds of the alerts the flood's output
# FLOODOUT says were taken: for each, FROM's entry of its text and two line breaks.
floodExpected() {
  sed -n 's/^taken //p' "$1" |
    while read -r n; do printf '%s: flood %s\n' "$2" "$n"; cat "$work/body.txt"; printf '\n\n'; done
}

# keptWhole FILE FLOODOUT [CARLOUT]: FILE (a saved transcript or an archived one, its line
# breaks CR or LF) holds each of carl's delivered alerts (CARLOUT) as an entry of its own once, in
# the order sent, and around them every character of the flood's taken alerts (FLOODOUT), in
# order; prints what it found, and returns 1 when not.
keptWhole() {
  local file=$1 flood=$2 carl=${3:-} expected got size news lines n
  tr '\r' '\n' <"$file" >"$work/kept.txt"
  local ok=0
  if [ -n "$carl" ]; then
    lines=""
    for n in $(sed -n 's/^delivered //p' "$carl"); do
      news="carl: carl's alert $n"
      case $(grep -cxF -- "$news" "$work/kept.txt") in
        1) lines+=" $(grep -nxF -- "$news" "$work/kept.txt" | cut -d: -f1)" ;;
        0) echo "  carl's alert $n is missing" && ok=1 ;;
        *) echo "  carl's alert $n is there $(grep -cxF -- "$news" "$work/kept.txt") times" && ok=1 ;;
      esac
    done
    [ "$(tr ' ' '\n' <<<"$lines" | grep . | sort -n | tr '\n' ' ')" = "$(tr ' ' '\n' <<<"$lines" | grep . | tr '\n' ' ')" ] ||
      { echo "  carl's alerts are out of order"; ok=1; }
    # Each of carl's entries is its line and the empty line that ends it.
    awk '/^carl: carl.s alert [0-9]+$/ { skip = 2 } skip > 0 { skip--; next } { print }' \
      "$work/kept.txt" >"$work/kept-flood.txt"
  else
    mv "$work/kept.txt" "$work/kept-flood.txt"
  fi
  floodExpected "$flood" gamma >"$work/expected.txt"
  size=$(stat -c %s "$work/expected.txt")
  expected=$(sha256sum <"$work/expected.txt" | cut -d' ' -f1)
  got=$(head -c "$size" "$work/kept-flood.txt" | sha256sum | cut -d' ' -f1)
  if [ "$got" != "$expected" ]; then
    echo "  the flood's $(grep -c '^taken ' "$flood") alerts taken ($size bytes) differ from" \
      "what is kept ($(stat -c %s "$work/kept-flood.txt") bytes without carl's;" \
      "$(grep -c '^gamma: flood [0-9]*$' "$work/kept-flood.txt") alerts' first lines)"
    ok=1
  fi
  rm -f "$work/kept.txt" "$work/kept-flood.txt" "$work/expected.txt"
  return $ok
}

# storedMessages STORAGE: the files of STORAGE's message store, oldest id first (not the
# store's temporaries).
storedMessages() {
  ls "$1/Data/messages" 2>/dev/null | grep -E '^[0-9]+$' | sort -n | sed "s|^|$1/Data/messages/|"
}

# storedText FILE: the text of the stored message FILE (an archived transcript: one typed line
# whose line breaks are CRs).
storedText() {
  perl -0777 -ne '$k = q{\ntext\ns}; $i = index($_, $k); if ($i >= 0) { $i += length $k;
    $j = index($_, "\\", $i); print substr($_, $i, ($j < 0 ? length($_) : $j) - $i) }' "$1"
}

# archivedText STORAGE OUT: the text of the newest message in STORAGE's message store into OUT;
# 1 when there is none.
archivedText() {
  local newest
  newest=$(storedMessages "$1" | tail -1)
  [ -n "$newest" ] || return 1
  storedText "$newest" >"$2"
  [ -s "$2" ]
}
