#!/usr/bin/env bash
# Builds Tarnwick with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test under Xvfb, then builds the fuzz targets and runs them for a
# bounded time. Extra arguments go to ctest (for example -R Catalogue) and
# skip the fuzzing. Prints how long each phase took, and the total, at the end.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

build=build-asan
phase_lines=()
phase_start=$SECONDS
run_start=$SECONDS

# Notes how long the phase that just ended took.
phase_done() {
    phase_lines+=("$(printf '  %-28s %5d s' "$1" $((SECONDS - phase_start)))")
    phase_start=$SECONDS
}

print_phases() {
    [ ${#phase_lines[@]} -gt 0 ] || return 0
    echo "Time of each phase:"
    printf '%s\n' "${phase_lines[@]}"
    printf '  %-28s %5d s\n' total $((SECONDS - run_start))
}

# The vendor service ends with the ctest run that started it; stopping it
# here as well covers a run that ends between its tests.
stop_vendor_service() {
    local port
    [ -d "$build/vendor-service" ] || return 0
    port=$(sed -n 's/^TARNWICK_TEST_SERVICE_PORT:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
    [ -n "$port" ] && VendorService/service.sh stop "$port" "$build/vendor-service" >/dev/null 2>&1
    return 0
}

# The builds that no test waits for (the benchmarks, the fuzz targets) run
# beside the tests, at a lower priority, in a process group of their own so
# that they can be ended with everything they started.
side_build_pid=""
stop_side_build() {
    if [ -n "$side_build_pid" ]; then
        kill -TERM -- "-$side_build_pid" 2>/dev/null
    fi
    side_build_pid=""
}

finish() {
    local status=$?
    # Everything below runs whatever fails on the way.
    set +e
    stop_side_build
    stop_vendor_service
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null
    fi
    stop_display_pool
    print_phases
    exit $status
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scripts/install_deps.sh
phase_done packages

# The benchmarks are built later, beside the tests (see below).
cmake -S . -B "$build" $(cmake_generator "$build") -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON \
    -DTARNWICK_BENCHMARKS_IN_ALL=OFF >/dev/null
cmake --build "$build" -j"$(build_jobs)"
phase_done "ASan build"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_init_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/Tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

unset DISPLAY
ensure_display

# Window tests each take a display of their own from a pool, so several run
# side by side; most of a test's time is spent waiting (on timers, on the
# network fixtures, on windows), so more tests run at once than there are
# processors.
test_jobs="${TARNWICK_TEST_JOBS:-$(( $(build_jobs) * 2 ))}"
start_display_pool "${TARNWICK_TEST_DISPLAYS:-$test_jobs}" "$PWD/$build/test-displays.json"

# On a full run (no ctest arguments) the benchmarks and the fuzz targets are
# built while the tests run: much of the tests' time is spent waiting (on the
# network fixtures, on windows, on timers), and these builds take only the
# processor time the tests leave. The fuzz targets then run for a bounded time
# each; TARNWICK_FUZZ_SECONDS=0 leaves them out.
side=0 fuzz=0
if [ $# -eq 0 ]; then
    side=1
    [ "${TARNWICK_FUZZ_SECONDS:-30}" != 0 ] && fuzz=1
    mkdir -p build-fuzz
    BUILD="$build" FUZZ="$fuzz" setsid nice -n 10 bash -c '
        SECONDS=0
        cmake --build "$BUILD" --target benchmarks -j"$(nproc)" || exit
        if [ "$FUZZ" = 1 ]; then scripts/fuzz.sh --build-only || exit; fi
        echo $SECONDS >build-fuzz/build-seconds' \
        >build-fuzz/build.log 2>&1 &
    side_build_pid=$!
fi

(cd "$build" && ctest --output-on-failure -j"$test_jobs" --resource-spec-file test-displays.json "$@")
phase_done tests

if [ $side = 1 ]; then
    status=0
    wait "$side_build_pid" || status=$?
    side_build_pid=""
    if [ $status -ne 0 ]; then
        tail -n 40 build-fuzz/build.log
        echo "The benchmark or fuzz build failed" >&2
        exit 1
    fi
    phase_done "benchmark and fuzz builds, after the tests"
    phase_lines+=("  (they took $(cat build-fuzz/build-seconds) s in all, beside the tests)")
fi

if [ $fuzz = 1 ]; then
    scripts/fuzz.sh --no-build
    phase_done fuzzing
fi
