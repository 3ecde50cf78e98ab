#!/usr/bin/env bash
# A press refused under a window that owns the instrument, through a real X server on a virtual
# display without a window manager: both programs' window tests whose presses go through the X
# server (their cases named ...ThroughX) run on the display's own platform (xcb). A click held on the
# contact pressure's up-down, or a notch of the wheel over it, under the regulator calibration's
# wizard: the refusal shows once, as a message box that takes the input while it is up, and the box
# keeps the pressure in force, which the next test runs at. Alt+F5 on the Setup tab: its refusal
# shows once.
# Usage: refused_presses_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb or xdotool).
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

run_window_tests_through_x '*ThroughX' 3 "a refused press changed what it was refused"
echo "passed"
