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
command -v import >/dev/null || { echo "skipped: ImageMagick's import is not installed"; exit 77; }

log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
keep_failures_as simulated-test
shot="$build/simulated-test.png"
rm -f "$shot"
start "$work/out1" --speed 60 --quit-after "${QUIT_AFTER:-150}"

wait_for_ready_window
start_test_and_wait_started "$main_id" Demo Sample1

# The finished test: its result in the test log.
deadline=$((SECONDS + 180))
until grep -qs "Test Finished" "$log"; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the test finished"
  [ $SECONDS -lt $deadline ] || fail "the test did not finish within 180 s"
  answer_test_start
  sleep 1
done
sleep 2
import -window root "$shot" || fail "no screenshot"
echo "screenshot: $shot"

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

wait "$program_pid"
rc=$?
program_pid=""
[ $rc -eq 0 ] || fail "the program ended with $rc"
grep -q "Orvalis Session Terminated" "$log" || fail "the session end is not in the test log"
echo "passed"
