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
build_close_request
abort_message() { titled "Heater Watch Abort"; }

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
  start_on_the_calibration_tab "$1"
  click_the_current_steps_cal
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
  end_by_sigterm
}

check_program Orvalis_MC
check_program Orvalis
echo "passed"
