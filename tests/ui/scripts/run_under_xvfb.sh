#!/usr/bin/env bash
# The real program started by the README's run command on a virtual X display and a
# fresh data root, its start-up windows answered with xdotool as an operator would.
# Checks that it reaches the ready state, ends on its own with 0 and leaves its files,
# and that a second start on the same data root is refused.
# Usage: run_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped (no Xvfb or xdotool).
set -uo pipefail
src="$1"
build="$2"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; echo "--- program output"; cat "$work"/out* 2>/dev/null; exit 1; }

# A display of our own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export ORVALIS_DATA_ROOT="$work/data" ORVALIS_BUILD_DIR="$build" ORVALIS_NO_BUILD=1
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start() {  # output file, then the program's arguments
  local out="$1"
  shift
  bash "$src/scripts/run.sh" "$@" >"$out" 2>&1 &
  program_pid=$!
}

# Answers the window of that title with keys, once it shows.
answer() {  # title, keys...
  local title="$1"
  shift
  local id
  id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)"
  [ -n "$id" ] || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null || return 1
  xdotool key --delay 30 "$@"
  echo "answered: $title"
}

start "$work/out1" --quit-after "${QUIT_AFTER:-30}"
warnings_keys=()
for _ in $(seq 8); do warnings_keys+=(space Tab); done
warnings_keys+=(Tab space)  # past "Don't show this warning again!" to Continue
deadline=$((SECONDS + 120))
while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  answer "Adobe Acrobat Install Prompt" Return ||
    answer "MS Excel Install Prompt" Return ||
    answer "Conduvant Operational Warnings" "${warnings_keys[@]}" ||
    answer "Environmental Sensor Communication Test" Escape || true
  sleep 0.5
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end within 120 s"
wait "$program_pid"
rc=$?
program_pid=""
[ $rc -eq 0 ] || fail "the program ended with $rc"

log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
[ -f "$log" ] || fail "no test log"
grep -q "Launched: " "$log" || fail "no launch record in the test log"
# The ready state applies the default chiller set point; the session end follows.
grep -q "Set Pt.: 18" "$log" || fail "the ready state is not in the test log"
grep -q "Orvalis Session Terminated" "$log" || fail "the session end is not in the test log"
[ -f "$ORVALIS_DATA_ROOT/Orvalis.ini" ] || fail "no settings file"

# A second start while one runs is refused with its message.
start "$work/out2" --quit-after 60
first=$program_pid
for _ in $(seq 100); do [ -f "$ORVALIS_DATA_ROOT/Orvalis.lock" ] && break; sleep 0.1; done
bash "$src/scripts/run.sh" >"$work/out3" 2>&1 &
second=$!
refused=""
for _ in $(seq 100); do
  if answer "Multiple Orvalis Instance Warning" Return; then refused=1; break; fi
  sleep 0.2
done
[ -n "$refused" ] || fail "the second start showed no refusal"
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end"
wait "$second"
[ $? -ne 0 ] || fail "the refused start ended with 0"
kill -0 "$first" 2>/dev/null || fail "the first program ended with the second"
echo "passed"
