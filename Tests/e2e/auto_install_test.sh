#!/usr/bin/env bash
# The automatic-install mode end to end against the bundled vendor service:
# `Tarnwick "<name>"` downloads the product's installer into the user's
# private folder in the temporary folder, moves it into a folder of its own
# there, hands it to the package opener (a stand-in that records what it was
# given), waits for the opener to end, deletes that folder and quits with
# status 0.
#
# Usage: auto_install_test.sh <Tarnwick> <service url> <product> <file> <mode>
#   file: the installer's file name below /files/ of the service
#   mode: scratch - nothing downloaded before
#         resume  - a partial file with the first MiB is there already
#         archive - the file is a zip holding the package at its top level
#         killed  - a first run is killed (SIGKILL) while it writes the file;
#                   the second run resumes and installs the right bytes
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
private="$TMPDIR/Tarnwick-$(id -u)"

if [ "$mode" = resume ]; then
    # What an interrupted earlier attempt leaves: the first MiB, and beside it
    # what identifies the remote file (its total length and ETag).
    mkdir -m 700 "$private"
    head -c 1048576 "$work/original" > "$private/$file.part"
    etag=$(curl -sfI "${site}files/$file" | tr -d '\r' | sed -n 's/^[Ee][Tt][Aa][Gg]: *//p')
    printf '%s\n%s\n' "$(stat -c %s "$work/original")" "$etag" > "$private/$file.part.id"
    chmod 600 "$private/$file.part" "$private/$file.part.id"
fi

start_x11_session || fail "no X session"

if [ "$mode" = killed ]; then
    # A first run (the service is throttled), killed once it has written
    # part of the file: no chance to close, flush or clean up anything.
    "$app" "$product" &
    app_pid=$!
    for _ in $(seq 1 600); do
        size=$(stat -c %s "$private/$file.part" 2>/dev/null || echo 0)
        [ "$size" -ge 4194304 ] && break
        sleep 0.1
    done
    [ "$size" -ge 4194304 ] || fail "the first run never wrote 4 MiB"
    kill -KILL "$app_pid"
    wait "$app_pid" 2>/dev/null
    kept=$(stat -c %s "$private/$file.part")
    cmp -n "$kept" "$private/$file.part" "$work/original" || fail "the killed run left bytes that are not the file's"
    echo "killed after $kept bytes"
fi

"$app" "$product" &
app_pid=$!
wait_for_exit "$app_pid" 120
status=$?
[ $status -eq 124 ] && fail "the program did not quit by itself"
[ $status -eq 0 ] || fail "the program ended with status $status"

[ -f "$record" ] || fail "the package opener was never started"
mapfile -t lines < "$record"
[ "${lines[0]}" = 1 ] || fail "the opener got ${lines[0]} arguments, expected one"

# Every download goes into a folder of its own in the private folder.
[[ "${lines[1]}" == "$private/"* ]] || fail "opened '${lines[1]}', expected a file in $private"
own=$(dirname "${lines[1]}")
case "$mode" in
    archive)
        own=$(dirname "$own")
        [[ "${lines[1]}" == "$own/${file%.*}_INSTALLER/"*.pkg ]] || fail "opened '${lines[1]}', expected a package in ${file%.*}_INSTALLER"
        unzip -p "$work/original" "$(basename "${lines[1]}")" | sha256sum | grep -q "${lines[2]}" \
            || fail "the unpacked package differs from the one in the archive"
        ;;
    *)
        [ "$(basename "${lines[1]}")" = "$file" ] || fail "opened '${lines[1]}', expected $file"
        [ "${lines[2]}" = "$expected_sha" ] || fail "the downloaded file differs from the served one"
        ;;
esac
[ "$(dirname "$own")" = "$private" ] || fail "the file's folder $own is not in $private"
[ -e "$own" ] && fail "the download's folder was not deleted after the installer ended"
[ "$(stat -c %a "$private")" = 700 ] || fail "the private folder is open to others"
[ -e "$private/$file.part" ] && fail "a partial file was left behind"
[ -e "$private/$file.part.id" ] && fail "the partial file's identity was left behind"
echo "automatic install ($mode) passed"
