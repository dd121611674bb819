#!/usr/bin/env bash
# Draws the program's two pictures with ImageMagick. The PNGs are committed;
# run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/../Source/Resources"
IM=/usr/bin/convert

# Close button: a white ring with a cross, on transparent ground.
$IM -size 128x128 xc:none \
    -fill none -stroke white -strokewidth 10 -draw "circle 64,64 64,10" \
    -strokewidth 12 -draw "line 42,42 86,86" -draw "line 86,42 42,86" \
    PNG32:cancel_w128.png

# Application picture: rolling hills under an evening sky with a download arrow.
$IM -size 256x256 xc:none \
    -fill '#2b2f3a' -draw "roundrectangle 8,8 247,247 40,40" \
    -fill '#e8a54b' -draw "circle 178,92 178,66" \
    -fill '#3f6b4f' -draw "path 'M 8,190 C 60,150 110,160 150,180 C 190,200 220,170 247,160 L 247,207 C 247,230 230,247 207,247 L 48,247 C 26,247 8,230 8,207 Z'" \
    -fill '#2e5240' -draw "path 'M 8,215 C 70,190 140,200 247,215 L 247,207 C 247,230 230,247 207,247 L 48,247 C 26,247 8,230 8,207 Z'" \
    -fill '#f4f1ea' -draw "path 'M 104,40 L 152,40 L 152,110 L 184,110 L 128,168 L 72,110 L 104,110 Z'" \
    PNG32:icon.png
