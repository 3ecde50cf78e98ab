#!/usr/bin/env bash
# What the program benchmarks share: a RelWithDebInfo build of both programs, a virtual
# X display of their own, a program started on the simulated instrument with a fresh data
# root, and its start-up windows answered with xdotool until it is ready.
# Sourced with src set; sets build, work, DISPLAY. Exits 77 without Xvfb or xdotool.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

source "$src/scripts/virtual_display.sh"
source "$src/scripts/answer_windows.sh"
build="${ORVALIS_BENCH_BUILD:-$src/build-rel}"
work="$(mktemp -d)"
program_pid=""
stop_program() {
  [ -n "$program_pid" ] || return 0
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=""
}
cleanup() {
  stop_program
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT

# Both programs and the sensor library, built as scripts/run.sh builds them.
build_programs() {
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF \
    -DORVALIS_BENCH=OFF >/dev/null || exit 1
  cmake --build "$build" -j "${JOBS:-4}" --target Orvalis_MC Orvalis Psykra >/dev/null || exit 1
}

# A display of our own, gone with the script.
start_display() {
  start_virtual_display "$work" || { echo "Xvfb did not start"; exit 1; }
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts the program (Orvalis_MC or Orvalis) by the README's run command on a fresh data
# root $work/<name>; sets program_pid and log. Further arguments go to the program.
start_program() {  # program, name, arguments...
  local program="$1" name="$2"
  shift 2
  export ORVALIS_DATA_ROOT="$work/$name" ORVALIS_BUILD_DIR="$build" ORVALIS_NO_BUILD=1
  export ORVALIS_PROGRAM="$program"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  bash "$src/scripts/run.sh" "$@" >"$work/$name.out" 2>&1 &
  program_pid=$!
}

# Answers the start-up windows until the ready state has set the chiller; false when the
# program ended or did not get there within the seconds given (more on a busy machine).
wait_ready() {  # seconds
  local deadline=$((SECONDS + $(grown "$1")))
  until grep -qs "Set Pt.: 18" "$log"; do
    kill -0 "$program_pid" 2>/dev/null || return 1
    [ $SECONDS -lt "$deadline" ] || return 1
    answer_startup
    sleep 0.5
  done
}

# CPU time (user and system, all threads) of a process in clock ticks.
cpu_ticks() {  # pid
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
