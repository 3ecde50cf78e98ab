#!/usr/bin/env bash
# What the program benchmarks share: a RelWithDebInfo build of both programs, a virtual
# X display of their own, a program started on the simulated instrument with a fresh data
# root, and its start-up windows answered with xdotool until it is ready.
# Sourced with src set; sets build, work, DISPLAY. Exits 77 without Xvfb or xdotool.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

build="${ORVALIS_BENCH_BUILD:-$src/build-rel}"
work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
stop_program() {
  [ -n "$program_pid" ] || return 0
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=""
}
cleanup() {
  stop_program
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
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
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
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

# Answers the window of that title with keys, once it shows.
answer() {  # title, keys...
  local title="$1"
  shift
  local id
  id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)"
  [ -n "$id" ] || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null || return 1
  xdotool key --delay 30 "$@"
}

# Answers the start-up windows until the ready state has set the chiller; false when the
# program ended or did not get there within the seconds given.
wait_ready() {  # seconds
  local deadline=$((SECONDS + $1)) warnings=()
  for _ in $(seq 8); do warnings+=(space Tab); done
  warnings+=(Tab space)  # past "Don't show this warning again!" to Continue
  until grep -qs "Set Pt.: 18" "$log"; do
    kill -0 "$program_pid" 2>/dev/null || return 1
    [ $SECONDS -lt "$deadline" ] || return 1
    answer "Adobe Acrobat Install Prompt" Return ||
      answer "MS Excel Install Prompt" Return ||
      answer "Conduvant Operational Warnings" "${warnings[@]}" ||
      answer "Environmental Sensor Communication Test" Escape ||
      answer "Thickness Gauge Zeroing Option" Escape || true
    sleep 0.5
  done
}

# CPU time (user and system, all threads) of a process in clock ticks.
cpu_ticks() {  # pid
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
