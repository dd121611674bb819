#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for a
# bounded time (TARNWICK_FUZZ_SECONDS, default 30) on its seed corpus and the
# kept regression inputs. A crash fails the script; the input that caused it
# is left in build-fuzz/artifacts/ (keep it in Fuzz/regressions/ once fixed).
#   scripts/fuzz.sh [target...]     (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds="${TARNWICK_FUZZ_SECONDS:-30}"
build=build-fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(catalogue info_plist picture_header ui_description)

CC=clang CXX=clang++ cmake -S Fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(build_jobs)" >/dev/null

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

for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    mkdir -p "$work"
    echo "fuzz_$target: ${seconds} s"
    "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_of "$target")" \
        -print_final_stats=0 -artifact_prefix="$build/artifacts/${target}-" \
        "$work" "Fuzz/corpus/$target" "Fuzz/regressions/$target" 2>"$build/fuzz_$target.log" \
        || { tail -n 60 "$build/fuzz_$target.log"; echo "fuzz_$target failed" >&2; exit 1; }
    grep -E '^#[0-9]+ +DONE' "$build/fuzz_$target.log" | tail -n 1 || true
done
