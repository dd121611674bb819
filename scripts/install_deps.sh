#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Idempotent and quick when everything is there already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core openbox wmctrl
    nginx-light curl zip unzip libxml2-utils time bc xdg-utils
    libwebkit2gtk-4.0-dev libgtk-3-dev libssl-dev libexpat1-dev libfreetype-dev libpng-dev libjpeg-dev
    libx11-dev libxext-dev libxcursor-dev libxinerama-dev libxrandr-dev libxrender-dev
    clang libclang-rt-14-dev lld
    iproute2 util-linux     # ss and setpriv: the vendor service's port check and supervisor
    python3 python3-pil python3-png   # reference decoders of the picture conformance test
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
