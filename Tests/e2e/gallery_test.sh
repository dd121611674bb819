#!/usr/bin/env bash
# The gallery program in a real window: a description file given as its
# argument is shown, rebuilt when the file changes on disk, and kept on screen
# when the file is saved half-written; without an argument the embedded
# gallery shows each of its tabs, chosen with the mouse, and a screenshot of
# each is kept.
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
    import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null \
        | awk 'NR == 2 { gsub(/[()]/, "", $2); split($2, c, ","); print c[1] "," c[2] "," c[3] }'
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

# content_origin WINDOW: the screen position of the window's content as "x y",
# once the window manager has placed it (the same twice in a row).
content_origin() {
    local last="" now="" same=0
    for _ in $(seq 1 100); do
        now=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ $same -ge 5 ] && break
        else
            same=0
        fi
        last=$now
        sleep 0.2
    done
    echo "$now"
}

# wait_for_content WINDOW X Y COLOUR SECONDS (WINDOW is $win, named $win_name): waits until the pixel at (X, Y)
# of the window's content has the colour, and sets ox and oy to the content's
# screen position. The window is placed once its description is built, which a
# web view (a helper process to start) or a loaded machine makes take several
# seconds, during which it stands still elsewhere: so the place is read again
# on every try.
wait_for_content() {
    local seen="" deadline=$((SECONDS + $5))
    while :; do
        # A window id that is gone (a window shown again under a new id) is looked up again by name.
        if ! xwininfo -id "$win" >/dev/null 2>&1; then
            win=$(wait_for_window "$win_name" 10) || { [ $SECONDS -ge $deadline ] && break; continue; }
        fi
        read -r ox oy <<<"$(content_origin "$win")"
        seen=$(pixel $((ox + $2)) $((oy + $3)))
        [ "$seen" = "$4" ] && return 0
        [ $SECONDS -ge $deadline ] && break
        sleep 0.5
    done
    echo "pixel ($((ox + $2)), $((oy + $3))) is $seen, expected $4" >&2
    return 1
}

# close_point WINDOW WIDTH: prints where the close button of the window's
# title bar is. The window manager frames a new window a moment after it is
# mapped (on a loaded machine, seconds after), and may still place it then:
# the title bar is waited for and the point read afresh at each call. A
# window shown again by the framework can be placed with its content at the
# screen's top edge and its title bar above it, out of reach of the mouse:
# such a window is moved down first.
close_point() {
    local info title_height=0 x y
    for _ in $(seq 1 100); do
        info=$(xwininfo -id "$1")
        title_height=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
        if [ "${title_height:-0}" -gt 0 ]; then
            x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$info") + $2 - 10 ))
            y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") - title_height / 2 ))
            [ "$y" -gt 0 ] && [ "$x" -gt 0 ] && { echo "$x $y"; return 0; }
            xdotool windowmove "$1" 40 60 >/dev/null 2>&1
        fi
        sleep 0.1
    done
    return 1
}

# close_window WIDTH: a click on the close button of the title bar of the
# window $win (named $win_name); the program must end cleanly, within a
# minute. As with the tabs, a click that a loaded X server loses is given
# again after 10 s, three times at most. The framework may have shown the
# window again under a new id since it was found: a gone id is looked up again
# by name. While no window is there (closed by a click, the program still
# ending, or being shown again), nothing is clicked and the end is waited for.
close_window() {
    local status=124 point found clicks=0 next_click=$SECONDS deadline=$((SECONDS + 60))
    while [ $SECONDS -lt $deadline ]; do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid"
            status=$?
            break
        fi
        if ! xwininfo -id "$win" >/dev/null 2>&1; then
            found=$(xdotool search --onlyvisible --name "^${win_name}\$" 2>/dev/null | head -n 1)
            if [ -z "$found" ]; then
                sleep 0.2
                continue
            fi
            win=$found
        fi
        if [ $clicks -lt 3 ] && [ $SECONDS -ge $next_click ]; then
            point=$(close_point "$win" "$1") || fail "the gallery's window got no title bar on the screen"
            xdotool mousemove $point click 1
            clicks=$((clicks + 1))
            next_click=$((SECONDS + 10))
        fi
        sleep 0.2
    done
    [ $clicks -gt 0 ] || [ $status -ne 124 ] || fail "the gallery's window was never there to be closed"
    if [ $status -eq 124 ]; then
        # Says whether the window is still there and where the program waits.
        echo "clicks: $clicks; visible windows: $(xdotool search --onlyvisible --name . 2>/dev/null | tr '\n' ' ')" >&2
        xwininfo -id "$win" 2>&1 | grep -E "Map State|upper-left" >&2
        grep -E "^State" "/proc/$app_pid/status" >&2
        command -v gdb >/dev/null && gdb -p "$app_pid" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E "^Thread|^#" | head -80 >&2
        fail "the gallery did not quit after a click on the close button"
    fi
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

win_name="Tarnwick Gallery - preview.xml"
win=$(wait_for_window "$win_name" 60) || fail "no window titled '$win_name'"
wait_for_content "$win" 300 150 "192,48,32" 30 || fail "the description's label is not shown"
# The status line below it is green: nothing missing.
wait_for_pixel $((ox + 5)) $((oy + 200 + 20)) "30,58,40" 5 || fail "the status line does not say that nothing is missing"

# A second apart, so that the modification time surely differs.
sleep 1.1
description 0xFF2040C0 > "$work/preview.xml"
wait_for_pixel $((ox + 300)) $((oy + 150)) "32,64,192" 10 || fail "the preview was not rebuilt after the file changed"

# Saved half-written: the preview stays, the status line turns red.
sleep 1.1
head -c 120 "$work/preview.xml" > "$work/half" && mv "$work/half" "$work/preview.xml"
wait_for_pixel $((ox + 5)) $((oy + 200 + 20)) "90,30,30" 10 || fail "the status line does not report the broken file"
[ "$(pixel $((ox + 300)) $((oy + 150)))" = "32,64,192" ] || fail "the last good preview was not kept"
import -window root -crop "400x226+$ox+$oy" +repage "$shots/gallery-preview-broken.png" 2>/dev/null || true
close_window 400

# --- The embedded gallery, tab by tab -----------------------------------------
"$app" &
app_pid=$!

win_name="Tarnwick Gallery"
win=$(wait_for_window "$win_name" 60) || fail "no window titled '$win_name'"
wait_for_content "$win" 990 450 "42,47,58" 60 || fail "the gallery's first tab did not show"
wait_for_pixel $((ox + 5)) $((oy + 660)) "30,58,40" 5 || fail "the gallery reports something missing"

# tab NAME X COLOUR: clicks the tab whose button is at X in the tab bar, waits
# for the page colour of that tab, and keeps a screenshot of the window. On a
# loaded X server a click can be lost; it is given again after 10 s (a click
# on the tab already shown changes nothing), three times at most.
tab() {
    local attempt
    for attempt in 1 2 3; do
        xdotool mousemove $((ox + $2)) $((oy + 15)) click 1
        wait_for_pixel $((ox + 990)) $((oy + 450)) "$3" 10 && break
        [ $attempt = 3 ] && fail "tab $1 did not show"
    done
    sleep 1
    import -window root -crop "1000x666+$ox+$oy" +repage "$shots/gallery-$1.png" 2>/dev/null || true
}

tab buttons   35 "42,47,58"
tab sliders  155 "47,58,58"
tab lists    299 "42,58,52"
tab meters   392 "58,52,42"
tab selectors 468 "52,42,58"
tab special  544 "58,47,42"

close_window 1000
echo "gallery test passed"
