#!/usr/bin/env bash
# An office of 20 copies of the real program starting at once in a lab (`lab office`): within
# the lab's minute, every copy lists every other as available.
# Usage: officeLab.sh LAB QUILLET. The program's lab tools (appLabSeed, appLabPeer) lie in lab/
# beside QUILLET. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2
if [ "$(id -u)" != 0 ]; then
  echo "app_lab_office: skipped: needs root (network namespaces)"
  exit 0
fi
work=$(mktemp -d /tmp/quillet-office-lab.XXXXXX)
trap 'rm -rf -- "$work"' EXIT
# The office removes its lab and puts the host's limits back however it ends.
QUILLET_LAB_DIR="$work" timeout -k 30 150 "$labTool" office 20 --converge-only --name "office$$" \
  --program "$quillet" >"$work/office.out" 2>&1
status=$?
cat "$work/office.out"
[ "$status" = 0 ] || {
  echo "FAIL: lab office ended with status $status"
  exit 1
}
grep -qx "pairs_missing 0" "$work/office.out" || {
  echo "FAIL: some copies do not list others"
  exit 1
}
grep -qE "^converged_s [0-9.]+$" "$work/office.out" || {
  echo "FAIL: no convergence"
  exit 1
}
echo "PASS"
