#!/usr/bin/env bash
# Builds Tarnwick and runs it against the bundled vendor service.
#   ./run.sh              the normal window
#   ./run.sh "<product>"  installs that product by itself and quits
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Tarnwick -j"$(build_jobs)"

service_dir="$PWD/.vendor-service"
VendorService/service.sh start "$TARNWICK_SERVICE_PORT" "$service_dir"

cleanup() {
    VendorService/service.sh stop "$TARNWICK_SERVICE_PORT" "$service_dir" || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

ensure_display
app=$(find build/Tarnwick_artefacts -type f -name Tarnwick -perm -u+x | head -n 1)
set +e
"$app" "$@"
status=$?
set -e
exit $status
