#!/usr/bin/env bash
# Times the program from its start until its window is shown, over several runs.
# Usage: Benchmarks/startup.sh [build folder] [runs]
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"; runs="${2:-5}"
source Tests/e2e/x11session.sh
app=$(find "$build/Tarnwick_artefacts" -type f -name Tarnwick -perm -u+x | head -n 1)
work=$(mktemp -d)
trap 'stop_x11_session; rm -rf "$work"' EXIT
export HOME="$work" TARNWICK_SITE_URL="http://127.0.0.1:9/" TARNWICK_APPS_ROOT="$work"
start_x11_session

for run in $(seq 1 "$runs"); do
    begin=$(date +%s.%N)
    "$app" &
    pid=$!
    xdotool search --sync --onlyvisible --name "^Brindle Moor Installer v.1.0.2\$" >/dev/null
    end=$(date +%s.%N)
    kill "$pid"; wait "$pid" 2>/dev/null
    printf 'run %d: %.0f ms to the window shown\n' "$run" "$(echo "($end - $begin) * 1000" | bc)"
done
