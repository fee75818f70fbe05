#!/usr/bin/env bash
# Every lab tool answers "--help" and "-h" with its usage on standard output (exit 0), and an
# option it does not take, where a mode, a name, an address or a number belongs, with its usage
# on standard error (exit 2); either way it does nothing else. Run here outside any lab, with a
# home of its own that must stay empty: a tool that took "--help" for a user's name would write
# an identity there.
# Usage: labToolsUsageTest.sh APPLABSEED APPLABIDENTITY APPLABPEER HOSTILELABPEER USERSLABSEED
#          ARCHIVELABSEED MESSAGINGLABPEER BONJOURLABPEER SCANNERLABPEER UDPNOTIFIERLABPEER
set -u
(($# == 10)) || {
  echo "usage: labToolsUsageTest.sh APPLABSEED APPLABIDENTITY APPLABPEER HOSTILELABPEER" \
    "USERSLABSEED ARCHIVELABSEED MESSAGINGLABPEER BONJOURLABPEER SCANNERLABPEER" \
    "UDPNOTIFIERLABPEER"
  exit 2
}
tools=("$@")
home=$(mktemp -d /tmp/quillet-lab-usage.XXXXXX)
trap 'rm -rf -- "$home"' EXIT
unset QUILLET_LAB_PEER QUILLET_LAB_ADDR
export HOME=$home/home XDG_DATA_HOME=$home/home/data XDG_CONFIG_HOME=$home/home/config \
  XDG_CACHE_HOME=$home/home/cache QT_QPA_PLATFORM=offscreen
mkdir "$HOME"
failures=0

# expect STATUS TOOL ARG...: TOOL run with ARGs ends with STATUS, its usage on standard output for
# 0 and on standard error for 2, and leaves the home empty.
expect() {
  local want=$1 tool=$2 got usageIn
  shift 2
  timeout 60 "$tool" "$@" >"$home/out" 2>"$home/err"
  got=$?
  usageIn=$([ "$want" = 0 ] && echo out || echo err)
  if [ "$got" != "$want" ]; then
    echo "FAIL: $(basename "$tool") $* ended with $got, not $want"
    failures=$((failures + 1))
  elif ! grep -q '^usage: ' "$home/$usageIn"; then
    echo "FAIL: $(basename "$tool") $* printed no usage on standard $usageIn"
    failures=$((failures + 1))
  fi
  if [ -n "$(ls -A "$HOME")" ]; then
    echo "FAIL: $(basename "$tool") $* wrote into the home: $(find "$HOME" -type f | head -3)"
    failures=$((failures + 1))
    rm -rf -- "${HOME:?}"/* "${HOME:?}"/.[!.]* 2>/dev/null
  fi
}

for tool in "${tools[@]}"; do
  expect 0 "$tool" --help
  expect 0 "$tool" -h
  expect 2 "$tool" --no-such-option
done
seed=${tools[0]} identity=${tools[1]} peer=${tools[2]} users=${tools[4]} archive=${tools[5]}
# Where a name, a value, a number or an address belongs.
expect 0 "$seed" bob --help
expect 2 "$seed" bob --user --help
expect 2 "$seed" bob --former-name -x
expect 0 "$identity" name --help
expect 0 "$peer" send gamma --help
expect 2 "$peer" push walt 10.0.0.3 bob -x
expect 2 "$users" --admins --help
expect 2 "$users" --group --help "a;b"
expect 2 "$archive" seed -x needle
expect 0 "$archive" seed 10 needle -h
((failures == 0)) || exit 1
echo "PASS"
