#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for a
# bounded time (TARNWICK_FUZZ_SECONDS, default 30) on its seed corpus and the
# kept regression inputs. A crash fails the script; the input that caused it
# is left in build-fuzz/artifacts/ (keep it in Fuzz/regressions/ once fixed).
# As many targets run at once as there are processor cores, each for the
# whole time on a core of its own.
#   scripts/fuzz.sh [--build-only | --no-build] [target...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds="${TARNWICK_FUZZ_SECONDS:-30}"
build=build-fuzz
do_build=1 do_run=1
case "${1:-}" in
    --build-only) do_run=0; shift ;;
    --no-build)   do_build=0; shift ;;
esac
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(catalogue info_plist picture_header ui_description)

if [ $do_build = 1 ]; then
    CC=clang CXX=clang++ cmake -S Fuzz -B "$build" $(cmake_generator "$build") -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$(build_jobs)" >/dev/null
fi
[ $do_run = 1 ] || exit 0

export ASAN_OPTIONS="${FUZZ_ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${FUZZ_UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

mkdir -p "$build/artifacts"
# Inputs up to 64 KiB; UI descriptions up to 256 KiB, so that a single
# attribute of tens of thousands of letters (a layout expression, a path)
# fits with the document around it.
max_len_of() {
    case "$1" in
        ui_description) echo 262144 ;;
        *) echo 65536 ;;
    esac
}

fuzz_one() {
    local target=$1 work="$build/corpus/$1"
    mkdir -p "$work"
    "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_of "$target")" \
        -print_final_stats=0 -artifact_prefix="$build/artifacts/${target}-" \
        "$work" "Fuzz/corpus/$target" "Fuzz/regressions/$target" 2>"$build/fuzz_$target.log"
}

# Reports one finished target; false when it failed.
report() {
    local target=$1 status=$2
    echo "fuzz_$target: ${seconds} s"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$build/fuzz_$target.log"
        echo "fuzz_$target failed" >&2
        return 1
    fi
    grep -E '^#[0-9]+ +DONE' "$build/fuzz_$target.log" | tail -n 1 || true
}

failed=0
at_once=$(build_jobs)
for ((i = 0; i < ${#targets[@]}; i += at_once)); do
    batch=("${targets[@]:i:at_once}")
    pids=()
    for target in "${batch[@]}"; do
        fuzz_one "$target" &
        pids+=($!)
    done
    for j in "${!batch[@]}"; do
        status=0
        wait "${pids[$j]}" || status=$?
        report "${batch[$j]}" "$status" || failed=1
    done
    [ $failed = 0 ] || exit 1
done
