#!/usr/bin/env bash
# What the scripts share that end the run command where there is no display: run.sh started
# as a terminal starts a command, what its run started (the program, the virtual display and
# the watcher, each in a session of its own), and the check that nothing of the run is left.
# Sourced after xvfb_common.sh.
unset DISPLAY

fail() {
  echo "FAILED: $*"
  echo "--- the test log's end"
  tail -n 30 "$log" 2>/dev/null
  echo "--- run.sh's output"
  cat "$out" 2>/dev/null
  exit 1
}
# True while the process runs (the remains of an ended one, a zombie, count as gone).
alive() {  # pid
  case "$(ps -o stat= -p "$1" 2>/dev/null)" in "" | Z*) return 1 ;; esac
}
# What a failing case left behind goes with the test: run.sh's session and those it started.
sessions=()
end_what_is_left() {
  local s
  for s in "${sessions[@]}"; do pkill -KILL -s "$s"; done
  cleanup
}
trap end_what_is_left EXIT

# Starts a run script (scripts/run.sh or run-older.sh) as a terminal starts a command, in a
# session and process group of its own (program_pid is its id), without a display and with
# no signal ignored; the data root, TMPDIR and output file are the case's own.
start_run_without_display() {  # case number, script, then the program's arguments
  local n="$1" script="$2"
  shift 2
  export ORVALIS_DATA_ROOT="$work/data$n" TMPDIR="$work/tmp$n"
  mkdir -p "$TMPDIR"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  out="$work/out$n"
  app_pid="" xvfb_pid="" watcher_pid=""
  (
    trap - INT
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
      setsid bash "$src/scripts/$script" "$@" >"$out" 2>&1
  ) &
  program_pid=$!
  sessions+=("$program_pid")
}

# The child of run.sh of that name that leads a session of its own.
started_by_run() {  # name
  ps -o pid=,sid=,comm= --ppid "$program_pid" | awk -v name="$1" '$1 == $2 && $3 == name { print $1; exit }'
}
# The id that a file of run.sh's run folder names (program.pid, xvfb.pid); empty before.
named_by_run() {  # file
  local folder
  folder="$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -type d)"
  [ -n "$folder" ] && cut -d' ' -f1 "$folder/$1" 2>/dev/null
}
# Waits until run.sh has started its display's server (xvfb_pid) and named it in its run
# folder, from where a signal to run.sh or its watcher ends it too; sets watcher_pid to the
# watcher (started before the display); fails after 30 s.
wait_for_xvfb_started() {
  local deadline=$((SECONDS + $(grown 30)))
  until xvfb_pid="$(started_by_run Xvfb)" && [ -n "$xvfb_pid" ] &&
    [ "$(named_by_run xvfb.pid)" = "$xvfb_pid" ]; do
    [ $SECONDS -lt $deadline ] && alive "$program_pid" || fail "run.sh started no Xvfb"
    sleep 0.02
  done
  watcher_pid="$(started_by_run bash)"
  sessions+=("$xvfb_pid" ${watcher_pid:+"$watcher_pid"})
}
# Waits until run.sh says how to end the program, then sets display (exported as DISPLAY),
# app_pid, xvfb_pid and watcher_pid, and waits for the program's ready state.
wait_for_the_run_ready() {  # the program's name
  wait_for_text "$out" "To end it:" || fail "run.sh did not say how to end it"
  local display
  display="$(sed -n 's/.*virtual X display \(:[0-9]*\) .*/\1/p' "$out")"
  app_pid="$(sed -n 's/.*or kill \([0-9]*\);.*/\1/p' "$out")"
  [ -n "$display" ] && [ "$(started_by_run "$1")" = "$app_pid" ] || fail "no display or $1 of run.sh"
  sessions+=("$app_pid")
  wait_for_xvfb_started
  export DISPLAY="$display"
  wait_for_ready_window
}

# Stand-ins for Xvfb as a busy machine has it, for run.sh started with PATH="<folder>:$PATH":
# the one in never_ready never gets its display up, so run.sh waits for it; the one in
# slow_to_end runs the real server and, asked to end, takes a second more.
never_ready="$work/never-ready" slow_to_end="$work/slow-to-end"
mkdir -p "$never_ready" "$slow_to_end"
printf '#!/bin/sh\nwhile :; do sleep 0.1; done\n' >"$never_ready/Xvfb"
cat >"$slow_to_end/Xvfb" <<SLOW
#!/bin/bash
trap 'kill "\$server"; wait "\$server"; sleep 1; exit' TERM
$(command -v Xvfb) "\$@" &
server=\$!
wait "\$server"
SLOW
chmod +x "$never_ready/Xvfb" "$slow_to_end/Xvfb"

# Waits for run.sh's end and fails unless its status is the one given.
expect_run_status() {  # status, what ended it
  wait_for_exit 60 "$2"
  [ "$rc" -eq "$1" ] || fail "run.sh ended with $rc, not $1"
}
# Fails unless nothing of the run is left within the seconds given (0: now; more on a busy
# machine): no program, Xvfb or watcher run.sh started, no file in its TMPDIR.
expect_nothing_left() {  # seconds
  local deadline=$((SECONDS + $(grown "$1"))) pid
  for pid in "$app_pid" "$xvfb_pid" "$watcher_pid"; do
    while [ -n "$pid" ] && alive "$pid"; do
      [ $SECONDS -lt $deadline ] || fail "$(ps -o comm= -p "$pid") ($pid) of the run is still running"
      sleep 0.2
    done
  done
  until [ -z "$(ls -A "$TMPDIR")" ]; do
    [ $SECONDS -lt $deadline ] || fail "temporary files left: $(ls -A "$TMPDIR")"
    sleep 0.2
  done
  unset DISPLAY
}
