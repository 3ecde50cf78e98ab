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
# The watcher of a run without a display: should the script (the pid and start given) be gone
# with the run's folder still there, the script did not end the run, which is ended here as
# the script would have: the program asked by SIGTERM (unless the script passed a signal on
# already) and waited for through its ordered end, then the display, then the folder. Each is
# named by its pid and start (program.pid, xvfb.pid), so that a process that has since been
# given the id of one that ended is neither signalled nor waited for.
end_run_after() {  # the script's pid and start, the run's folder
  local pid start
  while process_runs "$1" "$2" && [ -d "$3" ]; do sleep 0.5; done
  if read -r pid start 2>/dev/null <"$3/program.pid"; then
    if [ ! -e "$3/passed-on" ] && process_runs "$pid" "$start"; then kill -TERM "$pid" 2>/dev/null; fi
    while process_runs "$pid" "$start"; do sleep 0.2; done
  fi
  if read -r pid start 2>/dev/null <"$3/xvfb.pid"; then
    if process_runs "$pid" "$start"; then kill "$pid" 2>/dev/null; fi
    while process_runs "$pid" "$start"; do sleep 0.2; done
  fi
  rm -rf "$3"
}
# Without a display, start on a virtual one of its own, gone again when the program ends;
# the operator is told where it is, since no screen shows it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  source "$here/scripts/virtual_display.sh"
  run="" watcher="" program_pid=""
  # The program and the display run in sessions of their own, so Ctrl+C or a closed terminal
  # (a signal to this script's process group) reaches this script alone: it passes the signal
  # on and waits for the program's ordered end before it ends the display. Only the first is
  # passed on, the rest ignored: a second would end the program before its ordered end is
  # done (and each would cut short the wait for the program's status, which bash can then
  # lose). Before the program runs, a signal ends the script and the display.
  pass_on() {  # signal
    if [ -z "$program_pid" ]; then
      end_run
      exit $((128 + $(kill -l "$1")))
    fi
    trap '' INT TERM HUP
    kill -s "$1" "$program_pid" 2>/dev/null || true
    : >"$run/passed-on"  # for the watcher: the program is ending already
  }
  for signal in INT TERM HUP; do
    # shellcheck disable=SC2064  # the signal's name, now
    trap "pass_on $signal" "$signal"
  done
  # Ends the run once the program has ended or before it runs, with no signal cutting it
  # short (nor the commands it runs): the display, the run's folder, then the watcher.
  end_run() {
    trap '' INT TERM HUP
    stop_virtual_display
    [ -z "$run" ] || rm -rf "$run"
    if [ -n "$watcher" ]; then
      kill -- "-$watcher" "$watcher" 2>/dev/null || true  # the session, or its start
      wait_for_child "$watcher" || true
    fi
  }
  # The run's folder: Xvfb's files, the program's pid. mktemp ignores the signals, so Ctrl+C
  # cannot end it between making the folder and naming it.
  run="$(trap '' INT TERM HUP; mktemp -d)"
  # Killed (SIGKILL: an IDE's stop button, timeout -s KILL), this script can end nothing: a
  # watcher in a session of its own, which neither Ctrl+C nor a kill of this script's process
  # group reaches, then ends the run as this script would have.
  setsid bash -c "$(declare -f process_runs end_run_after); end_run_after \"\$@\"" watcher \
    "$$" "$(process_start "$$")" "$run" </dev/null >/dev/null 2>&1 &
  watcher=$!
  if ! start_virtual_display "$run"; then
    echo "run.sh: Xvfb did not start:" >&2
    cat "$run/xvfb.log" >&2
    end_run
    exit 1
  fi
  # A background job of a script starts with SIGINT ignored, which the program would keep:
  # let it through again (unless this script itself was started with it ignored).
  (
    trap - INT
    exec setsid "$build/apps/$program" --simulate "$@"
  ) &
  program_pid=$!
  echo "$program_pid $(process_start "$program_pid")" >"$run/program.pid"
  cat >&2 <<TOLD
run.sh: there is no display: $program runs on the virtual X display $DISPLAY (Xvfb),
        which no screen shows; its windows wait there for answers.
        To look at it:  DISPLAY=$DISPLAY import -window root shot.png   (then open shot.png)
        To end it:      Ctrl+C here, or kill $program_pid; the virtual display ends with it.
TOLD
  # A signal cuts a wait short: wait_for_child waits again until the program's status.
  status=0
  wait_for_child "$program_pid" || status=$?
  end_run
  exit "$status"
fi
exec "$build/apps/$program" --simulate "$@"
