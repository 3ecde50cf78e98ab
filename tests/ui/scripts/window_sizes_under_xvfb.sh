#!/usr/bin/env bash
# Every registered window opened at its size on a virtual X display without a window manager:
# the window test program's WindowSizes cases run on the display's own platform (xcb) instead
# of the offscreen one, so each window is sized as the X server shows it to an operator.
# Usage: window_sizes_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb or xdotool).
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

# -platform outranks the offscreen platform the window tests otherwise pin.
"$build/tests/test_ui" --gtest_filter='WindowSizes.*' -platform xcb >"$work/out-window-sizes" 2>&1 ||
  fail "a window opens smaller than its fields on the virtual display"
grep -Eq "^\[  PASSED  \] [1-9][0-9]* tests?\." "$work/out-window-sizes" || fail "the window size cases did not run"
echo "passed"
