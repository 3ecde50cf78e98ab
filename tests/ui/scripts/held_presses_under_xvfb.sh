#!/usr/bin/env bash
# A button pressed while a tick runs and released after it, through a real X server on a virtual
# display without a window manager: both programs' window tests whose presses go through the X
# server (their cases named ...UnderX) run on the display's own platform (xcb), the program's posted
# calls run by the platform's event loop, so the press reaches the program in the order the X window
# system delivers it. The settling window's "Abort Calibration" and the deviation list's "Abort Cal"
# each end the channel unsaved.
# Usage: held_presses_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb or xdotool).
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

run_window_tests_through_x '*UnderX' 2 "a press held through a tick did not act on the window it was given on"
echo "passed"
