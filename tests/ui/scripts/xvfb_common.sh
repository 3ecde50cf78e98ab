#!/usr/bin/env bash
# What the Xvfb scripts share: a virtual display of their own, a fresh home and data root, the
# program started by the README's run command, and windows answered with xdotool.
# Sourced with src and build set; exits 77 (skipped) without Xvfb or xdotool.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

source "$src/scripts/virtual_display.sh"
work="$(mktemp -d)"
program_pid=""
# The program and the virtual display are gone before the script ends, so the next
# script starts on a clean slate.
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; echo "--- program output"; cat "$work"/out* 2>/dev/null; exit 1; }

start_virtual_display "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export ORVALIS_DATA_ROOT="$work/data" ORVALIS_BUILD_DIR="$build" ORVALIS_NO_BUILD=1
# A home of its own: nothing the programs or the scripts write reaches the user's folders.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start() {  # output file, then the program's arguments
  local out="$1"
  shift
  bash "$src/scripts/run.sh" "$@" >"$out" 2>&1 &
  program_pid=$!
}

# Waits while the started program runs, answering its start-up windows; fails unless it
# ends within the seconds given, with 0.
wait_for_end() {  # seconds, what to call the program in a failure
  local deadline=$((SECONDS + $1))
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    answer_startup
    sleep 0.5
  done
  kill -0 "$program_pid" 2>/dev/null && fail "$2 did not end within $1 s"
  wait "$program_pid"
  local rc=$?
  program_pid=""
  [ $rc -eq 0 ] || fail "$2 ended with $rc"
}

# The main window, once it shows.
main_window() { xdotool search --onlyvisible --name "^Brenmark Orvalis Software" 2>/dev/null | head -n1; }

# Answers the start-up windows until the main window is up and the ready state has set the
# chiller (its record in the test log $log); fails unless that happens within the seconds
# given.
wait_ready() {  # seconds
  local deadline=$((SECONDS + $1))
  until [ -n "$(main_window)" ] && grep -qs "Set Pt.: 18" "$log"; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended during start-up"
    [ $SECONDS -lt $deadline ] || fail "no ready state within $1 s"
    answer_startup
    sleep 0.5
  done
}

source "$src/scripts/answer_windows.sh"
