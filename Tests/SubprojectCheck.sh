#!/usr/bin/env bash
# The project configures as a subproject of another (add_subdirectory), and
# every path it makes points into its own source and build folders.
#   SubprojectCheck.sh <cmake> <source-dir> <work-dir>
# Configures an outer project that adds this one, then builds its embedded
# resources (a JUCE code generator run from the subproject's folders); the
# whole library is not built here, since that would compile the program again.
set -euo pipefail

cmake=$1 repo=$(cd "$2" && pwd) work=$3
rm -rf "$work"
mkdir -p "$work/outer"
trap 'rm -rf "$work"' EXIT

cat > "$work/outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(Outer LANGUAGES C CXX)
enable_testing()
add_subdirectory("$repo" tarnwick)
CMAKE

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" -S "$work/outer" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_BUILD_BENCHMARKS=OFF >"$work/configure.log" 2>&1 ||
    { tail -n 30 "$work/configure.log"; fail "configure as a subproject"; }

tests="$work/build/tarnwick/Tests/CTestTestfile.cmake"
[ -f "$tests" ] || fail "no tests generated in $tests"
grep -qF "$repo/VendorService/service.sh" "$tests" || fail "the service script is not taken from $repo"
grep -qF "$work/build/tarnwick/vendor-service" "$tests" || fail "the service state is not in the subproject's build folder"
grep -qF "$work/outer/VendorService" "$tests" && fail "a path points into the outer project's source folder"
grep -rqsF "$work/outer/Fuzz" "$work/build/tarnwick" && fail "the fuzz folder is looked for in the outer project"

"$cmake" --build "$work/build" --target tarnwick_resources -j2 >"$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log"; fail "the embedded resources do not build as a subproject"; }
echo "subproject: ok"
