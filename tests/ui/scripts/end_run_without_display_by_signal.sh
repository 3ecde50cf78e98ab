#!/usr/bin/env bash
# The run command where there is no display, ended the ways a terminal or the system ends it
# while the program is ready: Ctrl+C (SIGINT to the terminal's whole process group), a closed
# terminal (SIGHUP to the group), and SIGTERM or SIGHUP to run.sh alone. Each time the
# program, on the virtual display run.sh started, must reach its ordered end (the system's
# request, then the session's end in the test log; the settings file and the parameter file's
# backup written), run.sh must end with the program's status, 0, and nothing of the run may
# be left: no program, no Xvfb, no temporary file.
# Usage: end_run_without_display_by_signal.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
unset DISPLAY

fail() {
  echo "FAILED: $*"
  echo "--- the test log's end"
  tail -n 30 "$log" 2>/dev/null
  echo "--- run.sh's output"
  cat "$out" 2>/dev/null
  exit 1
}
# True while the process is the one named (a pid is not taken again that soon).
runs() { [ "$(ps -o comm= -p "$1" 2>/dev/null)" = "$2" ]; }
# What a failing case left behind goes with the test.
left=()  # pid, name, pid, name...
end_what_is_left() {
  local i
  for ((i = 0; i < ${#left[@]}; i += 2)); do
    runs "${left[i]}" "${left[i + 1]}" && kill -KILL "${left[i]}"
  done
  cleanup
}
trap end_what_is_left EXIT

# Starts the run script as a terminal starts a command, in a session and process group of
# its own, without a display and with no signal ignored; waits until the program is ready,
# then sends the signal to the group or to run.sh alone and checks the end.
run_case() {  # case number, group or alone, signal, script, program
  local n="$1" to="$2" signal="$3" script="$4" name="$5"
  echo "--- $script: SIG$signal ($to)"
  export ORVALIS_DATA_ROOT="$work/data$n" TMPDIR="$work/tmp$n"
  mkdir -p "$TMPDIR"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  out="$work/out$n"
  (
    trap - INT
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
      setsid bash "$src/scripts/$script" --speed 60 --quit-after 300 >"$out" 2>&1
  ) &
  program_pid=$!  # a net above: --quit-after ends a program nothing else ends
  wait_for_text "$out" "To end it:" || fail "run.sh did not say how to end it"
  local display app_pid xvfb_pid
  display="$(sed -n 's/.*virtual X display \(:[0-9]*\) .*/\1/p' "$out")"
  app_pid="$(sed -n 's/.*or kill \([0-9]*\);.*/\1/p' "$out")"
  xvfb_pid="$(pgrep -P "$program_pid" -x Xvfb | head -n1)"
  [ -n "$display" ] && [ -n "$app_pid" ] && [ -n "$xvfb_pid" ] || fail "no display, program or Xvfb of run.sh"
  left+=("$app_pid" "$name" "$xvfb_pid" Xvfb)
  export DISPLAY="$display"
  wait_for_ready_window
  touch "$work/signal-sent$n"
  sleep 1
  case "$to" in
    group) kill -s "$signal" -- "-$program_pid" ;;
    alone) kill -s "$signal" "$program_pid" ;;
  esac || fail "run.sh was gone before the signal"

  wait_for_exit 60 "SIG$signal"
  [ $rc -eq 0 ] || fail "run.sh ended with $rc, not the program's 0"
  expect_ordered_end_by_system "$signal" "$work/signal-sent$n"
  # Nothing of the run is left.
  runs "$app_pid" "$name" && fail "$name is still running"
  runs "$xvfb_pid" Xvfb && fail "the virtual display $display is still running"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "temporary files left: $(ls -A "$TMPDIR")"
  unset DISPLAY
}

cases=(
  "group INT run.sh Orvalis_MC"  # Ctrl+C in the terminal
  "group HUP run.sh Orvalis_MC"  # the terminal closed
  "alone TERM run.sh Orvalis_MC" # kill
  "alone HUP run.sh Orvalis_MC"
  "alone INT run.sh Orvalis_MC"
  "group INT run-older.sh Orvalis"
)
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  # shellcheck disable=SC2086  # the case's words
  run_case "$n" $c
done
echo "passed"
