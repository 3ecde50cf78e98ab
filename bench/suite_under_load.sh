#!/usr/bin/env bash
# Every test (ctest, as the README's test command runs it) beside twice as many busy processes
# as the machine has cores: no test's verdict may depend on the machine's load. Prints the load
# seen while the tests ran and the time they took, and ends with ctest's status. What it
# started ends with it, however it ends.
# Usage: bench/suite_under_load.sh [ctest arguments, e.g. -R EndSignals]. The tests are those
# built in $ORVALIS_BUILD_DIR, by default build-test/ in the source tree (scripts/test.sh
# builds them there).
set -uo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVALIS_BUILD_DIR:-$src/build-test}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no tests built in $build (bash scripts/test.sh builds them)"; exit 2; }
cores="$(nproc)"
loads="$(mktemp)"

# The busy processes and the load's reader, then ctest while it runs: each ended by its id.
started=()
ctest_pid=""
end_started() {
  local pid
  # shellcheck disable=SC2086  # no ctest: no id
  for pid in "${started[@]}" $ctest_pid; do kill "$pid" 2>/dev/null; done
  for pid in "${started[@]}" $ctest_pid; do wait "$pid" 2>/dev/null; done
  started=() ctest_pid=""
  rm -f "$loads"
}
trap end_started EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq $((2 * cores))); do
  sha256sum /dev/zero >/dev/null &
  started+=($!)
done
echo "$((2 * cores)) busy processes beside the tests, on $cores cores"
# The one-minute load average every ten seconds, and once more at the end.
while sleep 10; do cut -d' ' -f1 /proc/loadavg >>"$loads"; done &
started+=($!)

# As scripts/test.sh runs them.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$src/tests/lsan.supp}"
begun=$SECONDS
# In the background, so that a signal to this script is taken while the tests run.
(cd "$build" && exec ctest --output-on-failure -j "$cores" "$@") &
ctest_pid=$!
status=0
wait "$ctest_pid" || status=$?
ctest_pid=""
took=$((SECONDS - begun))
cut -d' ' -f1 /proc/loadavg >>"$loads"

awk -v took="$took" -v status="$status" '
  { sum += $1; n++; if (n == 1 || $1 < low) low = $1; if ($1 > high) high = $1 }
  END {
    printf "ctest ended with %d after %d min %d s; ", status, took / 60, took % 60
    printf "load average (1 min) %.1f to %.1f, mean %.1f\n", low, high, sum / n
  }' "$loads"
exit "$status"
