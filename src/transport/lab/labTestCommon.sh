# Shared by the transport's lab tests (sourced, not run). After `labTestBegin TEST NAME`:
# the test is skipped unless run as root, `$work` is a private temporary folder, the lab named
# `$name` lives under it, and on any way out the processes listed in `labPids` are stopped, the
# lab is torn down and the folder removed. `labTestUp N [--avahi]` makes the lab with N peers
# and sets `$subnet` (for instance 10.231.7.0/24). `waitFor FILE SECONDS TEXT` waits for a
# fixed text in a file; `newWindow SECONDS TITLE [IDS]` for a window on the X display. Expects
# `$labTool`.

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

# Waits up to $2 seconds for the fixed string $3 in file $1.
waitFor() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -qF -- "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $1 seconds for a visible window whose title matches the regular expression $2 and
# whose id is not among the ids in $3; prints its id.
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
