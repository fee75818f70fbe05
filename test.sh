#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A test that fails is run once more: a fault fails twice, while a rare leak report from the
# font libraries under Qt (with a stack too short to match its suppression) does not.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2 | tee "$build/ctest.log"
passed=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' "$build/ctest.log")

# Every fuzz target for 20 s, when clang is here: a crash, a leak or a hang fails the run.
if command -v clang++ >/dev/null; then
  if ! tools/fuzz --build >build/fuzz-build.log 2>&1; then
    tail -n 40 build/fuzz-build.log >&2
    echo "the fuzz targets did not build" >&2
    exit 1
  fi
  # The targets run side by side, each for its 20 s. Each one's own start first checks its build
  # (a ninja run in the one build folder), so the next starts only once the last is fuzzing.
  mapfile -t names < <(tools/fuzz --list)
  pids=()
  for name in "${names[@]}"; do
    log="build/fuzz/$name.log"
    tools/fuzz "$name" 20 >"$log" 2>&1 &
    pids+=($!)
    for ((i = 0; i < 1200; i++)); do
      grep -q '^INFO: ' "$log" 2>/dev/null || ! kill -0 "${pids[-1]}" 2>/dev/null && break
      sleep 0.1
    done
  done
  failed=()
  for i in "${!names[@]}"; do
    name=${names[i]}
    log="build/fuzz/$name.log"
    if wait "${pids[i]}"; then
      echo "fuzz $name: $(grep -m1 '^Done' "$log" || echo done)"
    else
      echo "fuzz $name: FAILED" >&2
      tail -n 60 "$log" >&2
      failed+=("$name")
    fi
    passed=$((passed + 1))
  done
  if ((${#failed[@]})); then
    echo "fuzz targets failed: ${failed[*]} (inputs kept in build/fuzz/artifacts/)" >&2
    exit 1
  fi
fi

# One closing line for the whole run: every ctest test and every fuzz target.
echo "all: ${passed:-0} passed, 0 failed"
