#!/usr/bin/env bash
# What each real program sets up at its start, seen from outside through /proc once it is
# ready: Orvalis_MC, then Orvalis (on its model 9100, in a data root of its own), each started
# by the README's run command with the signals it takes blocked, as a parent may leave them.
# The requests to end and the crashes are caught; SIGPIPE, SIGXFSZ and the terminal's stops
# keep no default action; no thread of the program blocks a request to end or a crash; the
# heater watch's thread runs.
# Usage: start_up_wiring_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"

numbers() { for name in "$@"; do kill -l "$name"; done; }
mapfile -t requests < <(numbers TERM HUP INT USR1 USR2 ALRM PWR XCPU VTALRM PROF IO STKFLT; seq "$(kill -l RTMIN)" "$(kill -l RTMAX)")
mapfile -t crashes < <(numbers SEGV BUS FPE ILL ABRT QUIT SYS TRAP)
mapfile -t no_default < <(numbers PIPE XFSZ TSTP TTIN TTOU)

# run.sh started with every signal the program takes blocked, and none ignored (a background
# job of a script starts with SIGINT and SIGQUIT ignored, which the program would keep).
start() {  # output file, then the program's arguments
  local out="$1"
  shift
  BLOCKED="${requests[*]} ${crashes[*]} ${no_default[*]}" perl -MPOSIX -e '
    $SIG{INT} = $SIG{QUIT} = "DEFAULT";
    sigprocmask(SIG_BLOCK, POSIX::SigSet->new(split " ", $ENV{BLOCKED})) or die "sigprocmask: $!";
    exec @ARGV or die "exec: $!"' bash "$src/scripts/run.sh" "$@" >"$out" 2>&1 &
  program_pid=$!
}

# The program's own process: run.sh runs it in its place where there is a display, else as its child.
program_process() {  # name
  local pid
  for pid in "$program_pid" $(ps -o pid= --ppid "$program_pid"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ] && echo "$pid" && return
  done
}
mask() { sed -n "s/^$2:[[:space:]]*//p" "$1/status"; }  # /proc folder, field
has() { (((16#$1 >> ($2 - 1)) & 1)); }                    # mask, signal

check_wiring() {  # program
  local pid caught ignored task name blocked s deadline=$((SECONDS + $(grown 30)))
  pid="$(program_process "$1")"
  [ -n "$pid" ] || fail "no $1 process of run.sh"
  caught="$(mask "/proc/$pid" SigCgt)" ignored="$(mask "/proc/$pid" SigIgn)"
  for s in "${requests[@]}" "${crashes[@]}"; do
    has "$caught" "$s" || fail "$1 does not catch SIG$(kill -l "$s")"
  done
  for s in "${no_default[@]}"; do
    has "$caught" "$s" || has "$ignored" "$s" || fail "$1 leaves SIG$(kill -l "$s") at its default action"
  done
  # The watch starts as start-up returns from the ready state.
  until grep -qsx heater-watch "/proc/$pid"/task/*/comm; do
    [ $SECONDS -lt $deadline ] || fail "$1 runs no heater-watch thread"
    sleep 0.5
  done
  for task in "/proc/$pid"/task/*; do
    name="$(cat "$task/comm" 2>/dev/null)" blocked="$(mask "$task" SigBlk 2>/dev/null)"
    [ -n "$blocked" ] || continue  # a thread that has just ended
    for s in "${requests[@]}" "${crashes[@]}"; do
      has "$blocked" "$s" && fail "$1's thread $name blocks SIG$(kill -l "$s")"
    done
  done
  echo "$1: signals taken, heater watch running"
}

run() {  # program, its data root
  export ORVALIS_DATA_ROOT="$2"
  log="$ORVALIS_DATA_ROOT/LogFiles/TestLog.txt"
  ORVALIS_PROGRAM="$1" start "$work/out-$1" --quit-after 600  # a net for a program that never ends
  wait_for_ready_window
  check_wiring "$1"
  kill -TERM "$program_pid" || fail "$1 was gone before SIGTERM"
  wait_for_exit 60 SIGTERM
  [ $rc -eq 0 ] || fail "$1 ended with $rc"
}
run Orvalis_MC "$work/data"
run Orvalis "$work/data-9100"
grep -q "Conduvant Model: 9100" "$log" || fail "Orvalis did not run on a model 9100"
echo "passed"
