#!/usr/bin/env bash
# Holds a server as its child for as long as its owner lives.
#   supervise.sh <owner-pid> <pid-file> <command> [argument...]
# Runs the command (a server in the foreground) and ends it when the owner
# process ends, however it ends (normal end, Ctrl-C, a time-out, SIGKILL),
# when this script is told to stop (TERM, INT, HUP), or goes with it when the
# server ends by itself. The server is started with the parent-death signal
# set to TERM, so that it ends even when this script is killed outright.
# The pid file holds this script's pid while it runs.
set -uo pipefail

[ $# -ge 3 ] || { echo "usage: $0 <owner-pid> <pid-file> <command> [argument...]" >&2; exit 2; }
owner=$1 pid_file=$2
shift 2
[[ $owner =~ ^[0-9]+$ ]] || { echo "bad owner pid: $owner" >&2; exit 2; }

source "$(dirname "$0")/processes.sh"

owner_started=$(start_time "$owner") || { echo "owner $owner is not running" >&2; exit 1; }

setpriv --pdeathsig TERM -- "$@" &
child=$!
echo "$BASHPID" > "$pid_file"

stop_child() {
    trap '' TERM INT HUP
    if alive "$child"; then
        stop_with_children "$child"
    fi
    wait "$child" 2>/dev/null
    [ "$(cat "$pid_file" 2>/dev/null)" = "$BASHPID" ] && rm -f "$pid_file"
    exit 0
}
trap stop_child TERM INT HUP

while [ "$(start_time "$owner")" = "$owner_started" ] && alive "$child"; do
    # Waiting on a background sleep lets a signal's trap run at once.
    sleep 0.2 &
    wait $! 2>/dev/null
done
stop_child
