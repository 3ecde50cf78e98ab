#!/usr/bin/env bash
# The run command where there is no display, killed (SIGKILL, which no script can act on: an
# IDE's stop button, `timeout -s KILL`): to run.sh alone while a test heats, and to its
# whole process group while the program is ready. The program must still reach its ordered
# end, asked by SIGTERM (the system's request, the running test's end, then the session's end
# in the test log; the settings file and the parameter file's backup written), on its
# display, which ends after it; then nothing of the run may be left: no program, no Xvfb, no
# watcher, no temporary file. So too when run.sh is killed while Xvfb starts. Killed while the
# program's ordered end after a Ctrl+C runs, more than half a second after it, run.sh leaves
# that end alone: the watcher sends no request of its own, which would end the program at once.
# Should the program or Xvfb have ended before and another process have its id, that process is
# left alone and the rest of the run still ends.
# Usage: end_run_without_display_by_sigkill.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/run_without_display_common.sh"

# run.sh held (SIGSTOP), so that it ends nothing, while a process of its run ends; a process of
# this test's own then has its id in the run's file, as the system may give the id of an ended
# process to a later one; then run.sh is killed. Its watcher must neither signal nor wait for
# that process, and must still end the rest of the run.
kill_once_its_id_is_taken() {  # the run's process, its file in the run's folder
  local folder deadline=$((SECONDS + $(grown 60))) other
  folder="$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -type d)"
  until [ "$(named_by_run "$2")" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$2 does not name $1"
    sleep 0.02
  done
  kill -STOP "$program_pid" || fail "run.sh was gone before SIGSTOP"
  kill -TERM "$1"
  while alive "$1"; do
    [ $SECONDS -lt $deadline ] || fail "$1 did not end within 60 s of SIGTERM"
    sleep 0.2
  done
  setsid sleep 600 &
  other=$!
  sessions+=("$other")
  sed -i "1s/^[0-9]*/$other/" "$folder/$2"
  kill -KILL "$program_pid"
  expect_run_status 137 SIGKILL
  expect_nothing_left 60
  alive "$other" || fail "the watcher signalled the process that now has the id in $2"
  kill "$other"
}

echo "--- run.sh: SIGKILL (alone) while a test heats"
start_run_without_display 1 run.sh --speed 60 --quit-after 600  # a net for a program left
wait_for_the_run_ready Orvalis_MC
start_test_and_wait_started "$main_id" Demo Sample1
wait_for_test_log "GateControl3" 60 "heating"
touch "$work/signal-sent1"
sleep 1
kill -KILL "$program_pid" || fail "run.sh was gone before SIGKILL"
expect_run_status 137 SIGKILL
expect_nothing_left 60
expect_ordered_end_by_system TERM "$work/signal-sent1" "Ongoing Test Terminated" "running test's end"

echo "--- run-older.sh: SIGKILL (group) while the program is ready"
start_run_without_display 2 run-older.sh --speed 60 --quit-after 300
wait_for_the_run_ready Orvalis
touch "$work/signal-sent2"
sleep 1
kill -KILL -- "-$program_pid" || fail "run-older.sh was gone before SIGKILL"
expect_run_status 137 SIGKILL
expect_nothing_left 60
expect_ordered_end_by_system TERM "$work/signal-sent2"

echo "--- run.sh: SIGKILL (group) more than half a second after Ctrl+C, the ordered end under way"
# At the simulated instrument's own speed the ordered end's relay steps take a second before
# the files are written; the program is held there (SIGSTOP, as a busy machine may hold it)
# until the watcher has made its choice.
start_run_without_display 3 run.sh --quit-after 300
wait_for_the_run_ready Orvalis_MC
touch "$work/signal-sent3"
sleep 1
kill -INT -- "-$program_pid" || fail "run.sh was gone before Ctrl+C"
deadline=$((SECONDS + $(grown 30)))
until grep -qs "Orvalis Session Ended by the System (SIGINT)" "$log"; do
  [ $SECONDS -lt $deadline ] || fail "no ordered end within 30 s of Ctrl+C"
  sleep 0.01
done
kill -STOP "$app_pid"
sleep 0.6
kill -KILL -- "-$program_pid" || fail "run.sh was gone before SIGKILL"
expect_run_status 137 SIGKILL
# The watcher has seen run.sh gone once it waits for the program (its 0.2 s steps).
deadline=$((SECONDS + $(grown 30)))
until ps -o args= --ppid "$watcher_pid" 2>/dev/null | grep -qx "sleep 0.2"; do
  [ $SECONDS -lt $deadline ] || fail "the watcher did not wait for the program"
  sleep 0.05
done
kill -CONT "$app_pid"
expect_nothing_left 60
expect_ordered_end_by_system INT "$work/signal-sent3"

echo "--- run.sh: SIGKILL (group) while Xvfb starts"
PATH="$never_ready:$PATH" start_run_without_display 4 run.sh --quit-after 300
wait_for_xvfb_started
kill -KILL -- "-$program_pid" || fail "run.sh was gone before SIGKILL"
expect_run_status 137 SIGKILL
expect_nothing_left 10

echo "--- run.sh: SIGKILL once the program has ended and another process has its id"
start_run_without_display 5 run.sh --quit-after 300
wait_for_the_run_ready Orvalis_MC
kill_once_its_id_is_taken "$app_pid" program.pid

echo "--- run.sh: SIGKILL once Xvfb has ended and another process has its id"
PATH="$never_ready:$PATH" start_run_without_display 6 run.sh --quit-after 300
wait_for_xvfb_started
kill_once_its_id_is_taken "$xvfb_pid" xvfb.pid
echo "passed"
