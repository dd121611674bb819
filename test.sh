#!/usr/bin/env bash
# Builds Tarnwick with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test under Xvfb, then runs the fuzz targets for a bounded time.
# Extra arguments go to ctest (for example -R Catalogue) and skip the fuzzing.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

scripts/install_deps.sh

build=build-asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(build_jobs)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_init_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/Tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

trap '[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
unset DISPLAY
ensure_display

(cd "$build" && ctest --output-on-failure -j"$(build_jobs)" "$@")

# The fuzz targets run for a bounded time each on a full run (no ctest
# arguments); TARNWICK_FUZZ_SECONDS=0 leaves them out.
if [ $# -eq 0 ] && [ "${TARNWICK_FUZZ_SECONDS:-8}" != 0 ]; then
    scripts/fuzz.sh
fi
