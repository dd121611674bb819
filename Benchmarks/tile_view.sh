#!/usr/bin/env bash
# Times "Start" until every tile of a 300-product catalogue is shown, with the
# pictures served by the bundled vendor service on loopback: a first start
# (no picture kept) and a second start (every picture in the picture cache).
# Usage: Benchmarks/tile_view.sh [build folder]   (default: build; TILE_VIEW_PORT=<port> picks the port)
# TILE_VIEW_KEYS=1: the catalogue is signed with the service's key and the
# program trusts it, so every start checks the signature too.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
state="$PWD/$build/bench-service"

# A free loopback port of its own, so that it never meets a test run's service.
port="${TILE_VIEW_PORT:-}"
if [ -z "$port" ]; then
    for candidate in $(shuf -i 20000-60000 -n 50); do
        if ! ss -ltnH "sport = :$candidate" | grep -q .; then port="$candidate"; break; fi
    done
fi
[ -n "$port" ] || { echo "no free port" >&2; exit 1; }

VendorService/service.sh start $port "$state" >/dev/null
trap 'VendorService/service.sh stop $port "$state" >/dev/null' EXIT

# 300 products, their pictures taken in turn from the service's own, each under
# an address of its own (the query differs), as every product of a real
# catalogue has its own picture: no picture is found in the cache under
# another product's address.
mkdir -p "$state/bench"
pictures=($(cd "$state/www/images" && ls | grep -E '\.(png|jpg|gif)$'))
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo "<Downloads BaseURL=\"http://127.0.0.1:$port/\" Serial=\"$(date +%s)\" Expires=\"2099-01-01T00:00:00Z\">"
    for i in $(seq 1 300); do
        picture=${pictures[$(( (i - 1) % ${#pictures[@]} ))]}
        echo "  <File DIDN=\"$i\" CAT=\"1\" ImageURL=\"images/$picture?product=$i\" FileURL=\"files/p$i.pkg\" VersionString=\"1.$i\" SizeString=\"$i MB\" Installer=\"1\" Mac=\"1\">Product $i</File>"
    done
    echo '</Downloads>'
} > "$state/bench/xmldownloads.asp"
VendorService/sign_catalogue.sh "$state/bench/xmldownloads.asp" "$state/keys/signing.key"
if [ "${TILE_VIEW_KEYS:-0}" = 1 ]; then
    export TARNWICK_TRUSTED_KEYS="$state/keys/signing.pub"
else
    unset TARNWICK_TRUSTED_KEYS
fi

# A home of its own: the picture cache and the kept catalogue go below it.
export HOME="$state/bench-home"
mkdir -p "$HOME"
export TARNWICK_SITE_URL="http://127.0.0.1:$port/bench/"
export TARNWICK_APPS_ROOT="$state/no-apps"
xvfb-run -a "$build/Benchmarks/TileViewBenchmark"
