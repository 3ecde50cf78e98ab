#!/usr/bin/env bash
# Installs what is needed, builds and starts Orvalis_MC on the simulated instrument
# (ORVALIS_PROGRAM=Orvalis: the older models' program, as scripts/run-older.sh does).
# Extra arguments go to the program (e.g. --quit-after 60).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVALIS_BUILD_DIR:-$here/build}"
program="${ORVALIS_PROGRAM:-Orvalis_MC}"
# Each program has a data root of its own: a parameter file of one model line stops the
# other program.
case "$program" in
  Orvalis_MC) stock="$here/resources/stock/VEVUravized.dat" root=Orvalis ;;
  Orvalis) stock="$here/resources/stock/Orvalis/VEVUraVized.dat" root=Orvalis-9100 ;;
  *) echo "ORVALIS_PROGRAM is Orvalis_MC or Orvalis, not $program" >&2; exit 2 ;;
esac
# ORVALIS_NO_BUILD=1 starts the program already built in ORVALIS_BUILD_DIR (the tests).
if [ "${ORVALIS_NO_BUILD:-0}" != 1 ]; then
  bash "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF -DORVALIS_BENCH=OFF >/dev/null
  cmake --build "$build" --target "$program" Psykra
fi
data="${ORVALIS_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/$root}"
mkdir -p "$data"
# The parameter file, in either program's letter case.
params() { find "$data" -maxdepth 1 -type f -iname 'vevuravized.dat' | head -n1; }
# A fresh machine gets the stock parameter file of the simulated instrument.
if [ -f "$stock" ] && [ -z "$(params)" ]; then
  cp "$stock" "$data/"
fi
# The older program's simulated instrument is the model its Simulator.ini names, put only
# beside a parameter file of that model: beside another model's it would simulate the
# wrong instrument for every later run on that data root.
model_in() {  # file, key
  tr -d '\r' <"$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*=[[:space:]]*\([0-9]*\).*/\1/Ip" | head -n1
}
simulator="$here/resources/stock/Orvalis/Simulator.ini"
if [ "$program" = Orvalis ] && [ ! -f "$data/Simulator.ini" ]; then
  have="$(params)"
  model="$(model_in "$simulator" Model)"
  if [ -n "$have" ] && [ "$(model_in "$have" TesterModel)" = "$model" ]; then
    cp "$simulator" "$data/"
  else
    echo "run.sh: $data holds no model-$model parameter file; no Simulator.ini of that model is put there" >&2
  fi
fi
# The fallback logo of the test report.
[ -f "$data/Logosml.jpg" ] || cp "$here/resources/Logosml.jpg" "$data/"
export ORVALIS_DATA_ROOT="$data"
export ORVALIS_APP_DIR="${ORVALIS_APP_DIR:-$build/share/orvalis}"
export PSYKRA_LIBRARY="${PSYKRA_LIBRARY:-$build/bin/libPsykra.so}"
# Without a display, start on a virtual one of its own, gone again when the program ends;
# the operator is told where it is, since no screen shows it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  source "$here/scripts/virtual_display.sh"
  program_pid="" passed_on="" xvfb_log=""
  # The program and the display run in sessions of their own, so Ctrl+C or a closed terminal
  # (a signal to this script's process group) reaches this script alone: it passes the signal
  # on and waits for the program's ordered end before it ends the display. Only the first is
  # passed on: a second would end the program before its ordered end is done. Before the
  # program runs, a signal ends the script and the display.
  pass_on() {  # signal
    if [ -z "$program_pid" ]; then
      stop_virtual_display
      rm -f "$xvfb_log"
      exit $((128 + $(kill -l "$1")))
    fi
    [ -z "$passed_on" ] || return 0
    passed_on="$1"
    kill -s "$1" "$program_pid" 2>/dev/null || true
  }
  for signal in INT TERM HUP; do
    # shellcheck disable=SC2064  # the signal's name, now
    trap "pass_on $signal" "$signal"
  done
  xvfb_log="$(mktemp)"
  if ! start_virtual_display "$xvfb_log"; then
    echo "run.sh: Xvfb did not start:" >&2
    cat "$xvfb_log" >&2
    rm -f "$xvfb_log"
    exit 1
  fi
  rm -f "$xvfb_log"
  # A background job of a script starts with SIGINT ignored, which the program would keep:
  # let it through again (unless this script itself was started with it ignored).
  (
    trap - INT
    exec setsid "$build/apps/$program" --simulate "$@"
  ) &
  program_pid=$!
  cat >&2 <<TOLD
run.sh: there is no display: $program runs on the virtual X display $DISPLAY (Xvfb),
        which no screen shows; its windows wait there for answers.
        To look at it:  DISPLAY=$DISPLAY import -window root shot.png   (then open shot.png)
        To end it:      Ctrl+C here, or kill $program_pid; the virtual display ends with it.
TOLD
  # A signal ends the wait early: wait again until the program has ended, then take its
  # status (bash keeps it for a later wait).
  while kill -0 "$program_pid" 2>/dev/null; do
    wait "$program_pid" || true
  done
  status=0
  wait "$program_pid" || status=$?
  stop_virtual_display
  exit "$status"
fi
exec "$build/apps/$program" --simulate "$@"
