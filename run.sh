#!/usr/bin/env bash
# Builds Tarnwick and runs it against the bundled vendor service.
#   ./run.sh              the normal window, against the service's https
#                         address with its signed catalogue
#   ./run.sh "<product>"  installs that product by itself and quits
#   ./run.sh --gallery [description.xml]
#                         the control gallery, or a live preview of a UI
#                         description file (rebuilt whenever it is saved)
set -euo pipefail
start_dir=$PWD
cd "$(dirname "$0")"
source scripts/common.sh

scripts/install_deps.sh

if [ "${1:-}" = "--gallery" ]; then
    shift
    # The description is named relative to where run.sh was started.
    args=()
    if [ $# -gt 0 ]; then
        case "$1" in
            /*) args=("$1") ;;
            *)  args=("$start_dir/$1") ;;
        esac
    fi
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --target TarnwickGallery -j"$(build_jobs)"
    trap '[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
    ensure_display
    app=$(find build/TarnwickGallery_artefacts -type f -name TarnwickGallery -perm -u+x | head -n 1)
    export WEBKIT_DISABLE_COMPOSITING_MODE="${WEBKIT_DISABLE_COMPOSITING_MODE:-1}"
    set +e
    "$app" "${args[@]}"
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

# The whole chain: the catalogue over https, verified against the service's
# local CA, and signed with the service's key, which the program trusts.
export TARNWICK_SITE_URL="${TARNWICK_SITE_URL:-$(VendorService/service.sh https-url "$TARNWICK_SERVICE_PORT" "$service_dir")}"
export TARNWICK_CA_FILE="${TARNWICK_CA_FILE:-$service_dir/keys/ca.pem}"
export TARNWICK_TRUSTED_KEYS="${TARNWICK_TRUSTED_KEYS:-$service_dir/keys/signing.pub}"
set +e
"$app" "$@"
status=$?
set -e
exit $status
