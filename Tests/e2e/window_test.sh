#!/usr/bin/env bash
# The program in a real window: its title and size, the settings file created
# before the window shows, a screenshot, and a clean quit from the close button.
# Usage: window_test.sh <path of Tarnwick> <folder for screenshots>
set -uo pipefail
app="$1"; shots="$2"
source "$(dirname "$0")/x11session.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-0}" 2>/dev/null; stop_x11_session; rm -rf "$work"' EXIT
mkdir -p "$shots" "$work/home" "$work/apps" "$work/tmp"
# The program's temporary files (its web view's pages) go with the test's folder.
export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_CONFIG_HOME
export TARNWICK_APPS_ROOT="$work/apps"
export TARNWICK_SITE_URL="${TARNWICK_SITE_URL:-http://127.0.0.1:9/}"

start_x11_session || fail "no X session"

"$app" &
app_pid=$!

win=$(wait_for_window "Brindle Moor Installer v.1.0.2" 60) || fail "no window titled 'Brindle Moor Installer v.1.0.2'"

settings="$HOME/.config/Brindlemoor/Tarnwick/Tarnwick.globals"
[ -f "$settings" ] || fail "settings file $settings was not created before the window showed"

# The window is mapped first and given its size a moment later (on a loaded
# machine, seconds later).
for _ in $(seq 1 300); do
    geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
    [ "$geometry" = "1024x768" ] && break
    sleep 0.1
done
[ "$geometry" = "1024x768" ] || fail "window is $geometry, expected 1024x768"

sleep 3
import -window root "$shots/window.png" 2>/dev/null || true

# The close button sits at the right end of the window manager's title bar.
info=$(xwininfo -id "$win")
abs_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
abs_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
title_height=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
xdotool mousemove $((abs_x + 1024 - 10)) $((abs_y - title_height / 2)) click 1

wait_for_exit "$app_pid" 15
status=$?
[ $status -eq 124 ] && fail "the program did not quit after a click on the close button"
[ $status -eq 0 ] || fail "the program ended with status $status"
echo "window test passed"
