#!/usr/bin/env bash
# The older models' program started by the README's command on a virtual X display and a
# fresh data root, its start-up windows answered with xdotool as an operator would.
# Checks that it reaches the ready state on the simulated model-9100 instrument, ends in
# order on SIGTERM with 0 and leaves the parameter file with the older program's 17 scale
# keys. It waits for the states it needs, never for a time a slow machine may not meet.
# Usage: run_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb or xdotool).
set -uo pipefail
src="$1"
build="$2"
source "$src/tests/ui/scripts/xvfb_common.sh"

# The README's command for the older program, in place of the newer one's.
start() {  # output file, then the program's arguments
  local out="$1"
  shift
  bash "$src/scripts/run-older.sh" "$@" >"$out" 2>&1 &
  program_pid=$!
}

log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
start "$work/out1" --quit-after 600  # a net for a program that never ends
wait_for_ready_window
kill -TERM "$program_pid" || fail "the program was gone before the signal"
wait_for_exit 60 SIGTERM
[ $rc -eq 0 ] || fail "the program ended with $rc"

[ -f "$log" ] || fail "no test log"
grep -q "Launched: " "$log" || fail "no launch record in the test log"
grep -q "Conduvant Model: 9100" "$log" || fail "not the model-9100 instrument"
# The ready state's chiller steps, which demo mode (no module found) leaves out.
grep -q "Set Pt.: 18" "$log" || fail "the ready state is not in the test log"
grep -q "Orvalis Session Terminated" "$log" || fail "the session end is not in the test log"
params="$ORVALIS_DATA_ROOT/VEVUraVized.dat"
[ -f "$params" ] || fail "no parameter file"
grep -q $'^Scale0=0.00000000000 : -unused-\r$' "$params" || fail "no Scale0 in the parameter file"
grep -q $'^Scale16=' "$params" || fail "no Scale16 in the parameter file"
echo "passed"
