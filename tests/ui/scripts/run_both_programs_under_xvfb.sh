#!/usr/bin/env bash
# The two programs started one after the other by the README's run command, each in the
# data root it picks itself under a fresh home: Orvalis_MC, then Orvalis
# (ORVALIS_PROGRAM=Orvalis), then Orvalis_MC again, each to the ready state, its start-up
# windows answered with xdotool, and then to its ordered end on SIGTERM. The older program
# runs in a data root of its own on a model 9100 and leaves Orvalis_MC's data root as it
# was; the third run is again Orvalis_MC on its model 9121. Orvalis pointed at Orvalis_MC's
# data root gets no Simulator.ini there.
# Usage: run_both_programs_under_xvfb.sh <source dir> <build dir>. Exit 77: skipped.
set -uo pipefail
src="$1"
build="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_common.sh"
# Each program picks its data root itself, under the script's own home.
unset ORVALIS_DATA_ROOT ORVALIS_PROGRAM
newer="$XDG_DATA_HOME/Orvalis"
older="$XDG_DATA_HOME/Orvalis-9100"

# Runs run.sh for one program to its ready state, answering the start-up windows on the
# way, then ends it as the system does: its ordered end, with 0, in the test log of the
# data root given.
run_to_end() {  # output file, program, its data root
  log="$3/LogFiles/TestLog.txt"
  ORVALIS_PROGRAM="$2" start "$1" --quit-after 600  # a net for a program that never ends
  wait_for_ready_window
  kill -TERM "$program_pid" || fail "$2 was gone before the signal"
  wait_for_exit 60 SIGTERM
  [ $rc -eq 0 ] || fail "$2 ended with $rc"
  grep -q "Orvalis Session Terminated" "$log" || fail "$2 did not end in order"
}
# Every folder and file of a data root with its content.
state() {  # data root
  (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
# The model the program was launched for, from the launch record of its test log.
launched_for() {  # data root, model
  grep -q "Conduvant Model: $2" "$1/LogFiles/TestLog.txt" 2>/dev/null
}

run_to_end "$work/out1" Orvalis_MC "$newer"
launched_for "$newer" 9121 || fail "Orvalis_MC was not launched for a model 9121"
[ -e "$newer/Simulator.ini" ] && fail "a Simulator.ini in Orvalis_MC's data root"
state "$newer" >"$work/newer-before"

run_to_end "$work/out2" Orvalis "$older"
launched_for "$older" 9100 || fail "Orvalis was not launched for a model 9100 in its own data root"
grep -q $'^TesterModel=9100\r$' "$older/VEVUraVized.dat" || fail "no model-9100 parameter file for Orvalis"
state "$newer" >"$work/newer-after"
diff "$work/newer-before" "$work/newer-after" >"$work/out-diff" ||
  fail "Orvalis changed Orvalis_MC's data root: $(cat "$work/out-diff")"

# Orvalis pointed at Orvalis_MC's data root gets no Simulator.ini of its model 9100 there
# (its start-up windows left unanswered: only run.sh's part matters here).
ORVALIS_DATA_ROOT="$newer" ORVALIS_PROGRAM=Orvalis start "$work/out4" --quit-after 3
wait "$program_pid"
program_pid=""
[ -e "$newer/Simulator.ini" ] && fail "run.sh put a model-9100 Simulator.ini beside a model-9121 parameter file"
grep -q "no Simulator.ini of that model is put there" "$work/out4" || fail "run.sh did not say why"

: >"$newer/LogFiles/TestLog.txt"
run_to_end "$work/out3" Orvalis_MC "$newer"
launched_for "$newer" 9121 || fail "Orvalis_MC was not launched for a model 9121 again"
[ -e "$newer/Simulator.ini" ] && fail "a Simulator.ini in Orvalis_MC's data root"
echo "passed"
