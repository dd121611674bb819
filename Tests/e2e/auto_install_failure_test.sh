#!/usr/bin/env bash
# The automatic-install mode ending in failure, against the bundled vendor
# service: `Tarnwick "<name>"` shows its dialog, writes one line
# "tarnwick: <reason>" to standard error and ends with status 1 once the
# dialog is closed (here with the Return key), or at once when there is none.
#
# Usage: auto_install_failure_test.sh <Tarnwick> <service url> <service state folder> <case>
#   no-product  - no installer in the catalogue has that name
#   no-file     - the catalogue names a file the service does not have (404)
#   no-package  - the archive holds its package in a sub-folder only
#   no-catalogue - the site has no catalogue (404)
set -uo pipefail
app="$1"; site="$2"; state="$3"; case_name="$4"
source "$(dirname "$0")/x11session.sh"

work=$(mktemp -d)
bench=""
trap 'kill "${app_pid:-0}" 2>/dev/null; stop_x11_session; rm -rf "$work" ${bench:+"$bench"}' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/apps"
export HOME="$work/home" TMPDIR="$work/tmp" TARNWICK_APPS_ROOT="$work/apps" TARNWICK_SITE_URL="$site"
unset XDG_CONFIG_HOME

record="$work/opened.txt"
printf '#!/bin/sh\necho "$1" > "%s"\n' "$record" > "$work/opener.sh"
chmod +x "$work/opener.sh"
export TARNWICK_OPEN_COMMAND="$work/opener.sh"

case "$case_name" in
    no-product) product="Nothing Of That Name"; expect_dialog=1 ;;
    no-package) product="Marrowfield"; expect_dialog=0 ;;
    no-file|no-catalogue)
        # A site of its own below the service's unthrottled folder.
        bench=$(mktemp -d "$state/bench/auto-failure.XXXXXX")
        chmod 755 "$bench"
        export TARNWICK_SITE_URL="${site}bench/$(basename "$bench")/"
        if [ "$case_name" = no-file ]; then
            cat > "$bench/xmldownloads.asp" <<XML
<Downloads BaseURL="$TARNWICK_SITE_URL">
  <File DIDN="1" CAT="1" FileURL="files/Vanished.pkg" VersionString="1.0" SizeString="1 MB" Installer="1" Mac="1">Vanished Synth</File>
</Downloads>
XML
            chmod 644 "$bench/xmldownloads.asp"
        fi
        product="Vanished"; expect_dialog=1 ;;
    *) fail "unknown case $case_name" ;;
esac

start_x11_session || fail "no X session"

"$app" "$product" 2> "$work/stderr" &
app_pid=$!

if [ $expect_dialog = 1 ]; then
    # The failure stays on screen until its dialog is closed.
    win=$(wait_for_window "Brindle Moor Installer v.1.0.2" 60) || fail "no window"
    sleep 4
    kill -0 "$app_pid" 2>/dev/null || fail "the program quit before its dialog was closed"
    for _ in $(seq 1 20); do
        grep -q '^tarnwick: ' "$work/stderr" && break
        sleep 0.5
    done
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key Return
fi

wait_for_exit "$app_pid" 60
status=$?
[ $status -eq 124 ] && fail "the program did not end by itself"
[ $status -eq 1 ] || fail "the program ended with status $status, expected 1"

reason=$(grep '^tarnwick: ' "$work/stderr")
[ "$(grep -c '^tarnwick: ' "$work/stderr")" -eq 1 ] || fail "expected one 'tarnwick: ' line on standard error, got: $(cat "$work/stderr")"
# The stand-in opener also shows folders: an archive without a package has its
# unpacking folder shown, and no case may open a package.
if [ "$case_name" = no-package ]; then
    grep -q '_INSTALLER$' "$record" 2>/dev/null || fail "the unpacking folder was not shown: $(cat "$record" 2>/dev/null)"
fi
[ -f "$record" ] && grep -qi 'pkg$' "$record" && fail "an installer was opened: $(cat "$record")"
echo "$case_name: $reason"
echo "automatic install failure ($case_name) passed"
