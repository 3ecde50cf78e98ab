#!/usr/bin/env bash
# The display goes away under the real program while a test heats (a logout that ends the
# X server first): Qt ends the process at once, past the program's ordered end. The heater
# must still be put in its safe state as the process ends, and stderr must say so.
# Usage: end_by_lost_display_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

start_heating_test "$work/out1"
stop_virtual_display
echo "the display ended while the test heats"

wait_for_exit 30 "losing its display"
[ $rc -ne 0 ] || fail "the program ended with 0 without its display"
grep -q "the heater was put in its safe state" "$work/out1" || fail "no safe state at the end"
echo "passed"
