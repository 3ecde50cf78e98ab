#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# ORVALIS_SANITIZE=ON (the CI default) builds with AddressSanitizer and UBSan; ORVALIS_WERROR=ON
# (CI too) fails the build on any compiler warning.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
sanitize="${ORVALIS_SANITIZE:-OFF}"
werror="${ORVALIS_WERROR:-OFF}"
build="${ORVALIS_BUILD_DIR:-$here/build-test}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE="$sanitize" \
  -DORVALIS_WERROR="$werror" -DORVALIS_TESTS=ON -DORVALIS_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp}"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
