#!/usr/bin/env bash
# The program in a real window against the bundled vendor service, driven with
# xdotool like a user:
#   tile        - a click on the first tile, Return: the installer arrives and
#                 the package opener (a stand-in recording what it gets) opens it;
#   tilesearch  - "Search", a product's name, Return: the view scrolls to its
#                 tile, which shows its hover look inside a blurred cover;
#   extended    - "Search", "Extended mode", a name, Return: the results page;
#                 a click on the first link, Return: that file is downloaded;
#   extra       - SHOW EXTRA, an entry of the extra-file list, DOWNLOAD, Return:
#                 that file is downloaded and opened.
# Screenshots of each step go to the screenshot folder.
#
# Usage: search_window_test.sh <Tarnwick> <service url> <screenshot folder> <case>
set -uo pipefail
app="$1"; site="$2"; shots="$3"; case_name="$4"
source "$(dirname "$0")/x11session.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-0}" 2>/dev/null; stop_x11_session; rm -rf "$work"' EXIT
mkdir -p "$shots" "$work/home" "$work/tmp" "$work/apps"
export HOME="$work/home" TMPDIR="$work/tmp" TARNWICK_APPS_ROOT="$work/apps" TARNWICK_SITE_URL="$site"
unset XDG_CONFIG_HOME TARNWICK_HELPDESK_URL

# The stand-in opener: its arguments, then the checksum of the file it was given.
record="$work/opened.txt"
cat > "$work/opener.sh" <<OPENER
#!/bin/sh
printf '%s\n' "\$#" "\$1" >> "$record"
if [ -f "\$1" ]; then sha256sum "\$1" | cut -d' ' -f1 >> "$record"; else echo - >> "$record"; fi
OPENER
chmod +x "$work/opener.sh"
export TARNWICK_OPEN_COMMAND="$work/opener.sh"

start_x11_session || fail "no X session"

"$app" &
app_pid=$!
win=$(wait_for_window "Brindle Moor Installer v.1.0.2" 60) || fail "no window"
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true

info=$(xwininfo -id "$win")
ox=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
oy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")

# Clicks and keys at window coordinates.
click_at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.2; xdotool click 1; sleep "${3:-0.5}"; }
key() { xdotool key "$@"; sleep 0.3; }
shot() { import -window root -crop "1024x768+$ox+$oy" "$shots/$1.png" 2>/dev/null || true; }

# The file the opener received, its checksum against the served file.
expect_opened() {
    local file="$1" seconds="${2:-60}"
    for _ in $(seq 1 $((seconds * 10))); do
        grep -qxF "$TMPDIR/$file" "$record" 2>/dev/null && break
        sleep 0.1
    done
    grep -qxF "$TMPDIR/$file" "$record" 2>/dev/null || fail "the opener never received $TMPDIR/$file ($(cat "$record" 2>/dev/null))"
    local sum expected
    sum=$(grep -A1 -xF "$TMPDIR/$file" "$record" | tail -n 1)
    expected=$(curl -sf "${site}files/$file" | sha256sum | cut -d' ' -f1)
    [ "$sum" = "$expected" ] || fail "$file arrived with checksum $sum, the service has $expected"
}

# Waits for the catalogue: the first tile's picture is drawn at its place.
for _ in $(seq 1 100); do
    shot loading
    colour=$(convert "$shots/loading.png" -format '%[pixel:p{172,200}]' info: 2>/dev/null)
    [ -n "$colour" ] && [ "$colour" != "srgb(240,240,240)" ] && [ "$colour" != "srgba(240,240,240,1)" ] && break
    sleep 0.2
done
sleep 1.5
rm -f "$shots/loading.png"

open_search() {
    click_at 964 39 0.8   # "Search", below "Help?"
}

case "$case_name" in
    tile)
        click_at 172 200 0.8
        shot tile-question
        key Return
        expect_opened "Halcyon-II_2023_Edition.pkg"
        ;;

    tilesearch)
        shot before-search
        open_search
        shot search-box
        xdotool type --delay 40 "quillstone"
        key Return
        sleep 0.4
        shot tile-search
        # The tile stands in the top row of the view: the second column of the
        # third product row, scrolled up by two rows.
        before=$(convert "$shots/before-search.png" -crop 60x40+60+420 -format '%[fx:standard_deviation]' info:)
        after=$(convert "$shots/tile-search.png" -crop 60x40+60+420 -format '%[fx:standard_deviation]' info:)
        awk -v a="$after" -v b="$before" 'BEGIN { exit !(a != b) }' || fail "nothing changed beside the found tile"
        # After the hold the cover is gone again.
        sleep 2
        shot after-search
        ;;

    extended)
        open_search
        click_at 430 192 0.3   # the "Extended mode" check box
        xdotool type --delay 40 "halcyon"
        key Return
        sleep 0.8
        shot extended-results
        # The first link, below the heading of the results.
        click_at 60 103 0.8
        shot extended-question
        key Return
        expect_opened "Halcyon-II_2023_Edition.pkg"
        ;;

    extra)
        click_at 330 703 0.8   # SHOW EXTRA
        click_at 650 703 0.8   # opens the list (above the box)
        shot extra-list
        click_at 650 583 0.5   # third entry: the 2023 Edition's manual
        click_at 960 703 0.8   # DOWNLOAD
        shot extra-question
        key Return
        expect_opened "Halcyon-II_2023_Edition_Manual.pdf"
        ;;

    *) fail "unknown case $case_name" ;;
esac

kill "$app_pid" 2>/dev/null
wait_for_exit "$app_pid" 15 >/dev/null
echo "search window test ($case_name) passed"
