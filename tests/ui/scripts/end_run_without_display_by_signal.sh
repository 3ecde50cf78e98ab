#!/usr/bin/env bash
# The run command where there is no display, ended the ways a terminal or the system ends it
# while the program is ready: Ctrl+C (SIGINT to the terminal's whole process group), a closed
# terminal (SIGHUP to the group), and SIGTERM or SIGHUP to run.sh alone. Each time the
# program, on the virtual display run.sh started, must reach its ordered end (the system's
# request, then the session's end in the test log; the settings file and the parameter file's
# backup written), run.sh must end with the program's status, 0, and nothing of the run may
# be left: no program, no Xvfb, no watcher, no temporary file. So too when the terminal is
# closed and Ctrl+C pressed again and again while the program ends: only the first signal
# reaches the program, and run.sh still ends with its status. Before the program runs (Xvfb
# still starting), Ctrl+C or SIGTERM ends run.sh by the signal, and nothing is left either.
# Usage: end_run_without_display_by_signal.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/run_without_display_common.sh"

# Sends the signal to run.sh's process group (as a terminal does) or to run.sh alone.
send() {  # group or alone, signal
  case "$1" in
    group) kill -s "$2" -- "-$program_pid" ;;
    alone) kill -s "$2" "$program_pid" ;;
  esac
}

# The signal once the program is ready; then, for "repeat", from the moment its ordered end
# has begun until run.sh has ended, the terminal closed (SIGHUP to the group) and Ctrl+C
# again and again, every 20 ms, on a display that takes a second to end: signals reach
# run.sh while it waits for the program's end and for the display's.
run_case() {  # case number, group or alone, signal, script, program, [repeat]
  local n="$1" to="$2" signal="$3" script="$4" name="$5" repeat="${6:-}" path="$PATH"
  echo "--- $script: SIG$signal ($to) $repeat"
  [ -z "$repeat" ] || path="$slow_to_end:$PATH"
  # --quit-after: a net for a program nothing else ends.
  PATH="$path" start_run_without_display "$n" "$script" --speed 60 --quit-after 300
  wait_for_the_run_ready "$name"
  touch "$work/signal-sent$n"
  sleep 1
  send "$to" "$signal" || fail "run.sh was gone before the signal"
  if [ -n "$repeat" ]; then
    local deadline=$((SECONDS + $(grown 30)))
    until grep -qs "Orvalis Session Ended by the System" "$log"; do
      [ $SECONDS -lt $deadline ] || fail "no ordered end within 30 s"
      sleep 0.01
    done
    deadline=$((SECONDS + $(grown 60)))
    while kill -0 "$program_pid" && [ $SECONDS -lt $deadline ]; do
      send group HUP
      sleep 0.01
      send group INT
      sleep 0.01
    done 2>/dev/null
  fi
  expect_run_status 0 "SIG$signal"
  expect_ordered_end_by_system "$signal" "$work/signal-sent$n"
  expect_nothing_left 0
}

# Before the program runs: the signal as soon as run.sh has started Xvfb, which never gets
# its display up. run.sh must end by the signal with no program started.
run_early_case() {  # case number, group or alone, signal
  local n="$1" to="$2" signal="$3"
  echo "--- run.sh: SIG$signal ($to) while Xvfb starts"
  PATH="$never_ready:$PATH" start_run_without_display "$n" run.sh --quit-after 300
  wait_for_xvfb_started
  send "$to" "$signal" || fail "run.sh was gone before the signal"
  expect_run_status $((128 + $(kill -l "$signal"))) "SIG$signal"
  grep -q "To end it:" "$out" && fail "run.sh started the program"
  expect_nothing_left 0
}

cases=(
  "group INT run.sh Orvalis_MC"  # Ctrl+C in the terminal
  "group HUP run.sh Orvalis_MC"  # the terminal closed
  "alone TERM run.sh Orvalis_MC" # kill
  "alone HUP run.sh Orvalis_MC"
  "alone INT run.sh Orvalis_MC"
  "group INT run-older.sh Orvalis"
  "group INT run.sh Orvalis_MC repeat" # Ctrl+C, then the terminal closed and more
)
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  # shellcheck disable=SC2086  # the case's words
  run_case "$n" $c
done
run_early_case $((n + 1)) group INT # Ctrl+C at once
run_early_case $((n + 2)) alone TERM
echo "passed"
