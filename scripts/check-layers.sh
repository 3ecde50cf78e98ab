#!/usr/bin/env bash
# Fails when a lower floor includes a higher one: the instrument layers never
# include the simulated instrument, the platform layers never include the core, and the
# data files (above the sequencer, below the windows) are included only from above.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
status=0
check() {  # folder, forbidden include prefix
  local hits
  hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$2" "$1" --include='*.cpp' --include='*.h' || true)"
  if [ -n "$hits" ]; then
    echo "$1/ must not include $2:"
    echo "$hits"
    status=1
  fi
}
check instrument sim/
check platform core/
check platform instrument/
check platform ui/
check core ui/
check instrument ui/
check platform data/
check core data/
check instrument data/
check sequencer data/
check data ui/
check calibration ui/
[ $status -eq 0 ] && echo "layers: no include runs up"
exit $status
