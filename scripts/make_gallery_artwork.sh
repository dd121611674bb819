#!/usr/bin/env bash
# Draws the pictures of the control gallery with ImageMagick (shapes only, no
# text, so that the result does not depend on the fonts installed). The PNGs
# are committed beside the gallery description; run this again only to change
# them. Picture strips run from top to bottom, one frame under the other;
# the slide selector's pages run from left to right.
set -euo pipefail
cd "$(dirname "$0")/../Source/Resources/Gallery"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Without metadata or time stamps, so that a rerun gives the same files.
png() { convert "$@"; }
final() { convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "${@: -1}"; }

# Rotary knob: 64 x 64, 31 frames from -135 to +135 degrees.
frames=31
for i in $(seq 0 $((frames - 1))); do
    angle=$(awk -v i="$i" -v n="$frames" 'BEGIN { printf "%.3f", -135 + 270 * i / (n - 1) }')
    png -size 64x64 xc:none \
        -fill '#1c2230' -stroke '#3d4a66' -strokewidth 2 -draw "circle 32,32 32,4" \
        -fill '#2d3850' -stroke none -draw "circle 32,32 32,12" \
        -stroke '#e8a54b' -strokewidth 4 -draw "translate 32,32 rotate $angle line 0,-6 0,-24" \
        "PNG32:$work/knob_$(printf %02d "$i").png"
done
final "$work"/knob_*.png -append PNG32:gallery_knob.png

# Latching picture button: 2 frames of 96 x 40, off then on.
png -size 96x40 xc:none -fill '#30343c' -stroke '#5a6070' -strokewidth 2 -draw "roundrectangle 1,1 94,38 10,10" \
    -fill '#505660' -stroke none -draw "circle 20,20 20,12" "PNG32:$work/button_0.png"
png -size 96x40 xc:none -fill '#3c4a34' -stroke '#9fcf8f' -strokewidth 2 -draw "roundrectangle 1,1 94,38 10,10" \
    -fill '#b8f0a0' -stroke none -draw "circle 20,20 20,12" "PNG32:$work/button_1.png"
final "$work/button_0.png" "$work/button_1.png" -append PNG32:gallery_button.png

# Vertical picture slider: a 40 x 200 track and a 40 x 24 thumb.
final -size 40x200 xc:none -fill '#15181f' -draw "roundrectangle 15,4 25,195 5,5" \
    -stroke '#3d4a66' -strokewidth 1 \
    -draw "line 4,12 10,12" -draw "line 4,56 10,56" -draw "line 4,100 10,100" -draw "line 4,144 10,144" -draw "line 4,188 10,188" \
    -draw "line 30,12 36,12" -draw "line 30,56 36,56" -draw "line 30,100 36,100" -draw "line 30,144 36,144" -draw "line 30,188 36,188" \
    PNG32:gallery_slider_track.png
final -size 40x24 xc:none -fill '#c8ccd4' -stroke '#2a2e36' -strokewidth 1 -draw "roundrectangle 2,2 37,21 4,4" \
    -stroke '#e8a54b' -strokewidth 2 -draw "line 6,12 33,12" PNG32:gallery_slider_thumb.png

# Needle meter: a 200 x 120 scale and a needle strip of 25 frames of the same size.
final -size 200x120 xc:'#f3efe6' -fill none -stroke '#2b3a55' -strokewidth 2 -draw "arc 20,30 180,190 200,340" \
    -stroke '#c0392b' -strokewidth 4 -draw "arc 20,30 180,190 310,340" \
    -stroke '#2b3a55' -strokewidth 1 -fill none -draw "rectangle 0,0 199,119" PNG32:gallery_meter_back.png
frames=25
for i in $(seq 0 $((frames - 1))); do
    angle=$(awk -v i="$i" -v n="$frames" 'BEGIN { printf "%.3f", -55 + 110 * i / (n - 1) }')
    png -size 200x120 xc:none -stroke '#101010' -strokewidth 2 -draw "translate 100,112 rotate $angle line 0,0 0,-92" \
        -fill '#101010' -stroke none -draw "circle 100,112 100,106" "PNG32:$work/needle_$(printf %02d "$i").png"
done
final "$work"/needle_*.png -append PNG32:gallery_needle.png

# Animation: 64 x 64, 16 frames of a ring filling up.
frames=16
for i in $(seq 0 $((frames - 1))); do
    end=$(awk -v i="$i" -v n="$frames" 'BEGIN { printf "%.1f", -90 + 360 * (i + 1) / n }')
    png -size 64x64 xc:none -fill none -stroke '#2d3850' -strokewidth 8 -draw "circle 32,32 32,8" \
        -stroke '#7fb0d8' -draw "arc 8,8 56,56 -90,$end" "PNG32:$work/anim_$(printf %02d "$i").png"
done
final "$work"/anim_*.png -append PNG32:gallery_animation.png

# Slide selector: three pages of 160 x 100 side by side (circle, square, triangle).
png -size 160x100 xc:'#2b3a55' -fill '#e8a54b' -draw "circle 80,50 80,20" "PNG32:$work/slide_0.png"
png -size 160x100 xc:'#2a3a34' -fill '#9fcf8f' -draw "rectangle 52,22 108,78" "PNG32:$work/slide_1.png"
png -size 160x100 xc:'#3a2f2a' -fill '#7fb0d8' -draw "polygon 80,18 114,80 46,80" "PNG32:$work/slide_2.png"
final "$work"/slide_*.png +append PNG32:gallery_slides.png

# XY pad: a 200 x 160 grid and a 24 x 24 knob.
final -size 200x160 xc:'#15181f' -stroke '#2d3850' -strokewidth 1 \
    -draw "line 40,0 40,159" -draw "line 80,0 80,159" -draw "line 120,0 120,159" -draw "line 160,0 160,159" \
    -draw "line 0,40 199,40" -draw "line 0,80 199,80" -draw "line 0,120 199,120" \
    -fill none -stroke '#3d4a66' -draw "rectangle 0,0 199,159" PNG32:gallery_pad_back.png
final -size 24x24 xc:none -fill '#e8a54b' -stroke '#fff4e0' -strokewidth 2 -draw "circle 12,12 12,3" PNG32:gallery_pad_knob.png

# Icon of a square button: 32 x 32, a note head and stem.
final -size 32x32 xc:none -fill '#f0f0f0' -draw "ellipse 12,24 7,5 0,360" -stroke '#f0f0f0' -strokewidth 3 -draw "line 18,24 18,4" \
    PNG32:gallery_icon.png

# Emblem of the embedded web page: three bars in a rounded tile.
final -size 120x120 xc:none \
    -fill '#2b3a55' -draw "roundrectangle 4,4 115,115 22,22" \
    -fill '#e8a54b' -draw "roundrectangle 24,26 96,42 8,8" \
    -fill '#7fb0d8' -draw "roundrectangle 24,52 80,68 8,8" \
    -fill '#9fcf8f' -draw "roundrectangle 24,78 64,94 8,8" \
    PNG32:gallery_emblem.png

