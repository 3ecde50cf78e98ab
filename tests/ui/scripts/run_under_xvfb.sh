#!/usr/bin/env bash
# The real program started by the README's run command on a virtual X display and a
# fresh data root, its start-up windows answered with xdotool as an operator would.
# Checks that it reaches the ready state, ends in order on SIGTERM with 0 and leaves its
# files, and that a second start on the same data root is refused. It waits for the states
# it needs, never for a time a slow machine may not meet.
# Usage: run_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb or xdotool).
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

start "$work/out1" --quit-after 600  # a net for a program that never ends
wait_for_ready_window
kill -TERM "$program_pid" || fail "the program was gone before the signal"
wait_for_exit 60 SIGTERM
[ $rc -eq 0 ] || fail "the program ended with $rc"

[ -f "$log" ] || fail "no test log"
grep -q "Launched: " "$log" || fail "no launch record in the test log"
# The ready state applies the default chiller set point; the session end follows.
grep -q "Set Pt.: 18" "$log" || fail "the ready state is not in the test log"
grep -q "Orvalis Session Terminated" "$log" || fail "the session end is not in the test log"
[ -f "$ORVALIS_DATA_ROOT/Orvalis.ini" ] || fail "no settings file"

# A second start while one runs is refused with its message.
start "$work/out2" --quit-after 600
first=$program_pid
wait_until 10 test -f "$ORVALIS_DATA_ROOT/Orvalis.lock" || fail "the first start took no lock"
bash "$src/scripts/run.sh" >"$work/out3" 2>&1 &
second=$!
wait_until 20 answer "Multiple Orvalis Instance Warning" Return || fail "the second start showed no refusal"
wait_until 10 ended "$second" || fail "the second start did not end"
wait "$second"
[ $? -ne 0 ] || fail "the refused start ended with 0"
kill -0 "$first" 2>/dev/null || fail "the first program ended with the second"
echo "passed"
