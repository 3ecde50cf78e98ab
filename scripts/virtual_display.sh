#!/usr/bin/env bash
# A virtual X display of one's own, for the scripts that start the program without a
# display. Xvfb picks a free display number itself (-displayfd), so runs side by side
# never take the same one; it never resets while it runs, so a client that connects as
# another leaves is never refused; and stop_virtual_display waits until the server is gone,
# so the next run never meets the remains of this one. Sourced.

virtual_display_pid=""
virtual_display_folder=""

# Seconds for a wait that only ends a hang, grown with the machine's load: times the processes
# waiting to run per core, when there are more than the cores.
grown() {  # seconds
  awk -v s="$1" -v cores="$(nproc)" '{ f = $1 / cores; if (f < 1) f = 1; printf "%d\n", s * f + 0.5 }' /proc/loadavg
}

# Starts Xvfb, its files in the folder given: its messages (xvfb.log), the display number
# it reports and, while it runs, its pid and start (xvfb.pid, for whoever must end it should
# the script that started it be killed); sets DISPLAY. Returns 1 when it did not start.
# A server that took a number another one was just leaving may not be reachable: such a
# start is ended and tried again, so the display handed on always answers.
start_virtual_display() {  # folder
  local attempt
  virtual_display_folder="$1"
  for attempt in 1 2 3; do
    start_virtual_display_once || return 1
    virtual_display_answers && return 0
    echo "virtual display $DISPLAY did not answer; starting another" >>"$1/xvfb.log"
    stop_virtual_display
  done
  return 1
}

start_virtual_display_once() {
  local folder="$virtual_display_folder" number deadline
  rm -f "$folder/display-number"
  # In a session of its own: a signal to the terminal's process group (Ctrl+C, a closed
  # terminal) would end the server under the program; the one who started it ends it. A
  # background job of a script leads no process group, so setsid runs the server in place.
  # -noreset: a server resets each time its last client leaves, and refuses a client that
  # connects meanwhile (the program after the check that the display answers, the next test).
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$folder/display-number" >>"$folder/xvfb.log" 2>&1 &
  virtual_display_pid=$!
  echo "$virtual_display_pid $(process_start "$virtual_display_pid")" >"$folder/xvfb.pid"
  # It names its display once it listens; the time limit only ends a server that hangs.
  deadline=$((SECONDS + $(grown 30)))
  until [ -s "$folder/display-number" ]; do
    kill -0 "$virtual_display_pid" 2>/dev/null && [ $SECONDS -lt $deadline ] || break
    sleep 0.1
  done
  number="$(head -n1 "$folder/display-number")"
  if [ -z "$number" ]; then
    stop_virtual_display
    return 1
  fi
  export DISPLAY=":$number"
}

# True when a client can talk to the display (always, where xdotool is missing).
virtual_display_answers() {
  command -v xdotool >/dev/null || return 0
  xdotool getdisplaygeometry >/dev/null 2>&1
}

# Ends the server and waits until it is gone.
stop_virtual_display() {
  [ -n "$virtual_display_pid" ] || return 0
  kill "$virtual_display_pid" 2>/dev/null || true
  wait_for_child "$virtual_display_pid" || true
  rm -f "$virtual_display_folder/xvfb.pid"
  virtual_display_pid=""
}

# A process's start (clock ticks after boot; empty once it is gone): with its id it names that
# process, never a later one that was given the same id.
process_start() {  # pid
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  # shellcheck disable=SC2086  # the fields after the name (which may hold anything), split
  set -- ${stat##*) }
  echo "${20-}"
}

# True while the process of that id and start runs (the remains of an ended one, a zombie,
# count as gone).
process_runs() {  # pid, start
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  # shellcheck disable=SC2086  # as in process_start
  set -- "$2" ${stat##*) }
  [ -n "$1" ] && [ "$2" != Z ] && [ "${21-}" = "$1" ]
}

# Waits until a child of this shell has ended, again whenever a trapped signal cuts the
# wait short, and returns the child's status.
wait_for_child() {  # pid
  local ended="" status
  while [ -z "${ended:-}" ]; do
    status=0
    wait -p ended "$1" 2>/dev/null || status=$?
    # 127 without a pid: no child of this shell (any more).
    [ -n "${ended:-}" ] || [ "$status" -ne 127 ] || return 127
  done
  return "$status"
}
