#!/usr/bin/env bash
# The nonlinear gauge table ("Gauge Nonlinear Calibration") of both programs, opened by Alt+F10 on
# the Calibration tab of the real program on a virtual X display without a window manager: it
# opens at least at the minimum size its fields need, as the window gives it to the display.
# Usage: nonlinear_table_size_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb,
# xdotool or xprop).
set -uo pipefail
src="$1"
build="$2"
command -v xprop >/dev/null || { echo "skipped: xprop is not installed"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

table_window() { xdotool search --onlyvisible --name "^Gauge Nonlinear Calibration\$" 2>/dev/null | head -n1; }

check_table_size() {  # program
  export ORVALIS_DATA_ROOT="$work/data-$1"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  ORVALIS_PROGRAM="$1" start "$work/out-$1" --quit-after 600  # a net for a program that never ends
  wait_for_ready_window
  # The ready state leaves the focus on the tab strip: the next tab is the Calibration tab, and
  # Alt+F10 there opens the table once calibration mode is on.
  xdotool windowactivate --sync "$main_id" 2>/dev/null || xdotool windowfocus --sync "$main_id"
  xdotool key --delay 50 Right
  local deadline=$((SECONDS + $(grown 30))) table=""
  until table="$(table_window)" && [ -n "$table" ]; do
    [ $SECONDS -lt $deadline ] || fail "$1: Alt+F10 opened no table"
    xdotool windowfocus --sync "$main_id" 2>/dev/null
    xdotool key alt+F10
    sleep 0.5
  done
  # Its size as the display has it once it shows, against the smallest the window asks for.
  local WIDTH HEIGHT hints
  eval "$(xdotool getwindowgeometry --shell "$table" | grep -E '^(WIDTH|HEIGHT)=')"
  hints="$(xprop -id "$table" WM_NORMAL_HINTS | sed -n 's/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')"
  [ -n "$hints" ] || fail "$1: the table gives the display no minimum size"
  read -r min_width min_height <<<"$hints"
  echo "$1: the table opens at ${WIDTH}x${HEIGHT}, its fields need ${min_width}x${min_height}"
  [ "$WIDTH" -ge "$min_width" ] && [ "$HEIGHT" -ge "$min_height" ] ||
    fail "$1: the table opens at ${WIDTH}x${HEIGHT}, smaller than the ${min_width}x${min_height} its fields need"
  kill -TERM "$program_pid" || fail "$1 was gone before the signal"
  wait_for_exit 60 SIGTERM
  [ $rc -eq 0 ] || fail "$1 ended with $rc"
}

check_table_size Orvalis_MC
check_table_size Orvalis
echo "passed"
