#!/usr/bin/env bash
# The automatic-install mode end to end against the bundled vendor service:
# `Tarnwick "<name>"` downloads the product's installer into the temporary
# folder, hands it to the package opener (a stand-in that records what it was
# given), waits for the opener to end, deletes the downloaded file and quits
# with status 0.
#
# Usage: auto_install_test.sh <Tarnwick> <service url> <product> <file> <mode>
#   file: the installer's file name below /files/ of the service
#   mode: scratch - nothing downloaded before
#         resume  - a partial file with the first MiB is there already
#         archive - the file is a zip holding the package at its top level
set -uo pipefail
app="$1"; site="$2"; product="$3"; file="$4"; mode="$5"
source "$(dirname "$0")/x11session.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-0}" 2>/dev/null; stop_x11_session; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/apps"
export HOME="$work/home" TMPDIR="$work/tmp" TARNWICK_APPS_ROOT="$work/apps" TARNWICK_SITE_URL="$site"
unset XDG_CONFIG_HOME

# The stand-in package opener: records its argument and the file's checksum.
record="$work/opened.txt"
cat > "$work/opener.sh" <<OPENER
#!/bin/sh
printf '%s\n' "\$#" "\$1" > "$record"
sha256sum "\$1" | cut -d' ' -f1 >> "$record"
sleep 1
OPENER
chmod +x "$work/opener.sh"
export TARNWICK_OPEN_COMMAND="$work/opener.sh"

curl -sf -o "$work/original" "${site}files/$file" || fail "the service does not serve $file"
expected_sha=$(sha256sum "$work/original" | cut -d' ' -f1)

if [ "$mode" = resume ]; then
    # What an interrupted earlier attempt leaves: the first MiB, and beside it
    # what identifies the remote file (its total length and ETag).
    head -c 1048576 "$work/original" > "$TMPDIR/$file.part"
    etag=$(curl -sfI "${site}files/$file" | tr -d '\r' | sed -n 's/^[Ee][Tt][Aa][Gg]: *//p')
    printf '%s\n%s\n' "$(stat -c %s "$work/original")" "$etag" > "$TMPDIR/$file.part.id"
fi

start_x11_session || fail "no X session"

"$app" "$product" &
app_pid=$!
wait_for_exit "$app_pid" 120
status=$?
[ $status -eq 124 ] && fail "the program did not quit by itself"
[ $status -eq 0 ] || fail "the program ended with status $status"

[ -f "$record" ] || fail "the package opener was never started"
mapfile -t lines < "$record"
[ "${lines[0]}" = 1 ] || fail "the opener got ${lines[0]} arguments, expected one"

case "$mode" in
    archive)
        folder="$TMPDIR/${file%.*}_INSTALLER"
        [[ "${lines[1]}" == "$folder/"*.pkg ]] || fail "opened '${lines[1]}', expected a package in $folder"
        [ -e "$TMPDIR/$file" ] && fail "the archive was not deleted after unpacking"
        unzip -p "$work/original" "$(basename "${lines[1]}")" | sha256sum | grep -q "${lines[2]}" \
            || fail "the unpacked package differs from the one in the archive"
        ;;
    *)
        [ "${lines[1]}" = "$TMPDIR/$file" ] || fail "opened '${lines[1]}', expected $TMPDIR/$file"
        [ "${lines[2]}" = "$expected_sha" ] || fail "the downloaded file differs from the served one"
        [ -e "$TMPDIR/$file" ] && fail "the downloaded package was not deleted after the installer ended"
        ;;
esac
[ -e "$TMPDIR/$file.part" ] && fail "a partial file was left behind"
[ -e "$TMPDIR/$file.part.id" ] && fail "the partial file's identity was left behind"
echo "automatic install ($mode) passed"
