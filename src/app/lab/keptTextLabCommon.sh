# Shared by the lab tests of received text kept, handed on and archived (sourced after
# labTestCommon.sh, not run): the flood's text, the colleague's short alerts, memory samples, and
# the checks that a transcript saved or archived holds every text answered "+", in order.
# Expects `$labTool`, `$name`, `$peer` and `$work`.

# floodBody FORMAT: the flood's text `$work/body.txt`, 8 MiB (UTF-8) of lines made by awk's
# sprintf of FORMAT and the line's number, some of their characters two and three bytes, and no
# backslash (so that a message store escapes nothing in it). The flood begins each alert with a
# line "flood N" of its own, and makes every "{N}" in the text N.
floodBody() {
  LC_ALL=C awk -v format="$1" 'BEGIN { while (n < 8388608 - 200) {
    l = sprintf(format "\n", i++); printf "%s", l; n += length(l) } }' >"$work/body.txt"
}
floodBody 'line %07d of a long text, déjà vu € and more words here'
# Every line numbered with its alert: any stretch of the transcript's view, a copy of it or a
# transcript saved tells which of the flood's alerts it belongs to, and so which came first.
numberedFlood='line %07d of flood {N}, a long text, déjà vu € and more words here'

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

# lastFlood FLOODOUT: the number of the flood's latest alert answered, taken or refused, by the
# flood's output FLOODOUT (0 before the first).
lastFlood() {
  sed -n 's/^\(taken\|refused\) \([0-9]*\).*/\2/p' "$1" | tail -1 | grep . || echo 0
}

# carlSends K WHO ADDRESS N OUT [FLOODOUT]: carl (peer K) sends WHO at ADDRESS "carl's alert N"
# with a connection of its own; OUT gets "delivered N" or "refused N: ANSWER". With FLOODOUT, the
# output of a flood to WHO, a delivery adds "between N LO NEXT": the flood's alerts numbered LO
# and below were answered before carl's, and those numbered above NEXT after it. The flood sends
# its next alert only once it has printed the answer to the one before, so NEXT, one past the
# last it had printed once carl's answer came, is the one alert that may be either: answered
# after carl's unless its answer came within the moment it took to print.
carlSends() {
  local k=$1 who=$2 address=$3 n=$4 out=$5 flood=${6:-} from before result
  from=$("$labTool" addr "$name" "$k")
  [ -z "$flood" ] || before=$(lastFlood "$flood")
  result=$("$labTool" exec "$name" "$k" "$peer" send carl "$from" "$who" "$address" \
    "carl's alert $n" 10 2>&1)
  if grep -qx delivered <<<"$result"; then
    echo "delivered $n" >>"$out"
    [ -z "$flood" ] || echo "between $n $before $(($(lastFlood "$flood") + 1))" >>"$out"
    return 0
  fi
  echo "refused $n: $(tr '\n' ' ' <<<"$result")" >>"$out"
  return 1
}

# colleague K WHO ADDRESS SECONDS OUT [CHECK [FLOODOUT]]: carl (peer K) sends WHO at ADDRESS a
# short alert every 2 s for SECONDS (ending sooner once the file `colleagueUntil` names is there,
# when it names one), "carl's alert N" (carlSends); each delivery adds "sent N MS" to OUT, MS when
# that send began. With CHECK, a command run after each delivery with the text and, with
# FLOODOUT, where it stands among the flood's alerts (LO and NEXT of carlSends); its time is
# counted in the 2 s.
colleague() {
  local k=$1 who=$2 address=$3 seconds=$4 out=$5 check=${6:-} flood=${7:-} n=0 t0 start lo next
  t0=$SECONDS
  : >"$out"
  while ((SECONDS - t0 < seconds)) && ! [ -e "${colleagueUntil:-/nonexistent}" ]; do
    n=$((n + 1))
    start=$(nowMs)
    if carlSends "$k" "$who" "$address" "$n" "$out" "$flood" && echo "sent $n $start" >>"$out" &&
      [ -n "$check" ]; then
      read -r lo next <<<"$(sed -n "s/^between $n //p" "$out")"
      "$check" "carl's alert $n" ${lo:+"$lo"} ${next:+"$next"} >>"$out"
    fi
    sleep "$(awk -v ms=$(($(nowMs) - start)) 'BEGIN { s = (2000 - ms) / 1000; print (s > 0 ? s : 0) }')"
  done
}

# lookAtView WINDOW LINE LO NEXT [SECONDS]: copies what the transcript's view in the main window
# WINDOW shows (a click, Select All and Copy, real X input; the clipboard read within SECONDS, 2
# by default, which is not counted in the time shown: reading tens of MiB off it may take long on
# a busy machine) and judges where the entry LINE stands there among the flood's numbered alerts
# (numberedFlood): those numbered LO and below were answered before it, those above NEXT after it,
# and NEXT after it but in a moment's race (carlSends). Sets `copiedAt` (ms, when Copy was
# pressed) and `verdict`:
#   "once": LINE once, with no line of an alert numbered above NEXT before it and none of LO or
#     less after it;
#   "behind K": no LINE, and nothing but the end of alert K, NEXT or later. The view shows only
#     the end of a text longer than it, so K's start took LINE out of view with all that was
#     shown before; where LINE stands (before any alert above NEXT) the transcript saved shows;
#   "twice N", "misplaced after K", "misplaced before K": LINE in view, wrongly;
#   empty: LINE is not in view (yet).
lookAtView() {
  local window=$1 line=$2 lo=$3 next=$4 seconds=${5:-2}
  timeout 5 xdotool windowactivate --sync "$window" mousemove --window "$window" 100 150 \
    click 1 key ctrl+a ctrl+c >/dev/null 2>&1
  copiedAt=$(nowMs)
  timeout "$seconds" xclip -o -selection clipboard 2>/dev/null | tr '\r' '\n' >"$work/copied.txt"
  # A line of the flood's alert K is "gamma: flood K" or "line NNNNNNN of flood K, ..."; the first
  # line of the copy may be cut anywhere.
  verdict=$(awk -v line="$line" -v lo="$lo" -v maybe="$next" '
    function number(text) {
      if (text ~ /^gamma: flood [0-9]+$/) return substr(text, 14) + 0
      if (text ~ /^line [0-9]+ of flood [0-9]+, a long text, /) {
        split(text, word, /[ ,]/); return word[5] + 0
      }
      return 0
    }
    $0 == line { count++; next }
    { k = number($0) }
    k > 0 && count == 0 && k > before { before = k }
    k > 0 && count > 0 && (after == 0 || k < after) { after = k }
    k > 0 { if (only == "") only = k; else if (only != k) only = -1; lines++ }
    k == 0 && NR > 1 && $0 != "" { other = 1 }
    END {
      if (count > 1) print "twice " count
      else if (count == 1 && before > maybe) print "misplaced after " before
      else if (count == 1 && after > 0 && after <= lo) print "misplaced before " after
      else if (count == 1) print "once"
      else if (!other && lines >= 2 && only >= maybe) print "behind " only
    }' "$work/copied.txt")
}

# floodExpected FLOODOUT FROM: what the transcript holds of the alerts the flood's output
# FLOODOUT says were taken: for each, FROM's entry of its text (numbered, as the flood numbers it)
# and two line breaks.
floodExpected() {
  sed -n 's/^taken //p' "$1" |
    while read -r n; do
      printf '%s: flood %s\n' "$2" "$n"
      LC_ALL=C sed "s/{N}/$n/g" "$work/body.txt"
      printf '\n\n'
    done
}

# keptWhole FILE FLOODOUT [CARLOUT]: FILE (a saved transcript or an archived one, its line
# breaks CR or LF) holds each of carl's delivered alerts (CARLOUT) as an entry of its own once, in
# the order sent (and, where CARLOUT says which of the flood's alerts were answered before and
# after it, between them), and around them every character of the flood's taken alerts
# (FLOODOUT), in order; prints what it found, and returns 1 when not.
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
    # Answered before carl's, shown before it; answered after, shown after.
    if grep -q '^between ' "$carl"; then
      awk 'FNR == NR { if ($1 == "between") { lo[$2] = $3; maybe[$2] = $4 } next }
        /^gamma: flood [0-9]+$/ { at[substr($0, 14) + 0] = FNR; next }
        /^carl: carl.s alert [0-9]+$/ { split($0, w, " "); line[w[4] + 0] = FNR }
        END {
          for (n in lo) if (n in line) for (k in at) {
            if (k + 0 <= lo[n] + 0 && at[k] > line[n]) wrong = wrong "\n  carl\047s alert " n \
              " stands before the flood\047s alert " k ", answered before it"
            if (k + 0 > maybe[n] + 0 && at[k] < line[n]) wrong = wrong "\n  carl\047s alert " n \
              " stands after the flood\047s alert " k ", answered after it"
          }
          if (wrong != "") { print substr(wrong, 2); exit 1 }
        }' "$carl" "$work/kept.txt" || ok=1
    fi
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

# shownAt ECHO OUT: follows ECHO (the echo of a transcript, written a line at a time) from its
# present end, and writes "shown N MS" into OUT the first time a line holds "carl's alert N", MS
# when that line was read (the file is looked at every 50 ms); run apart, its process id in
# `shower`.
shownAt() {
  perl -MTime::HiRes=time,sleep -e '
    open(my $echo, "<", $ARGV[0]) or die "cannot read $ARGV[0]\n";
    open(my $out, ">", $ARGV[1]) or die "cannot write $ARGV[1]\n";
    $out->autoflush(1);
    seek($echo, 0, 2);
    my ($line, %seen) = ("");
    while (1) {
      while (defined(my $part = <$echo>)) {
        $line .= $part;
        next unless $line =~ /\n\z/;
        my $ms = int(time() * 1000);
        while ($line =~ /carl.s alert (\d+)/g) { print $out "shown $1 $ms\n" unless $seen{$1}++ }
        $line = "";
      }
      sleep 0.05;
      seek($echo, 0, 1);
    }' "$1" "$2" &
  shower=$!
  labPids+=("$shower")
}

# officeWatch PID SECONDS ECHO [UNTIL]: for SECONDS (or until the file UNTIL is there), dave
# (peer 4) pings alpha every 200 ms ($work/watch.out) and carl (peer 3) sends alpha an alert every
# 2 s ($work/carl.out), while alpha's (PID) resident memory is sampled from now (rss0 is what it
# was) and the moments its transcript's echo ECHO shows carl's alerts are taken
# ($work/shown.out); sets watcher and carl to their processes, for a `wait "$carl" "$watcher"`
# before officeJudged.
officeWatch() {
  rss0=$(rssOf "$1")
  sampleRss "$1" "$work/rss.out"
  shownAt "$3" "$work/shown.out"
  QUILLET_LAB_UNTIL_FILE=${4:-} "$labTool" exec "$name" 4 "$peer" watch dave \
    "$("$labTool" addr "$name" 4)" "$("$labTool" addr "$name" 1)" "$2" >"$work/watch.out" 2>&1 &
  watcher=$!
  labPids+=("$watcher")
  colleagueUntil=${4:-} colleague 3 alpha "$("$labTool" addr "$name" 1)" "$2" "$work/carl.out" &
  carl=$!
  labPids+=("$carl")
}

# allShown: every alert of carl's that alpha took has a moment shown.
allShown() {
  (($(sed -n 's/^delivered //p' "$work/carl.out" | sort -u | wc -l) <=
    $(sed -n 's/^shown \([0-9]*\) .*/\1/p' "$work/shown.out" | sort -u | wc -l)))
}

# officeJudged FIGURE MOSTMB: after officeWatch, stops the sampler and adds to `faults` what
# alpha did not keep to: its memory at most MOSTMB MiB above what it was ("figure
# FIGURE_rss_peak_mb"), no ping over 2 s or unanswered ("figure FIGURE_longest_ping_ms"), and each
# of carl's alerts it took shown within 10 s of its send ("figure FIGURE_longest_shown_ms"), judged
# by the moments the echo showed them: an alert shown late is late, whenever the watch ends.
officeJudged() {
  local peak longest unanswered over delivered last shown late missing
  stopSampler
  peak=$(peakAboveMb "$work/rss.out" "$rss0")
  echo "figure ${1}_rss_peak_mb $peak"
  ((peak <= $2)) || faults+=" alpha's memory rose $peak MiB;"
  longest=$(sed -n 's/^longest \([0-9]*\).*/\1/p' "$work/watch.out")
  unanswered=$(grep -c '^unanswered' "$work/watch.out")
  over=$(awk '$1 == "ping" && $3 > 2000' "$work/watch.out" | wc -l)
  echo "figure ${1}_longest_ping_ms ${longest:-none} ($unanswered unanswered, $over over 2 s of" \
    "$(grep -c '^ping ' "$work/watch.out"))"
  { [ -n "$longest" ] && ((longest <= 2000 && unanswered == 0)); } ||
    faults+=" a ping took ${longest:-ever} ms ($unanswered unanswered);"
  delivered=$(sed -n 's/^delivered //p' "$work/carl.out")
  [ -n "$delivered" ] || faults+=" alpha took none of carl's alerts;"
  # The last alerts sent may still be shown within their 10 s: no longer is waited for.
  last=$(sed -n 's/^sent [0-9]* //p' "$work/carl.out" | tail -1)
  while ! allShown && (($(nowMs) <= ${last:-0} + 10000)); do sleep 0.1; done
  kill "$shower" 2>/dev/null
  wait "$shower" 2>/dev/null
  # Each delivered alert: its send's start and the moment shown, late (over 10 s) or missing.
  shown=$(awk '$1 == "sent" { sent[$2] = $3 } $1 == "shown" { at[$2] = $3 }
    END {
      for (n in sent) {
        if (!(n in at)) { missing++; continue }
        d = at[n] - sent[n]; if (d > longest) longest = d; if (d > 10000) late++
      }
      printf "%d %d %d\n", longest, late, missing
    }' "$work/carl.out" "$work/shown.out")
  read -r longest late missing <<<"$shown"
  echo "figure ${1}_longest_shown_ms $longest"
  echo "carl: $(wc -w <<<"$delivered") alerts taken, $late shown over 10 s after the send," \
    "$missing not shown, $(grep -c '^refused' "$work/carl.out") refused"
  ((late == 0 && missing == 0)) ||
    faults+=" $late of carl's alerts alpha took were shown over 10 s after the send, $missing never;"
}

# programPid K: the process id of peer K's program `$quillet` (found by its storage folder); 1 when
# it is not running.
programPid() {
  local p
  for p in $(pgrep -f -- "$quillet"); do
    grep -qz "XDG_DATA_HOME=$QUILLET_LAB_DIR/$name/p$1/" "/proc/$p/environ" 2>/dev/null &&
      echo "$p" && return 0
  done
  return 1
}

# serverPassingToBeta: alpha (peer 1) serving and beta (peer 2) archiving at each hang-up, both
# the real program `$quillet` (outputs a.out and b.out in $work), once alpha passes mail on to
# beta. Peer 3 pings as wes; A, B and W are the three addresses.
serverPassingToBeta() {
  "$labTool" exec "$name" 1 "$seed" alpha --server --no-alert-windows --log-level 5 >/dev/null ||
    fail "seed alpha"
  "$labTool" exec "$name" 2 "$seed" beta --no-alert-windows --log-level 5 --archive-on-hangup \
    --no-archive-note >/dev/null || fail "seed beta"
  "$labTool" run "$name" 1 --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/a.out") 2>&1 &
  labPids+=($!)
  "$labTool" run "$name" 2 --program "$quillet" > >(stdbuf -oL cut -c -200 >"$work/b.out") 2>&1 &
  labPids+=($!)
  # Alpha passes mail on to beta once it has heard her: her ping of alpha's address is the sign.
  waitFor 60 "$labTool" exec "$name" 3 "$peer" ping wes "$W" alpha "$A" 5 >/dev/null ||
    fail "alpha does not answer"
  waitFor 60 "$labTool" exec "$name" 3 "$peer" ping wes "$W" beta "$B" 5 >/dev/null ||
    fail "beta does not answer"
  waitForText "$QUILLET_LAB_DIR/$name/p1/data/Quillet 5 users" 60 beta ||
    fail "alpha's list of users does not name beta"
  sleep 3
}
