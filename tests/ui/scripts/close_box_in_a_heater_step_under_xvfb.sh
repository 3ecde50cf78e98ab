#!/usr/bin/env bash
# The main window's close box in both real programs on a virtual X display without a window
# manager, at moments of a heater calibration step: idle on the Calibration tab, as the step's
# "Clean Test Surfaces" question shows (the close box clicked under it is asked about once it is
# answered), as the step switches the heater on and while it heats. Each time the exit question
# shows, and is answered No. Usage: close_box_in_a_heater_step_under_xvfb.sh <source dir> <build
# dir>. Exit 77: skipped (no Xvfb, xdotool, C compiler or X client headers).
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
build_close_request

# The close box clicked on the main window; then the command given runs, and the exit question
# must show within the seconds given (more on a busy machine); it is answered No.
close_box() {  # what, seconds, command to run before the question is looked for...
  local what="$1" seconds="$2"
  shift 2
  "$close_request" "$main_id" || fail "$program: no close request sent ($what)"
  "$@"
  wait_until "$seconds" shows exit_question || fail "$program: the close box asked nothing ($what)"
  local question
  question="$(exit_question)"
  xdotool windowfocus --sync "$question" 2>/dev/null
  xdotool key --window "$question" space  # No has the focus
  wait_until 10 gone exit_question || fail "$program: No left the exit question up ($what)"
  echo "$program: the close box asked ($what)"
}

# Answers the step's question with OK.
answer_clean_faces() { answer "Clean Test Surfaces" Return; }

check_program() {  # program
  start_on_the_calibration_tab "$1"
  close_box "idle calibration" 10 true
  click_the_current_steps_cal
  close_box "under the step's question" 30 answer_clean_faces
  local moment
  for moment in 0 1 3; do
    sleep "$moment"
    close_box "${moment} s after the last answer, the step heating" 10 true
  done
  end_by_sigterm
}

check_program Orvalis_MC
check_program Orvalis
echo "passed"
