#!/usr/bin/env bash
# Installs what is needed, builds and starts Orvalis_MC on the simulated instrument.
# Extra arguments go to the program (e.g. --quit-after 60).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVALIS_BUILD_DIR:-$here/build}"
# ORVALIS_NO_BUILD=1 starts the program already built in ORVALIS_BUILD_DIR (the tests).
if [ "${ORVALIS_NO_BUILD:-0}" != 1 ]; then
  bash "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF -DORVALIS_BENCH=OFF >/dev/null
  cmake --build "$build" --target Orvalis_MC Psykra
fi
data="${ORVALIS_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/Orvalis}"
mkdir -p "$data"
# A fresh machine gets the stock parameter file of the simulated instrument.
if [ -f "$here/resources/stock/VEVUravized.dat" ] && [ ! -f "$data/VEVUravized.dat" ]; then
  cp "$here/resources/stock/VEVUravized.dat" "$data/"
fi
# The fallback logo of the test report.
[ -f "$data/Logosml.jpg" ] || cp "$here/resources/Logosml.jpg" "$data/"
export ORVALIS_DATA_ROOT="$data"
export ORVALIS_APP_DIR="${ORVALIS_APP_DIR:-$here/resources}"
export PSYKRA_LIBRARY="${PSYKRA_LIBRARY:-$build/bin/libPsykra.so}"
# Without a display, start on a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$build/apps/Orvalis_MC" --simulate "$@"
fi
exec "$build/apps/Orvalis_MC" --simulate "$@"
