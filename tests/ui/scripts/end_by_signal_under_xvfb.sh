#!/usr/bin/env bash
# The system ends the real program while a test heats: Orvalis_MC on the simulated
# instrument at 60 times its speed, on a virtual X display and a fresh data root, a test
# started as an operator would, then SIGTERM (what `kill` sends), SIGHUP twice (a terminal window
# closed under the program: the terminal, then its shell), SIGTERM and SIGHUP (a logout or a
# system shutdown), or signal 32 (which the C library keeps for thread cancellation and gives no
# handler of its own here). The program must end on its own with 0,
# after the first request's ordered end, without a window waiting
# for an answer, after the ordered end: the test ended and logged, the session's end in the
# test log, the settings file and the parameter file's backup written.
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
# True while the signal (its number) waits for the process to take it, pending for it or for
# one of its threads. Two signals pending together are taken lowest number first, whatever
# order they were sent in. Read by the shell itself, so that a look starts no process.
pending() {  # pid, signal number
  local bit=$((1 << ($2 - 1))) status key mask
  for status in /proc/"$1"/status /proc/"$1"/task/*/status; do
    while read -r key mask; do
      [[ $key == SigPnd: || $key == ShdPnd: ]] && (((16#$mask & bit) != 0)) && return 0
    done 2>/dev/null <"$status"
  done
  return 1
}
# Waits until the process has taken the signal (its number), looking every 10 ms, so that the
# next request follows within a moment; false after 30 s.
wait_taken() {  # pid, signal number
  local deadline=$((SECONDS + $(grown 30)))
  while pending "$1" "$2"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.01
  done
}

for request in "TERM" "HUP HUP" "TERM HUP" "32"; do
  read -r -a signals <<<"$request"
  signal="${signals[0]}"
  export ORVALIS_DATA_ROOT="$work/data-${request// /-}"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  start_heating_test "$work/out-${request// /-}"
  touch "$work/signal-sent"
  sleep 1
  # One after the other, as the terminal and its shell or the session's end send them: the
  # shell's own kill, no process started between them, each once the one before has been
  # taken (the process may not run between the two on a busy machine). Once the first is
  # taken the program may be through its ordered end before the next is sent: a request it
  # no longer takes is no failure, its status and test log below tell how it ended.
  # A request that comes more than a moment (half a second) after the first is deliberate, and
  # ends the program at once by its signal: where the machine held this script that long between
  # the two (the time from before the first to after the second says at most how long), that end
  # is as right as the ordered one.
  sent=""
  late=""
  number="$signal"
  [[ $number =~ ^[0-9]+$ ]] || number="$(kill -l "$signal")"
  first_sent=""
  for each in "${signals[@]}"; do
    wait_taken "$program_pid" "$number" || fail "SIG$signal was never taken"
    before=$EPOCHREALTIME
    if ! kill -"$each" "$program_pid" 2>/dev/null; then
      [ -n "$sent" ] && ended "$program_pid" || fail "the program was gone before SIG$each"
      echo "the program had ended before SIG$each"
      break
    fi
    after=$EPOCHREALTIME
    if [ -z "$first_sent" ]; then
      first_sent=$before
    elif awk -v a="$first_sent" -v b="$after" 'BEGIN { exit !(b - a > 0.5) }'; then
      late="$each"
    fi
    sent="${sent:+$sent, }SIG$each"
  done
  echo "$sent sent while the test heats"

  wait_for_exit 30 "SIG${request// /, SIG}"
  if [ -n "$late" ] && [ $rc -eq $((128 + $(kill -l "$late"))) ]; then
    echo "SIG$late came more than a moment after the first request: the end at once by it"
    grep -qF "Orvalis Session Ended by the System (SIG$signal)" "$log" || fail "the system's request is not in the test log"
    continue
  fi
  [ $rc -eq 0 ] || fail "the program ended with $rc after SIG${request// /, SIG}"

  expect_ordered_end_by_system "$signal" "$work/signal-sent" "Ongoing Test Terminated" "running test's end"
done
echo "passed"
