#!/usr/bin/env bash
# A whole test on the real program: Orvalis_MC on the simulated instrument at 60 times
# its speed, on a virtual X display and a fresh data root. xdotool answers the start-up
# windows, names the data folder and file on the test tab and clicks Start as an
# operator would; the script waits for the finished test in the test log, takes a
# screenshot into the build folder, checks the result in the test log and the data
# file against the worked example, and the program's exit code after --quit-after.
# Usage: run_test_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

start_screenshot_run simulated-test
start_test_and_wait_started "$main_id" Demo Sample1

# The finished test: its result in the test log.
wait_for_test_log "Test Finished" 180 "finished test"
sleep 2
take_screenshot

# The result is the worked example's: R = 0.225 K/W on the stock instrument without a
# baseline, within 0.5 %, in the test log and in the data file.
expected_r=0.225
check_r() {  # where, the R read there
  [ -n "$2" ] || fail "no result in the $1"
  awk -v r="$2" -v e="$expected_r" 'BEGIN { d = (r - e) / e; exit !(d <= 0.005 && d >= -0.005) }' ||
    fail "R = $2 K/W in the $1; the worked example gives $expected_r K/W (within 0.5 %)"
  echo "R = $2 K/W in the $1"
}
check_r "test log" "$(grep -Eo "R = +[0-9]+\.[0-9]+ K/W" "$log" | tail -n1 | grep -Eo "[0-9]+\.[0-9]+")"
data="$ORVALIS_DATA_ROOT/Data/Demo/Sample1_TIM.txt"
[ -f "$data" ] || fail "no data file $data"
check_r "data file" "$(grep -E "^R= *[0-9]" "$data" | tail -n1 | grep -Eo "[0-9]+\.[0-9]+")"

expect_quit_after_ended_in_order
echo "passed"
