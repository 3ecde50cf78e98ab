#!/usr/bin/env bash
# The virtual display that the run command and the Xvfb scripts start never resets while it
# runs: what a client left on it is still there once that client has gone. A server that
# resets as its last client leaves refuses a client connecting in that moment (the program
# after the check that the display answers, the next case of a script).
# Usage: virtual_display_never_resets.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

root="$(xdotool search --maxdepth 0 --name '' | head -n1)"
[ -n "$root" ] || fail "no root window on $DISPLAY"
# Each xdotool is a client of its own, the display's only one, gone when it returns.
xdotool set_window --name "left by a client" "$root" || fail "the root window could not be named"
[ "$(xdotool getwindowname "$root")" = "left by a client" ] || fail "the display reset when its last client left"
echo "passed"
