#!/usr/bin/env bash
# The README's run command where there is no display: it starts the program on a virtual
# X display of its own and tells the operator so. Checks that what it prints is right: the
# display it names is the program's (a screenshot taken as it says shows the program's
# window), the program's own status and stderr come through (--quit-after during the
# unanswered start-up: 0 and the program's line), and the way it gives to end it ends the
# program and the display.
# Usage: run_without_display.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
command -v import >/dev/null || { echo "skipped: ImageMagick's import is not installed"; exit 77; }
unset DISPLAY

# run.sh as a user without a display starts it (no display, no platform chosen).
start_without_display() {  # output file, then the program's arguments
  local out="$1"
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$src/scripts/run.sh" "$@" >"$out" 2>&1 &
  program_pid=$!
}

# The program's status and its stderr: --quit-after while the first start-up window waits
# for an answer nobody gives.
start_without_display "$work/out1" --quit-after 5
wait_for_text "$work/out1" "To look at it:" || fail "run.sh did not say where the program runs"
deadline=$((SECONDS + $(grown 60)))
while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
kill -0 "$program_pid" 2>/dev/null && fail "run.sh did not end after --quit-after"
wait "$program_pid"
rc=$?
program_pid=""
[ $rc -eq 0 ] || fail "run.sh ended with $rc, not the program's 0"
grep -q "Orvalis_MC: --quit-after: ended during start-up" "$work/out1" ||
  fail "the program's stderr did not come through"

# The way to look at it shows the program, and the way to end it ends it.
start_without_display "$work/out2"
wait_for_text "$work/out2" "To end it:" || fail "run.sh did not say how to end it"
look="$(sed -n 's/.*To look at it: *\(DISPLAY=:[0-9]* import -window root\) shot.png.*/\1/p' "$work/out2")"
[ -n "$look" ] || fail "no screenshot command in what run.sh printed"
display="${look%% *}"
display="${display#DISPLAY=}"
# The first start-up window shows on that display; the command takes its picture.
window=""
deadline=$((SECONDS + $(grown 60)))
while [ -z "$window" ] && [ $SECONDS -lt $deadline ]; do
  window="$(DISPLAY="$display" xdotool search --onlyvisible --name . 2>/dev/null | head -n1)"
  sleep 0.2
done
[ -n "$window" ] || fail "no window of the program on $display"
(cd "$work" && eval "$look shot.png") || fail "the screenshot command failed"
colours="$(convert "$work/shot.png" -unique-colors -format '%w' info: 2>/dev/null)"
[ "${colours:-0}" -gt 2 ] || fail "the screenshot shows nothing"
# The virtual display's server: run.sh started it.
xvfb_pid="$(pgrep -P "$program_pid" -x Xvfb | head -n1)"
[ -n "$xvfb_pid" ] || fail "no virtual display started by run.sh"
end_pid="$(sed -n 's/.*or kill \([0-9]*\);.*/\1/p' "$work/out2")"
[ -n "$end_pid" ] || fail "no way to end it in what run.sh printed"
kill "$end_pid" || fail "kill $end_pid failed"
wait_until 10 ended "$program_pid" || fail "run.sh did not end with the program"
wait "$program_pid"
program_pid=""
kill -0 "$xvfb_pid" 2>/dev/null && fail "the virtual display $display is still there"
echo "passed"
