#!/usr/bin/env bash
# Builds and starts Orvalis, the older models' program, on a simulated model-9100
# instrument, with a data root of its own (a model-9100 parameter file would stop
# Orvalis_MC, and the other way round). Extra arguments go to the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVALIS_PROGRAM=Orvalis exec bash "$here/scripts/run.sh" "$@"
