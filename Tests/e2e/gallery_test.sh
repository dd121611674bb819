#!/usr/bin/env bash
# The gallery program in a real window: a description file given as its
# argument is shown and rebuilt when the file changes on disk; without an
# argument the embedded gallery shows its tabs, each chosen with the mouse,
# and a screenshot of each is kept.
# Usage: gallery_test.sh <path of TarnwickGallery> <folder for screenshots>
set -uo pipefail
app="$1"; shots="$2"
source "$(dirname "$0")/x11session.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-0}" 2>/dev/null; stop_x11_session; rm -rf "$work"' EXIT
mkdir -p "$shots" "$work/home" "$work/tmp"
export HOME="$work/home" TMPDIR="$work/tmp" WEBKIT_DISABLE_COMPOSITING_MODE=1

start_x11_session || fail "no X session"

# pixel X Y: the screen's colour there as "r,g,b".
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | awk 'NR == 2 { gsub(/[()]/, "", $2); print $2 }'
}

# wait_for_pixel X Y COLOUR SECONDS
wait_for_pixel() {
    local seen=""
    for _ in $(seq 1 $(($4 * 5))); do
        seen=$(pixel "$1" "$2")
        [ "$seen" = "$3" ] && return 0
        sleep 0.2
    done
    echo "pixel ($1, $2) is $seen, expected $3" >&2
    return 1
}

# content_origin WINDOW: the screen position of the window's content as "x y".
content_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}

close_window() {
    local win="$1" info abs_x abs_y title_height width
    info=$(xwininfo -id "$win")
    abs_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    abs_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    width=$(awk '/Width:/ {print $2}' <<<"$info")
    title_height=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
    xdotool mousemove $((abs_x + width - 10)) $((abs_y - title_height / 2)) click 1
    wait_for_exit "$app_pid" 15
    local status=$?
    [ $status -eq 124 ] && fail "the gallery did not quit after a click on the close button"
    [ $status -eq 0 ] || fail "the gallery ended with status $status"
}

description() {   # description BACKGROUND-COLOUR
    cat <<XML
<Product Name="Preview" Width="400" Height="200"><MainWindow>
  <Panel ID="p" Name="P" Background="">
    <Parameter ID="lbl_Fill" Type="Label" PosX="0" PosY="0" Width="400" Height="200">
      <Label BackgroundColor="$1" Color="0xFFFFFFFF">preview</Label>
    </Parameter>
  </Panel>
</MainWindow></Product>
XML
}

# --- A watched description file ---------------------------------------------
description 0xFFC03020 > "$work/preview.xml"
"$app" "$work/preview.xml" &
app_pid=$!

win=$(wait_for_window "Tarnwick Gallery - preview.xml" 60) || fail "no window titled 'Tarnwick Gallery - preview.xml'"
read -r ox oy <<<"$(content_origin "$win")"
wait_for_pixel $((ox + 300)) $((oy + 150)) "192,48,32" 20 || fail "the description's label is not shown"

sleep 1.2
description 0xFF2040C0 > "$work/preview.xml"
wait_for_pixel $((ox + 300)) $((oy + 150)) "32,64,192" 10 || fail "the preview was not rebuilt after the file changed"
import -window root "$shots/gallery-preview.png" 2>/dev/null || true
close_window "$win"

# --- The embedded gallery, tab by tab -----------------------------------------
"$app" &
app_pid=$!

win=$(wait_for_window "Tarnwick Gallery" 60) || fail "no window titled 'Tarnwick Gallery'"
read -r ox oy <<<"$(content_origin "$win")"
sleep 2

# tab NAME X COLOUR-X COLOUR-Y COLOUR: clicks the tab whose button is at X in
# the tab bar and waits for a colour only that tab shows.
tab() {
    xdotool mousemove $((ox + $2)) $((oy + 15)) click 1
    wait_for_pixel $((ox + $3)) $((oy + $4)) "$5" 30 || fail "tab $1 did not show"
    sleep 1
    import -window root -crop "1000x644+$ox+$oy" "$shots/gallery-$1.png" 2>/dev/null || true
}

source "$(dirname "$0")/gallery_tabs.sh"

close_window "$win"
echo "gallery test passed"
