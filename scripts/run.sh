#!/usr/bin/env bash
# Installs what is needed, builds and starts Orvalis_MC on the simulated instrument
# (ORVALIS_PROGRAM=Orvalis: the older models' program, as scripts/run-older.sh does).
# Extra arguments go to the program (e.g. --quit-after 60).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVALIS_BUILD_DIR:-$here/build}"
program="${ORVALIS_PROGRAM:-Orvalis_MC}"
case "$program" in
  Orvalis_MC) stock="$here/resources/stock/VEVUravized.dat" ;;
  Orvalis) stock="$here/resources/stock/Orvalis/VEVUraVized.dat" ;;
  *) echo "ORVALIS_PROGRAM is Orvalis_MC or Orvalis, not $program" >&2; exit 2 ;;
esac
# ORVALIS_NO_BUILD=1 starts the program already built in ORVALIS_BUILD_DIR (the tests).
if [ "${ORVALIS_NO_BUILD:-0}" != 1 ]; then
  bash "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF -DORVALIS_BENCH=OFF >/dev/null
  cmake --build "$build" --target "$program" Psykra
fi
data="${ORVALIS_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/Orvalis}"
mkdir -p "$data"
# A fresh machine gets the stock parameter file of the simulated instrument (the file's
# name in either program's letter case counts).
if [ -f "$stock" ] && ! ls "$data" | grep -qix 'vevuravized.dat'; then
  cp "$stock" "$data/"
fi
# The older program's simulated instrument is a model 9100.
if [ "$program" = Orvalis ] && [ ! -f "$data/Simulator.ini" ]; then
  cp "$here/resources/stock/Orvalis/Simulator.ini" "$data/"
fi
# The fallback logo of the test report.
[ -f "$data/Logosml.jpg" ] || cp "$here/resources/Logosml.jpg" "$data/"
export ORVALIS_DATA_ROOT="$data"
export ORVALIS_APP_DIR="${ORVALIS_APP_DIR:-$build/share/orvalis}"
export PSYKRA_LIBRARY="${PSYKRA_LIBRARY:-$build/bin/libPsykra.so}"
# Without a display, start on a virtual one of its own, gone again when the program ends.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  source "$here/scripts/virtual_display.sh"
  start_virtual_display /dev/null || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
  "$build/apps/$program" --simulate "$@" &
  program_pid=$!
  trap 'kill "$program_pid" 2>/dev/null' INT TERM
  status=0
  wait "$program_pid" || status=$?
  # A signal ends the wait early: wait again until the program has ended.
  while kill -0 "$program_pid" 2>/dev/null; do
    status=0
    wait "$program_pid" || status=$?
  done
  stop_virtual_display
  exit "$status"
fi
exec "$build/apps/$program" --simulate "$@"
