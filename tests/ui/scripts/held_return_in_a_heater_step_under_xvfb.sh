#!/usr/bin/env bash
# Return held down on the main window (an operator leaning on Enter, a sticking key) through a
# heater calibration step, in both real programs on a virtual X display without a window manager:
# the key's repeats answer no window opened while it is held. The close box's exit question stays
# up through the repeats and the release, and so does the heater watch's abort message after the
# display stood still for 20 s; each is answered by a fresh press. Usage:
# held_return_in_a_heater_step_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb,
# xdotool, C compiler or X client headers).
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
close_request="$work/close_request"
cc -o "$close_request" "$src/tests/ui/scripts/close_request.c" -lX11 2>/dev/null ||
  { echo "skipped: no C compiler with the X client library"; exit 77; }

titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
exit_question() { titled "Application-Exit Request"; }
abort_message() { titled "Heater Watch Abort"; }
clean_faces() { titled "Clean Test Surfaces"; }
shows() { [ -n "$("$1")" ]; }  # window function
gone() { [ -z "$("$1")" ]; }

# Return goes down on the main window and repeats there.
hold_return() {
  xdotool windowfocus --sync "$main_id" 2>/dev/null
  xdotool keydown Return
  sleep 1
}

# The window (function) opened while Return was held stays up through its repeats and its
# release, and goes with a fresh Return.
stays_until_a_fresh_press() {  # window function, what
  sleep 3
  shows "$1" || fail "$program: the held key's repeats answered the $2"
  xdotool keyup Return
  sleep 1
  shows "$1" || fail "$program: the held key's release answered the $2"
  xdotool windowfocus --sync "$("$1")" 2>/dev/null
  xdotool key Return
  wait_until 10 gone "$1" || fail "$program: a fresh Return left the $2 up"
  echo "$program: the $2 waited for a fresh press"
}

check_program() {  # program
  program="$1"
  export ORVALIS_DATA_ROOT="$work/data-$program"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  ORVALIS_PROGRAM="$program" start "$work/out-$program" --speed 10 --quit-after 900
  wait_for_ready_window
  # The ready state leaves the focus on the tab strip: the next tab is the Calibration tab.
  xdotool windowactivate --sync "$main_id" 2>/dev/null || xdotool windowfocus --sync "$main_id"
  xdotool key --delay 50 Right
  sleep 2
  # The heater current's CAL, below the voltage's, at the left of the calibration data.
  xdotool mousemove --window "$main_id" 391 186 click 1
  wait_until 30 shows clean_faces || fail "$program: the current step asked nothing"
  answer "Clean Test Surfaces" Return
  wait_until 10 gone clean_faces || fail "$program: the step's question stayed up"
  sleep 2

  hold_return
  "$close_request" "$main_id" || fail "$program: no close request sent"
  wait_until 10 shows exit_question || fail "$program: the close box asked nothing, or a repeat answered it"
  stays_until_a_fresh_press exit_question "exit question (No)"

  hold_return
  # The display stands still: the program's ticks wait on it, and the heater watch takes the heater.
  kill -STOP "$virtual_display_pid"
  sleep 20
  kill -CONT "$virtual_display_pid"
  wait_until 30 shows abort_message || fail "$program: no abort message, or a repeat answered it"
  stays_until_a_fresh_press abort_message "heater watch's abort message"

  kill -TERM "$program_pid" || fail "$program was gone before the signal"
  wait_for_exit 60 SIGTERM
}

check_program Orvalis_MC
check_program Orvalis
echo "passed"
