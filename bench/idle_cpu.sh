#!/usr/bin/env bash
# The CPU share of each program idle in the ready state on the simulated instrument:
# Orvalis_MC and Orvalis (RelWithDebInfo) started on a virtual X display, their start-up
# answered, then their CPU time (all threads, the simulator's included) over 20 s.
# Usage: bench/idle_cpu.sh [seconds]. The build goes to $ORVALIS_BENCH_BUILD, by default
# build-rel/ in the source tree.
set -uo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
source "$src/bench/program_under_xvfb.sh"

build_programs
start_display
hz="$(getconf CLK_TCK)"
for program in Orvalis_MC Orvalis; do
  start_program "$program" "$program"
  wait_ready 120 || { echo "$program: no ready state in time"; cat "$work/$program.out"; exit 1; }
  sleep 5  # past the last start-up work
  before="$(cpu_ticks "$program_pid")"
  sleep "$seconds"
  after="$(cpu_ticks "$program_pid")"
  stop_program
  awk -v p="$program" -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-10s idle in the ready state: %5.1f %% of a core over %d s\n", p, 100 * t / hz / s, s }'
done
