#!/usr/bin/env bash
# A surface test on the real program: Orvalis_MC on the default simulated instrument at 60
# times its speed, on a virtual X display and a fresh data root (which asks for a surface
# test). xdotool answers the start-up windows, ticks Surface Test on the test tab, starts
# the test from its instructions and goes on without a baseline, as an operator would; the
# script waits for the results window, takes a screenshot into the build folder and checks
# that the unworn head grades A, in the window's evaluation history and in the data file.
# Usage: run_surface_test_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

start_screenshot_run surface-test

tick_surface_test_on_test_tab "$main_id"
started=""
deadline=$((SECONDS + $(grown 60)))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the test started"
  answer "Surface-Evaluation Test" Return || answer_test_start
  if grep -qs "Starting Surface Quality Test" "$log"; then started=1; break; fi
  sleep 0.5
done
[ -n "$started" ] || fail "the surface test did not start"

# The finished test shows its grade.
deadline=$((SECONDS + $(grown 180)))
results=""
until results="$(xdotool search --onlyvisible --name "^Surface-Evaluation Results\$" 2>/dev/null | head -n1)" &&
  [ -n "$results" ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the test finished"
  [ $SECONDS -lt $deadline ] || fail "no results within 180 s"
  answer_test_start
  sleep 1
done
sleep 1
take_screenshot

# The evaluation history's last line: date, R, hours, grade code (0 = A).
history="$(find "$ORVALIS_DATA_ROOT" -name SurfaceEvalTests.dat | head -n1)"
[ -n "$history" ] || fail "no surface evaluation history"
last="$(tr -d '\r' <"$history" | tail -n1)"
echo "evaluation: $last"
[ "$(echo "$last" | cut -d, -f4)" = 0 ] || fail "the unworn head did not grade A: $last"
r="$(echo "$last" | cut -d, -f2)"
awk -v r="$r" 'BEGIN { exit !(r >= 0.002 && r < 0.042) }' || fail "R = $r K/W is outside grade A"
data="$(dirname "$history")/SurfaceEvalTests.txt"
grep -Eq "^R= *$r" "$data" || fail "the data file holds no R = $r K/W"

answer "Surface-Evaluation Results" Return || fail "the results window did not take OK"
expect_quit_after_ended_in_order
echo "passed"
