#!/usr/bin/env bash
# Whole tests at 60 times the simulated instrument's speed, on a machine that may be
# loaded: each run starts Orvalis_MC (RelWithDebInfo) on a virtual X display and a fresh
# data root, answers its start-up, starts a test on the test tab as an operator would
# (no baseline) and waits for its result; it prints the run's R from the test log and
# whatever the logs say of the board or the simulated chiller not answering in time.
# Usage: bench/sped_up_tests.sh [runs] [busy loops to load the machine with]. The build
# goes to $ORVALIS_BENCH_BUILD, by default build-rel/ in the source tree.
set -uo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-10}"
hogs="${2:-0}"
source "$src/bench/program_under_xvfb.sh"

hog_pids=()
stop_hogs() {
  for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  hog_pids=()
}
trap 'stop_hogs; cleanup' EXIT

# What the logs say when the board or the simulated chiller did not answer in time: a
# scan not done, and the start-up search's probes of the port where the chiller was
# found that got no reply (the other ports' probes find no chiller by design).
timeouts() {  # data root
  {
    grep -rhoE "Sampling not done after[^\r]*|Background Operation: not cleared" "$1/LogFiles" 2>/dev/null
    tr '\r' '\n' <"$1/LogFiles/ChillerLog.txt" 2>/dev/null | awk '
      /has been opened/ { port = $1 }
      /No Data Received/ { missed[port]++ }
      /bytes received/ { found = port }
      END { if (missed[found]) print "probes of the chiller on " found " unanswered: " missed[found] }'
  } | sort | uniq -c | tr -s ' ' | paste -sd ';' -
}

build_programs
start_display
for _ in $(seq "$hogs"); do
  (while :; do :; done) &
  hog_pids+=($!)
done

failed=0
for run in $(seq "$runs"); do
  name="run$run"
  start_program Orvalis_MC "$name" --speed 60 --quit-after "$(grown 900)"
  outcome=""
  if ! wait_ready 180; then
    outcome="no ready state"
  else
    id="$(xdotool search --onlyvisible --name "^Brenmark Orvalis Software" 2>/dev/null | head -n1)"
    start_test_on_test_tab "$id" Demo Sample1
    limit="$(grown 600)"
    deadline=$((SECONDS + limit))
    until grep -qs "Test Finished" "$log"; do
      if ! kill -0 "$program_pid" 2>/dev/null; then outcome="the program ended"; break; fi
      if [ $SECONDS -ge $deadline ]; then outcome="no result within $limit s"; break; fi
      answer_test_start
      sleep 1
    done
  fi
  r="$(grep -oE "R = +[0-9.]+ K/W" "$log" 2>/dev/null | tail -n1 | tr -s ' ')"
  kill -0 "$program_pid" 2>/dev/null || [ -n "$outcome" ] || outcome="the program ended"
  stop_program
  seen="$(timeouts "$ORVALIS_DATA_ROOT")"
  [ -n "$outcome" ] || [ -n "$seen" ] || outcome="finished"
  [ "$outcome" = finished ] || failed=$((failed + 1))
  echo "run $run: ${r:-no R}; $outcome${seen:+; timeouts: $seen}"
done
echo "$((runs - failed)) of $runs runs finished without a timeout"
[ $failed -eq 0 ]
