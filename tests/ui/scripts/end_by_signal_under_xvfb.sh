#!/usr/bin/env bash
# The system ends the real program while a test heats: Orvalis_MC on the simulated
# instrument at 60 times its speed, on a virtual X display and a fresh data root, a test
# started as an operator would, then SIGTERM (what `kill` sends, and a logout or system
# shutdown). The program must end on its own with 0, without a window waiting for an
# answer, after the ordered end: the test ended and logged, the session's end in the test
# log, the settings file and the parameter file's backup written.
# Usage: end_by_signal_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

fail() {
  echo "FAILED: $*"
  echo "--- the test log's end"
  tail -n 30 "$log" 2>/dev/null
  echo "--- program output"
  cat "$work"/out* 2>/dev/null
  exit 1
}
start_heating_test "$work/out1"
touch "$work/signal-sent"
sleep 1
kill -TERM "$program_pid" || fail "the program was gone before the signal"
echo "SIGTERM sent while the test heats"

wait_for_exit 30 SIGTERM
[ $rc -eq 0 ] || fail "the program ended with $rc"

expect_ordered_end_by_system TERM "$work/signal-sent" "Ongoing Test Terminated" "running test's end"
echo "passed"
