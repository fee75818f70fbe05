#!/usr/bin/env bash
# A server passes on the largest messages a peer may send, to a real colleague on a busy machine:
# each arrives once and whole. Alpha (peer 1) is the real program serving the office, beta (peer
# 2) the real program as the colleague (alert windows off, so that everything goes to the
# transcript; "Always archive transcript on hang up" on, no note asked), both offscreen; wes (peer
# 3) is a test peer that hands alpha one alert at a time to pass on to beta and to himself
# ("forward" alpha:beta;wes), as a client of alpha does. Four alerts, as wide as a receiver takes (4 KiB under
# its limits of 16 MiB a value and 32 MiB in all, for the keys a server adds and a return's
# notice):
#   plain           a text of 16 MiB of words;
#   backslashes     a text of 16 MiB of "\a", which a peer may send as two bytes each and the
#                   store holds escaped twice (five bytes each);
#   plain+note      the plain text and a "note" of 16 MiB of "\a";
#   backslashes+note the text and the note of "\a".
# Two busy loops run meanwhile. For each: alpha answers "+", beta shows it within 120 s, and the
# copy alpha passes on to wes holds the text and the note as sent (and no note where none was
# sent: beta keeps no note to look at); at the end beta quits (SIGTERM), its archive holds each
# text once and whole, and alpha logged no failed delivery. Prints "figure server_large_ms KIND
# MS" from the hand-over to beta's showing.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverLargeLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_server_large_lab
labNeedTools "$test" perl sha256sum
labTestBegin "$test" slarge
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
alphaLog="$(data 1)/log" betaLog="$(data 2)/log"
labOutputs=(a.out b.out wes.out "$alphaLog" "$betaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) B=$("$labTool" addr "$name" 2) W=$("$labTool" addr "$name" 3)
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

serverPassingToBeta

# The contents, each 4 KiB short of 16 MiB on the wire, and unique by their first words (the
# kind's name).
limit=$((16 * 1024 * 1024 - 4096))
plain() {
  perl -e '$w = "minutes of the weekly meeting on the office move, "; $l = "";
    while (length($l) < $ARGV[1]) { $l .= $w . "\r" } print "$ARGV[0]: ", substr($l, 0, $ARGV[1] - 2 - length($ARGV[0]))' "$@"
}
backslashes() { perl -e 'print "$ARGV[0]: ", "\\a" x (($ARGV[1] - 2 - length($ARGV[0])) / 2)' "$@"; }
plain plain "$limit" >"$work/plain.txt"
backslashes backslashes "$limit" >"$work/backslashes.txt"
plain plain+note "$limit" >"$work/plain+note.txt"
backslashes backslashes+note "$limit" >"$work/backslashes+note.txt"
perl -e 'print "\\a" x ($ARGV[0] / 2)' "$limit" >"$work/note.txt"

for i in 1 2; do
  (end=$((SECONDS + 600)); while ((SECONDS < end)); do :; done) &
  labPids+=($!)
done

faults=""
kinds=(plain backslashes plain+note backslashes+note)
for kind in "${kinds[@]}"; do
  note=""
  [ "$kind" = "${kind%+note}" ] || note="$work/note.txt"
  t0=$(nowMs)
  # Wes is one of the alert's recipients too: the copy alpha passes on to him shows the note.
  QUILLET_LAB_TEXT_FILE="$work/$kind.txt" QUILLET_LAB_NOTE_FILE=$note QUILLET_LAB_RETURN_SECONDS=120 \
    "$labTool" exec "$name" 3 "$peer" hand wes "$W" alpha "$A" "beta;wes" 1 240 \
    >"$work/wes-$kind.out" 2>&1 &
  hander=$!
  labPids+=("$hander")
  waitFor 240 eval "grep -q '^taken 1 ' '$work/wes-$kind.out' || ! kill -0 $hander 2>/dev/null"
  if ! grep -q '^taken 1 ' "$work/wes-$kind.out"; then
    wait "$hander"
    faults+=" alpha did not take $kind: $(tr '\n' ' ' <"$work/wes-$kind.out");"
    continue
  fi
  if waitForText "$work/b.out" 120 "[hand 1]$kind: "; then
    echo "figure server_large_ms $kind $(($(nowMs) - t0))"
  else
    faults+=" beta did not show $kind within 120 s;"
  fi
  wait "$hander"
  cat "$work/wes-$kind.out" >>"$work/wes.out"
  grep -q '^passed 1 [0-9]* whole$' "$work/wes-$kind.out" ||
    faults+=" alpha did not pass $kind on to wes as sent: $(grep -E '^(passed|returned) ' \
      "$work/wes-$kind.out");"
done

# Beta's archive at her quit holds each text once and whole.
pid=$(programPid 2) || fail "$faults beta's process is gone"
kill -TERM "$pid"
waitFor 120 eval "! kill -0 $pid 2>/dev/null" || fail "beta did not end after the end signal"
newest=$(ls "$(data 2)/messages" 2>/dev/null | grep -E '^[0-9]+$' | sort -n | tail -1)
[ -n "$newest" ] || fail "$faults beta archived nothing"
# The archived transcript's text, undoing the store's two escapings.
perl -0777 -ne 's/\r\n\z//; substr($_, 0, 6, ""); s/\\(\\|n)/$1 eq "n" ? "\r\n" : "\\"/ge;
  my @l = split(/\r\n/, $_, -1); for (my $k = 0; $k + 1 < @l; $k += 2) { next if $l[$k] ne "text";
  my $t = substr($l[$k + 1], 1); $t =~ s/\\(\\|n)/$1 eq "n" ? "\r\n" : "\\"/ge; print $t; last }' \
  "$(data 2)/messages/$newest" >"$work/archived.txt"
# Each text stands once between its marks, whole: line breaks read alike however kept.
for kind in "${kinds[@]}"; do
  perl -0777 -e 'local $/; open(F, "<", $ARGV[0]); $want = <F>; open(G, "<", $ARGV[1]);
    $_ = <G>; s/\r\n?/\n/g; $want =~ s/\r\n?/\n/g; $mark = "[hand 1]" . $ARGV[2] . ": ";
    $n = 0; $whole = 0; $at = -1;
    while (($at = index($_, $mark, $at + 1)) >= 0) { $n++;
      $whole = substr($_, $at + 8, length($want) + 7) eq $want . "[end 1]" ? 1 : 0 }
    print "$ARGV[2] at beta: $n time(s), whole $whole\n"' \
    "$work/$kind.txt" "$work/archived.txt" "$kind"
done >"$work/beta-kinds.out"
cat "$work/beta-kinds.out"
grep -qv ' 1 time(s), whole 1$' "$work/beta-kinds.out" &&
  faults+=" beta's archive does not hold each text once and whole;"
grep -F "Delivery to beta failed" "$alphaLog" && faults+=" alpha failed a delivery to beta;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
