#!/usr/bin/env bash
# The program in a real window against the bundled vendor service, driven with
# xdotool like a user:
#   tile        - a click on the first tile, Return: the installer arrives and
#                 the package opener (a stand-in recording what it gets) opens it;
#   tilesearch  - "Search", a product's name, Return: the view scrolls to its
#                 tile, which shows its hover look inside a blurred cover that
#                 is gone again after its hold;
#   extended    - "Search", "Extended mode", a name, Return: the results page;
#                 a click on the first link, Return: that file is downloaded;
#   extra       - SHOW EXTRA, an entry of the extra-file list, DOWNLOAD, Return:
#                 that file is downloaded and opened;
#   twice       - the first tile clicked and confirmed again while the first
#                 installer runs: the second download gets a package of its
#                 own, and the first installer's package stays unchanged until
#                 that installer has ended.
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

# The stand-in opener: one line per call with the number of arguments, the
# first one and the checksum of the file it names, written in one piece once
# the checksum is known. With OPENER_SECONDS it then lasts that long, as an
# installer does, and adds a line "after" with the file's checksum at its end.
record="$work/opened.txt"
cat > "$work/opener.sh" <<OPENER
#!/bin/sh
sum=-
[ -f "\$1" ] && sum=\$(sha256sum "\$1" | cut -d' ' -f1)
printf '%s\t%s\t%s\n' "\$#" "\$1" "\$sum" >> "$record"
if [ "\${OPENER_SECONDS:-0}" -gt 0 ]; then
    sleep "\$OPENER_SECONDS"
    sum=-
    [ -f "\$1" ] && sum=\$(sha256sum "\$1" | cut -d' ' -f1)
    printf 'after\t%s\t%s\n' "\$1" "\$sum" >> "$record"
fi
OPENER
chmod +x "$work/opener.sh"
export TARNWICK_OPEN_COMMAND="$work/opener.sh"

start_x11_session || fail "no X session"

[ "$case_name" = twice ] && export OPENER_SECONDS=10
"$app" &
app_pid=$!
# The program's window: the one of that name that has its full size (the
# window manager may still place and size it after it is mapped).
win=""
for _ in $(seq 1 600); do
    for id in $(xdotool search --onlyvisible --name "^Brindle Moor Installer v.1.0.2\$" 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ {print $2}')
        [ "$geometry" = "1024x768" ] && { win="$id"; break 2; }
    done
    sleep 0.1
done
[ -n "$win" ] || fail "no window of 1024x768 titled 'Brindle Moor Installer v.1.0.2'"
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true

locate_window() {
    local info
    info=$(xwininfo -id "$win")
    ox=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    oy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
}
locate_window

# Clicks and keys at window coordinates.
click_at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.2; xdotool click 1; sleep "${3:-0.5}"; }
key() { xdotool key "$@"; sleep 0.3; }
shot() { import -window root -crop "1024x768+$ox+$oy" +repage "$shots/$1.png" 2>/dev/null || true; }
# Colour of a pixel of a screenshot, and whether two areas of two screenshots are the same.
pixel() { convert "$shots/$1.png" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
same_area() {   # same_area shotA shotB WxH+X+Y
    convert "$shots/$1.png" -crop "$3" +repage "$work/area-a.png" &&
    convert "$shots/$2.png" -crop "$3" +repage "$work/area-b.png" || return 2
    local diff
    diff=$(compare -metric AE "$work/area-a.png" "$work/area-b.png" null: 2>&1)
    [ "${diff%% *}" = "0" ]
}

# The file the opener received, its checksum against the served file.
expect_opened() {
    local file="$1" seconds="${2:-60}" sum expected
    for _ in $(seq 1 $((seconds * 10))); do
        # Each download arrives in a folder of its own in the user's private folder.
        sum=$(awk -F'\t' -v pre="$TMPDIR/Tarnwick-$(id -u)/" -v name="/$file" \
                  '$1 != "after" && index($2, pre) == 1 && substr($2, length($2) - length(name) + 1) == name { s = $3 } END { print s }' "$record" 2>/dev/null)
        [ -n "$sum" ] && break
        sleep 0.1
    done
    [ -n "$sum" ] || fail "the opener never received $file in $TMPDIR/Tarnwick-$(id -u) ($(cat "$record" 2>/dev/null))"
    expected=$(curl -sf "${site}files/$file" | sha256sum | cut -d' ' -f1)
    [ "$sum" = "$expected" ] || fail "$file arrived with checksum $sum, the service has $expected"
}

# Waits for the catalogue: the first tile's picture is drawn at its place (not
# the grey background, nor the black of a window not painted yet).
loaded=""
for _ in $(seq 1 150); do
    locate_window
    shot loading
    case "$(pixel loading 172 200)" in
        ""|"srgb(240,240,240)"|"srgba(240,240,240,1)"|"srgb(0,0,0)"|"srgba(0,0,0,1)") sleep 0.2 ;;
        *) loaded=1; break ;;
    esac
done
[ -n "$loaded" ] || fail "no tiles were shown"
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
        xdotool type --delay 40 "levelor"
        key Return
        sleep 0.7
        shot tile-search
        # The view scrolls by one row: Levelor's tile (second column) stands
        # in the top row, in its hover look, inside a blurred cover.
        sleep 2
        shot after-search
        tile="324x243+345+80"; beside="324x243+11+398"
        same_area tile-search after-search "$tile" || fail "the found tile is not shown clear through the cover"
        same_area tile-search after-search "$beside" && fail "the rest of the page is not covered during the hold"
        same_area before-search after-search "$beside" && fail "the view did not scroll to the found tile"
        ;;

    extended)
        open_search
        # The "Extended mode" check box; the typing goes on in the search line.
        click_at 430 192 0.3
        xdotool type --delay 40 "halcyon"
        key Return
        sleep 0.8
        shot extended-results
        # The first link, below the heading of the results.
        click_at 60 135 0.8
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

    twice)
        click_at 172 200 0.8
        key Return
        expect_opened "Halcyon-II_2023_Edition.pkg"
        first=$(awk -F'\t' '$1 != "after" { print $2; exit }' "$record")
        # The same tile again while the first installer runs.
        click_at 172 200 0.8
        shot twice-question
        key Return
        for _ in $(seq 1 600); do
            [ "$(awk -F'\t' '$1 != "after"' "$record" | wc -l)" -ge 2 ] && break
            sleep 0.1
        done
        second=$(awk -F'\t' '$1 != "after" { p = $2 } END { print p }' "$record")
        [ -n "$second" ] && [ "$second" != "$first" ] || fail "the second download was not given a package of its own: $(cat "$record")"
        expect_opened "Halcyon-II_2023_Edition.pkg"
        # The first installer's package, looked at when that installer ends.
        for _ in $(seq 1 300); do
            grep -q "^after	$first	" "$record" && break
            sleep 0.1
        done
        expected=$(curl -sf "${site}files/Halcyon-II_2023_Edition.pkg" | sha256sum | cut -d' ' -f1)
        grep -q "^after	$first	$expected\$" "$record" || fail "the first installer's package changed while it ran: $(cat "$record")"
        # Each folder goes once its own installer has ended.
        for _ in $(seq 1 100); do
            [ -e "$(dirname "$first")" ] || break
            sleep 0.1
        done
        [ -e "$(dirname "$first")" ] && fail "the first package's folder was not deleted after its installer"
        [ -f "$second" ] || fail "the second package was deleted with the first one's folder"
        ;;

    *) fail "unknown case $case_name" ;;
esac

kill "$app_pid" 2>/dev/null
wait_for_exit "$app_pid" 15 >/dev/null
echo "search window test ($case_name) passed"
