#!/usr/bin/env bash
# Draws the gallery's pictures with ImageMagick. The PNGs are committed; run
# this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/../Source/Resources/Gallery"
IM=/usr/bin/convert

# Emblem shown by the gallery's web page: three stacked bars in a rounded tile.
$IM -size 120x120 xc:none \
    -fill '#2b3a55' -draw "roundrectangle 4,4 115,115 22,22" \
    -fill '#e8a54b' -draw "roundrectangle 24,26 96,42 8,8" \
    -fill '#7fb0d8' -draw "roundrectangle 24,52 80,68 8,8" \
    -fill '#9fcf8f' -draw "roundrectangle 24,78 64,94 8,8" \
    PNG32:gallery_emblem.png
