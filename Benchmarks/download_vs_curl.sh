#!/usr/bin/env bash
# Compares the program's file downloader with curl on loopback.
#
# Starts a private nginx on a free 127.0.0.1 port (its own configuration in a
# temporary folder) serving a 1 GiB file, then fetches that file alternately
# with the downloader (build-release/Benchmarks/DownloadFileBenchmark) and
# with `curl -o`, RUNS times each, and reports wall time, CPU time (user+sys)
# and peak resident memory of every run from /usr/bin/time -v. One more run of
# the downloader on a 128 MiB file shows whether memory grows with the file.
# The downloader checks each file against its SHA-256, as it does for a
# catalogue entry with a published digest (DIGEST=0 leaves the check out).
#
# Targets: throughput at least curl's, CPU time at most 1.5 x curl's,
# peak memory the same for 128 MiB and 1 GiB.
#
# Usage: Benchmarks/download_vs_curl.sh   (SKIP_BUILD=1 to use the existing build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

RUNS="${RUNS:-3}"
build=build-release
bench="$build/Benchmarks/DownloadFileBenchmark"

for tool in nginx curl /usr/bin/time fallocate; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

if [ "${SKIP_BUILD:-0}" != 1 ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$(build_jobs)" --target DownloadFileBenchmark
fi

work="$(mktemp -d /tmp/tarnwick-bench.XXXXXX)"
nginx_pid=""
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

chmod 755 "$work"
mkdir -p "$work/www" "$work/out" "$work/logs"
fallocate -l 1G "$work/www/big.bin"
fallocate -l 128M "$work/www/small.bin"
chmod 644 "$work/www/"*.bin

port=""
for candidate in $(shuf -i 20000-60000 -n 50); do
    if ! ss -ltnH "sport = :$candidate" | grep -q .; then port="$candidate"; break; fi
done
[ -n "$port" ] || { echo "no free port" >&2; exit 1; }

cat > "$work/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 64; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    types { application/octet-stream bin; }
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }
}
EOF

nginx -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 1 50); do
    curl -sfI "http://127.0.0.1:$port/small.bin" >/dev/null 2>&1 && break
    sleep 0.1
done
curl -sfI "http://127.0.0.1:$port/small.bin" >/dev/null || { echo "nginx did not start" >&2; cat "$work/logs/error.log" >&2; exit 1; }

unset DISPLAY
ensure_display

# measure NAME FILE COMMAND...: runs the command under /usr/bin/time -v and prints one line.
measure() {
    local name="$1" file="$2"; shift 2
    rm -f "$work/out/"*
    # Dirty pages of the previous run are written out now, not during this one.
    sync
    /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/logs/run.log" 2>&1 || { cat "$work/logs/run.log" >&2; exit 1; }
    local size; size=$(stat -c %s "$file")
    awk -v name="$name" -v size="$size" '
        /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); wall = (n == 3) ? p[1]*3600 + p[2]*60 + p[3] : p[1]*60 + p[2] }
        /User time/   { user = $NF }
        /System time/ { sys = $NF }
        /Maximum resident set size/ { rss = $NF }
        END { printf "%-12s %8.3f s wall %8.3f s cpu %9.1f MB/s %8.1f MiB peak RSS  (%d bytes)\n",
                     name, wall, user + sys, size / 1048576 / wall, rss / 1024, size }' "$work/time.txt" | tee -a "$work/results.txt"
}

big_digest="" small_digest=""
if [ "${DIGEST:-1}" != 0 ]; then
    big_digest=$(sha256sum "$work/www/big.bin" | cut -d' ' -f1)
    small_digest=$(sha256sum "$work/www/small.bin" | cut -d' ' -f1)
fi

url="http://127.0.0.1:$port/big.bin"
out="$work/out/big.bin"

# One unmeasured fetch first, so that nginx serves the file from the page cache
# in every measured run rather than charging the first one for the disk.
curl -sS -o /dev/null "$url"
curl -sS -o /dev/null "http://127.0.0.1:$port/small.bin"
echo "1 GiB from nginx on 127.0.0.1:$port, $RUNS runs each, alternating; SHA-256 check ${big_digest:+on}${big_digest:-off}"
for i in $(seq 1 "$RUNS"); do
    measure "downloader" "$out" env TARNWICK_BENCH_URL="$url" TARNWICK_BENCH_FILE="$out" TARNWICK_BENCH_SHA256="$big_digest" "$bench"
    measure "curl" "$out" curl -sS -o "$out" "$url"
done
measure "dl-128MiB" "$work/out/small.bin" env TARNWICK_BENCH_URL="http://127.0.0.1:$port/small.bin" \
    TARNWICK_BENCH_FILE="$work/out/small.bin" TARNWICK_BENCH_SHA256="$small_digest" "$bench"

awk '
    $1 == "downloader" { dw += $2; dc += $5; dr = ($10 > dr) ? $10 : dr; nd++ }
    $1 == "curl"       { cw += $2; cc += $5; nc++ }
    $1 == "dl-128MiB"  { sr = $10 }
    END {
        printf "\nmean downloader: %.3f s wall, %.3f s cpu; mean curl: %.3f s wall, %.3f s cpu\n", dw/nd, dc/nd, cw/nc, cc/nc
        printf "throughput ratio (downloader/curl): %.2f (target >= 1.0)\n", (cw/nc) / (dw/nd)
        printf "cpu ratio (downloader/curl): %.2f (target <= 1.5)\n", (dc/nd) / (cc/nc)
        printf "downloader peak RSS: %.1f MiB for 1 GiB, %.1f MiB for 128 MiB\n", dr, sr
    }' "$work/results.txt"
