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

start_virtual_display "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export ORVALIS_DATA_ROOT="$work/data" ORVALIS_BUILD_DIR="$build" ORVALIS_NO_BUILD=1
log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"  # the program's test log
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
  local deadline=$((SECONDS + $(grown "$1")))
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

# Waits until the started program's main window is up and ready (the ready state has set the
# chiller), answering its start-up windows, and sets main_id to the window; fails after 120 s.
main_window() { xdotool search --onlyvisible --name "^Brenmark Orvalis Software" 2>/dev/null | head -n1; }
wait_for_ready_window() {
  local deadline=$((SECONDS + $(grown 120)))
  until [ -n "$(main_window)" ] && grep -qs "Set Pt.: 18" "$log"; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended during start-up"
    [ $SECONDS -lt $deadline ] || fail "no ready state within 120 s"
    answer_startup
    sleep 0.5
  done
  main_id="$(main_window)"
  echo "ready: window $main_id"
}

# Starts a test on the Test tab as an operator would and answers its questions until the
# program has the Start in its test log; fails after 60 s.
start_test_and_wait_started() {  # main window id, data folder, data file
  start_test_on_test_tab "$@"
  local deadline=$((SECONDS + $(grown 60)))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the test started"
    answer_test_start
    grep -qs "Test Start Button Hit" "$log" && return 0
    sleep 0.5
  done
  fail "Start did not reach the program"
}

# Waits until the test log holds the pattern, answering the test's questions; fails when the
# program ends first or after the seconds given.
wait_for_test_log() {  # pattern, seconds, what the pattern shows
  local deadline=$((SECONDS + $(grown "$2")))
  until grep -qs "$1" "$log"; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended while waiting for $3"
    [ $SECONDS -lt $deadline ] || fail "no $3 within $2 s"
    answer_test_start
    sleep 0.5
  done
}

# Waits until the started program ends by itself, without answering anything, and sets rc
# to its status; fails unless it ends within the seconds given.
wait_for_exit() {  # seconds, what made it end
  local deadline=$((SECONDS + $(grown "$1")))
  while kill -0 "$program_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end within $1 s of $2"
    sleep 0.2
  done
  wait "$program_pid"
  rc=$?
  program_pid=""
}

ended() { ! kill -0 "$1" 2>/dev/null; }  # pid

# Waits until the command succeeds; false when it has not within the seconds given.
wait_until() {  # seconds, command...
  local deadline=$((SECONDS + $(grown "$1")))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Waits until the file holds the text; false when the started program ended first or after 60 s.
wait_for_text() {  # file, text
  local deadline=$((SECONDS + $(grown 60)))
  until grep -qF -- "$2" "$1"; do
    kill -0 "$program_pid" 2>/dev/null || return 1
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# Checks the ordered end after the system's request: in the test log the request, then the
# lines given in their order, then the session's end; the settings file and the parameter
# file's backup written after the marker file (the parameter file itself only where a value
# changed).
expect_ordered_end_by_system() {  # signal (TERM), marker file, then line, what it shows, ...
  local signal="$1" marker="$2"
  shift 2
  local previous line backup file
  previous="$(grep -n -m1 -F "Orvalis Session Ended by the System (SIG$signal)" "$log" | cut -d: -f1)"
  [ -n "$previous" ] || fail "the system's request is not in the test log"
  set -- "$@" "Orvalis Session Terminated" "session end"
  while [ $# -ge 2 ]; do
    line="$(grep -n -m1 -F "$1" "$log" | cut -d: -f1)"
    [ -n "$line" ] && [ "$line" -gt "$previous" ] || fail "the $2 is not in the test log"
    previous="$line"
    shift 2
  done
  backup="$(find "$ORVALIS_DATA_ROOT" -maxdepth 1 -iname 'VEVUravized*.bak' | head -n1)"
  [ -n "$backup" ] || fail "no backup of the parameter file"
  for file in "$ORVALIS_DATA_ROOT/Orvalis.ini" "$backup"; do
    [ "$file" -nt "$marker" ] || fail "$file was not written by the end"
  done
}

# Waits for the program's own end after --quit-after: status 0, the session's end in the test log.
expect_quit_after_ended_in_order() {
  wait_for_end 300 "the program"
  grep -q "Orvalis Session Terminated" "$log" || fail "the session end is not in the test log"
}

# A failure keeps the screen and the test log's end in the build folder, as <name>-failed.png
# and <name>-failed.log.
keep_failures_as() {  # name
  failure_name="$1"
  fail() {
    import -window root "$build/$failure_name-failed.png" 2>/dev/null
    tail -n 40 "$log" >"$build/$failure_name-failed.log" 2>/dev/null
    echo "FAILED: $*"
    exit 1
  }
}

# Starts the program at 60 times the simulated instrument's speed and a test on it, and
# waits until the test heats; fails after 60 s of test without heating.
start_heating_test() {  # output file
  start "$1" --speed 60 --quit-after 600  # a net for a program that never ends
  wait_for_ready_window
  start_test_and_wait_started "$main_id" Demo Sample1
  wait_for_test_log "GateControl3" 60 "heating"
  sleep 2
}

# The beginning of a script that keeps a screenshot of its run as <name>.png in the build
# folder (a failure as <name>-failed.*): the program started at 60 times the simulated
# instrument's speed and its main window ready. Exits 77 without ImageMagick's import.
start_screenshot_run() {  # name
  command -v import >/dev/null || { echo "skipped: ImageMagick's import is not installed"; exit 77; }
  keep_failures_as "$1"
  shot="$build/$1.png"
  rm -f "$shot"
  # The program ends itself once the run is through (its end checked last): time enough for
  # start-up, the whole test and the checks, on a busy machine too.
  start "$work/out1" --speed 60 --quit-after "${QUIT_AFTER:-$(grown 150)}"
  wait_for_ready_window
}
take_screenshot() {
  import -window root "$shot" || fail "no screenshot"
  echo "screenshot: $shot"
}

# Runs both programs' window tests whose cases match the filter on the display's own platform
# (xcb), the program's posted calls run by the platform's event loop; fails unless each program
# passes exactly that many cases and skips none.
run_window_tests_through_x() {  # gtest filter, number of cases, what a failure shows
  local program out
  for program in test_ui test_older; do
    out="$work/out-$program"
    # -platform outranks the offscreen platform the window tests otherwise pin.
    "$build/tests/$program" --gtest_filter="$1" -platform xcb >"$out" 2>&1 ||
      fail "$program: $3: $(grep -E 'Failure|FAILED' "$out" | head -n 5)"
    grep -Eq "^\[  PASSED  \] $2 tests\." "$out" || fail "$program: the cases through X did not run"
    grep -q "SKIPPED" "$out" && fail "$program: a case through X was skipped"
  done
}

# ---- A heater calibration step in each real program ------------------------------------------
# Builds close_request, which sends a window the window manager's close request (its close box):
# "$close_request" <window id>. Exits 77 without a C compiler with the X client library.
build_close_request() {
  close_request="$work/close_request"
  cc -o "$close_request" "$src/tests/ui/scripts/close_request.c" -lX11 2>/dev/null ||
    { echo "skipped: no C compiler with the X client library"; exit 77; }
}
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }  # window title
exit_question() { titled "Application-Exit Request"; }
clean_faces() { titled "Clean Test Surfaces"; }
shows() { [ -n "$("$1")" ]; }  # window function
gone() { [ -z "$("$1")" ]; }

# Starts the program at 10 times the instrument's speed on a data root of its own and, once it is
# ready, goes to the Calibration tab; sets program.
start_on_the_calibration_tab() {  # program
  program="$1"
  export ORVALIS_DATA_ROOT="$work/data-$program"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  ORVALIS_PROGRAM="$program" start "$work/out-$program" --speed 10 --quit-after 900
  wait_for_ready_window
  # The ready state leaves the focus on the tab strip: the next tab is the Calibration tab.
  xdotool windowactivate --sync "$main_id" 2>/dev/null || xdotool windowfocus --sync "$main_id"
  xdotool key --delay 50 Right
  sleep 2
}

# The heater current's CAL, below the voltage's, at the left of the calibration data: the step asks
# "Clean Test Surfaces".
click_the_current_steps_cal() {
  xdotool mousemove --window "$main_id" 391 186 click 1
  wait_until 30 shows clean_faces || fail "$program: the current step asked nothing"
}

# Ends the program by SIGTERM, as the system would.
end_by_sigterm() {
  kill -TERM "$program_pid" || fail "$program was gone before the signal"
  wait_for_exit 60 SIGTERM
}

source "$src/scripts/answer_windows.sh"
