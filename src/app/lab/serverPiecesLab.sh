#!/usr/bin/env bash
# A server passes on a long text exactly, wherever its store cuts the text into pieces. A store
# writes a long value a piece at a time, and reads a stored message back the same way: a piece
# that ends between a CR and its LF, or between the halves of a character written as two UTF-16
# units (an emoji), leaves a file whose line ends early (the message is lost: it cannot be read
# back to be passed on) or a character made "?" (the message is changed). Alpha (peer 1) is the
# real program serving the office, beta (peer 2) the real program as the colleague (alert windows
# off, so that everything goes to the transcript; "Always archive transcript on hang up" on, no
# note asked), both offscreen; wes (peer 3) is a test peer that hands alpha one alert at a time to
# pass on to beta ("forward" alpha:beta), as a client of alpha does. Two alerts, each a log of
# 7.5 Mi characters (UTF-16 units, as the program counts) in lines of 60 to 100 characters with
# CR LF line ends, some with "é", "€" and backslashes:
#   breaks  with a CR LF across characters 3,145,727 and 3,145,728 of the text, and another across
#           7,340,031 and 7,340,032 (three and seven pieces of 1 Mi characters);
#   emoji   with an emoji across the same places.
# For each: alpha answers "+", and beta shows it within 120 s; at the end beta quits (SIGTERM), and
# her archive holds each text once, character for character as sent (each CR LF as the transcript
# keeps a line break, a CR); alpha logged no failed delivery. Prints "figure server_pieces_ms KIND
# MS" from the hand-over to beta's showing.
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverPiecesLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_server_pieces_lab
labNeedTools "$test" perl cmp
labTestBegin "$test" spieces
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
alphaLog="$(data 1)/log" betaLog="$(data 2)/log"
labOutputs=(a.out b.out wes.out "$alphaLog" "$betaLog")
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) B=$("$labTool" addr "$name" 2) W=$("$labTool" addr "$name" 3)
# shellcheck source=keptTextLabCommon.sh
. "$(dirname "$0")/keptTextLabCommon.sh"

# logText KIND: the body of the alert KIND (UTF-8) on standard output: "KIND: " and lines of a log
# until the text is 7.5 Mi characters long, with a CR LF (breaks) or an emoji (emoji) across each
# of the two places named above. The text wes sends is "[hand 1]", the body and "[end 1]": the
# places are counted from the text's start. It checks itself where they fall.
logText() {
  perl -CO -Mutf8 -MEncode -e '
    my ($kind, $units, $offset, @cuts) = @ARGV;
    my @who = qw(alpha beta carl dave meg ned olga pia wes);
    my @what = ("delivered to", "queued for", "returned to", "retried for", "pinged by",
      "refused by", "handed on to", "archived for");
    my ($out, $at, $n) = ("", $offset, 0);
    sub add {
      my $l = shift;
      my $astral = () = $l =~ /[\x{10000}-\x{10FFFF}]/g;
      $out .= "$l\r\n";
      $at += length($l) + 2 + $astral;
    }
    # A line of 60 to 100 characters.
    sub logLine {
      my $l = sprintf("2026-12-18 09:%02d:%02d.%03d [%06d] message %d %s %s, déjà vu € ",
        ($n / 60) % 60, $n % 60, $n % 1000, $n, 1000 + $n * 7, $what[$n % 8], $who[$n % 9]);
      $l .= "C:\\Quillet\\log " if $n % 17 == 0;
      my $want = 60 + ($n * 37) % 41;
      $l .= "." x ($want - length $l) if length $l < $want;
      $n++;
      return substr($l, 0, $want);
    }
    $out = "$kind: ";
    $at += length $out;
    for my $cut (@cuts) {
      add(logLine()) while $cut - 1 - $at >= 162;
      # The line that ends (breaks) or holds the emoji (emoji) on the cut: 60 to 161 characters
      # before it.
      my $r = $cut - 1 - $at;
      my $head = substr(logLine() . ("-" x 100), 0, $r);
      add($kind eq "emoji" ? "$head\x{1F4CE} attached" : $head);
    }
    add(logLine()) while $at < $units;
    my $wide = encode("UTF-16LE", ("." x $offset) . $out);
    for my $cut (@cuts) {
      my $two = substr($wide, 2 * ($cut - 1), 4);
      die "no CR LF across $cut\n" if $kind eq "breaks" && $two ne "\r\0\n\0";
      die "no emoji across $cut\n" if $kind eq "emoji" && $two ne encode("UTF-16LE", "\x{1F4CE}");
    }
    print $out;' "$1" 7864320 "${#prefix}" 3145728 7340032
}
prefix="[hand 1]"
kinds=(breaks emoji)
for kind in "${kinds[@]}"; do
  logText "$kind" >"$work/$kind.txt" || fail "the text $kind could not be made"
done

serverPassingToBeta

faults=""
for kind in "${kinds[@]}"; do
  t0=$(nowMs)
  QUILLET_LAB_TEXT_FILE="$work/$kind.txt" \
    "$labTool" exec "$name" 3 "$peer" hand wes "$W" alpha "$A" beta 1 120 >"$work/wes-$kind.out" 2>&1
  cat "$work/wes-$kind.out" >>"$work/wes.out"
  grep -q '^taken 1 ' "$work/wes-$kind.out" || {
    faults+=" alpha did not take $kind: $(tr '\n' ' ' <"$work/wes-$kind.out");"
    continue
  }
  if waitForText "$work/b.out" 120 "$prefix$kind: "; then
    echo "figure server_pieces_ms $kind $(($(nowMs) - t0))"
  else
    faults+=" beta did not show $kind within 120 s;"
  fi
done

# Beta's archive at her quit holds each text once, character for character.
betaPid=$(programPid 2) || fail "$faults beta's process is gone"
kill -TERM "$betaPid"
waitFor 120 eval "! kill -0 $betaPid 2>/dev/null" || fail "beta did not end after the end signal"
newest=$(storedMessages "$(dirname "$(data 2)")" | tail -1)
[ -n "$newest" ] || fail "$faults beta archived nothing"
cp "$newest" "$work/beta-archive"
# The archived transcript's text, the store's two escapings undone (the line's, then the
# value's); the transcript keeps each line break of a text as a CR.
perl -0777 -ne 's/\r\n\z//; substr($_, 0, 6, ""); s/\\(\\|n)/$1 eq "n" ? "\r\n" : "\\"/ge;
  my @l = split(/\r\n/, $_, -1); for (my $k = 0; $k + 1 < @l; $k += 2) { next if $l[$k] ne "text";
  my $t = substr($l[$k + 1], 1); $t =~ s/\\(\\|n)/$1 eq "n" ? "\r\n" : "\\"/ge; print $t; last }' \
  "$work/beta-archive" >"$work/transcript.txt"
for kind in "${kinds[@]}"; do
  perl -0777 -e 'open(F, "<", $ARGV[0]) or die; $want = $ARGV[2] . <F> . "[end 1]";
    $want =~ s/\r\n/\r/g; open(G, "<", $ARGV[1]) or die; $_ = <G>;
    $n = () = /\Q$ARGV[2]$ARGV[3]: /g; $at = index($_, $want); $from = "";
    if ($at < 0 && ($m = index($_, "$ARGV[2]$ARGV[3]: ")) >= 0) {
      $i = 0; $i++ while $i < length($want) && substr($_, $m + $i, 1) eq substr($want, $i, 1);
      $from = " from byte $i on: [" . substr($_, $m + $i - 8, 24) =~ s/\r/|/gr . "]" }
    print "$ARGV[3] at beta: $n time(s), ", ($at >= 0 ? "exactly" : "not as sent$from"), "\n"' \
    "$work/$kind.txt" "$work/transcript.txt" "$prefix" "$kind"
done >"$work/beta-kinds.out"
cat "$work/beta-kinds.out"
grep -qv ' 1 time(s), exactly$' "$work/beta-kinds.out" &&
  faults+=" beta's archive does not hold each text once as sent;"
grep -F "Delivery to beta failed" "$alphaLog" && faults+=" alpha failed a delivery to beta;"
[ -z "$faults" ] || fail "$faults"
echo "PASS"
