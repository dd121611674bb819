#!/usr/bin/env bash
# Peak threads, peak resident memory, time to the first screen of tiles and to
# the last tile for catalogues of 2,000 and 10,000 products, the pictures
# taken in turn from the bundled vendor service's own (each product under an
# address of its own, as in a real catalogue), served on loopback.
# Usage: Benchmarks/large_catalogue.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
port=8767
state="$PWD/$build/bench-service"

VendorService/service.sh start $port "$state" >/dev/null
trap 'VendorService/service.sh stop $port "$state" >/dev/null' EXIT

pictures=($(cd "$state/www/images" && ls | grep -E '\.(png|jpg|gif)$'))
export TARNWICK_APPS_ROOT="$state/no-apps"

# A home of its own, emptied before each catalogue: every start is a first
# start, and the user's own picture cache is never touched.
export HOME="$state/large-catalogue-home"

for n in 2000 10000; do
    mkdir -p "$state/bench/c$n"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo "<Downloads BaseURL=\"http://127.0.0.1:$port/\">"
        for i in $(seq 1 $n); do
            picture=${pictures[$(( (i - 1) % ${#pictures[@]} ))]}
            echo "  <File DIDN=\"$i\" CAT=\"1\" ImageURL=\"images/$picture?product=$i\" FileURL=\"files/p$i.pkg\" VersionString=\"1.$i\" SizeString=\"$i MB\" Installer=\"1\" Mac=\"1\">Product $i</File>"
        done
        echo '</Downloads>'
    } > "$state/bench/c$n/xmldownloads.asp"

    rm -rf "$HOME"
    mkdir -p "$HOME"
    TARNWICK_SITE_URL="http://127.0.0.1:$port/bench/c$n/" \
        xvfb-run -a "$build/Benchmarks/LargeCatalogueBenchmark" --benchmark_filter="/$n/"
done
