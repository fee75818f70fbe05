# Shared by the lab tests of long texts received (sourced after labTestCommon.sh, not run): the
# texts gamma sends, and what alpha (the real program, process `$alphaPid`) holds and does.

# The body of every text in `$work/body.txt`: 8 MiB (UTF-8) in lines of words, some of two and
# three bytes a character, and no backslash. text N: a text of its own, the body after a line of
# its number, so that the order shows where it arrives.
LC_ALL=C awk 'BEGIN { while (n < 8388608 - 200) { l = sprintf("line %07d of a long text, déjà vu € and more words here\n", i++); printf "%s", l; n += length(l) } }' \
  >"$work/body.txt"
text() { printf 'alert %02d\n' "$1"; cat "$work/body.txt"; }

# Under AddressSanitizer (the build the tests run) every allocation keeps its call stack, and
# stacks through libraries built without frame pointers come out new nearly every time: the
# sanitizer's own store of them grows by megabytes with each long text shown, which is not the
# program's memory. Two frames a stack keep that store to a few thousand.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=2"

# alpha's resident memory in KiB, and the processor time it has used in ticks.
rssKb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$alphaPid/status"; }
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$alphaPid/stat"; }
# settled: alpha has used less than a tenth of a processor over the last half second, so what it
# was showing is in (bounded: 2 minutes).
settled() {
  local before after i
  before=$(cpuTicks)
  for ((i = 0; i < 240; i++)); do
    sleep 0.5
    after=$(cpuTicks)
    ((after - before < 5)) && return 0
    before=$after
  done
  return 1
}
