#!/usr/bin/env bash
# Builds Tarnwick and runs it against the bundled vendor service.
#   ./run.sh              the normal window
#   ./run.sh "<product>"  installs that product by itself and quits
#   ./run.sh --gallery [description.xml]
#                         the gallery of every control type, or a live
#                         preview of a UI description file
set -euo pipefail
caller_dir="$PWD"
cd "$(dirname "$0")"
source scripts/common.sh

scripts/install_deps.sh

if [ "${1:-}" = "--gallery" ]; then
    shift
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --target TarnwickGallery -j"$(build_jobs)"
    trap '[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
    ensure_display
    gallery=$(find build/TarnwickGallery_artefacts -type f -name TarnwickGallery -perm -u+x | head -n 1)
    # The web view shows nothing under Xvfb with compositing.
    export WEBKIT_DISABLE_COMPOSITING_MODE="${WEBKIT_DISABLE_COMPOSITING_MODE:-1}"
    # A description named relative to where run.sh was called from.
    if [ $# -gt 0 ] && [ "${1:0:1}" != "/" ]; then
        set -- "$caller_dir/$1" "${@:2}"
    fi
    set +e
    "$gallery" "$@"
    status=$?
    set -e
    exit $status
fi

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
