#!/usr/bin/env bash
# Two processes of the program installing the same product at once, against
# the bundled vendor service: one downloads and installs it, the other finds
# the file being downloaded, says so ("tarnwick: This file is already being
# downloaded.") and ends with status 1 without touching it. The stand-in
# package opener is given exactly one file, with the bytes the service has.
#
# Usage: two_processes_test.sh <Tarnwick> <service url> <product> <file>
set -uo pipefail
app="$1"; site="$2"; product="$3"; file="$4"
source "$(dirname "$0")/x11session.sh"

work=$(mktemp -d)
trap 'kill "${pid_a:-0}" "${pid_b:-0}" 2>/dev/null; stop_x11_session; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/apps"
export HOME="$work/home" TMPDIR="$work/tmp" TARNWICK_APPS_ROOT="$work/apps" TARNWICK_SITE_URL="$site"
unset XDG_CONFIG_HOME

# The stand-in package opener: one line per call, the path and the file's checksum.
record="$work/opened.txt"
cat > "$work/opener.sh" <<OPENER
#!/bin/sh
printf '%s\t%s\n' "\$1" "\$(sha256sum "\$1" | cut -d' ' -f1)" >> "$record"
sleep 1
OPENER
chmod +x "$work/opener.sh"
export TARNWICK_OPEN_COMMAND="$work/opener.sh"

expected_sha=$(curl -sf "${site}files/$file" | sha256sum | cut -d' ' -f1)
[ -n "$expected_sha" ] || fail "the service does not serve $file"

start_x11_session || fail "no X session"

"$app" "$product" 2> "$work/stderr-a" &
pid_a=$!
"$app" "$product" 2> "$work/stderr-b" &
pid_b=$!

wait_for_exit "$pid_a" 120; status_a=$?
wait_for_exit "$pid_b" 120; status_b=$?
[ $status_a -eq 124 ] || [ $status_b -eq 124 ] && fail "a program did not end by itself"

statuses=$(printf '%s\n' "$status_a" "$status_b" | sort | tr '\n' ' ')
[ "$statuses" = "0 1 " ] || fail "the programs ended with $status_a and $status_b, expected 0 and 1"

loser=$([ $status_a -eq 1 ] && echo a || echo b)
grep -qx 'tarnwick: This file is already being downloaded.' "$work/stderr-$loser" \
    || fail "the second program said: $(cat "$work/stderr-$loser")"

[ "$(wc -l < "$record")" -eq 1 ] || fail "the opener was given $(wc -l < "$record") files: $(cat "$record")"
IFS=$'\t' read -r path sum < "$record"
[ "$(basename "$path")" = "$file" ] || fail "the opener was given $path"
[ "$sum" = "$expected_sha" ] || fail "the installed file has checksum $sum, the service has $expected_sha"

private="$TMPDIR/Tarnwick-$(id -u)"
[ -e "$private/$file.part" ] && fail "a partial file was left behind"
echo "two processes: one installed $file, the other said it was being downloaded"
