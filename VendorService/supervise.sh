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

# Start time of a process in clock ticks since boot (field 22 of its stat), so
# that a new process that reuses the owner's pid is not taken for the owner.
start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    # Fields from the third on: the state is the first of them, the start time the twentieth.
    set -- $stat
    [ "$1" != Z ] || return 1
    echo "${20}"
}

owner_started=$(start_time "$owner") || { echo "owner $owner is not running" >&2; exit 1; }

alive() { start_time "$1" >/dev/null; }

setpriv --pdeathsig TERM -- "$@" &
child=$!
echo "$BASHPID" > "$pid_file"

stop_child() {
    local workers p left
    trap '' TERM INT HUP
    if alive "$child"; then
        # The server's own children are told directly too: nginx's master
        # alone waits for its workers in growing steps.
        workers=$(ps -o pid= --ppid "$child" 2>/dev/null || true)
        kill -TERM "$child" $workers 2>/dev/null
        for _ in $(seq 1 100); do
            left=""
            for p in $child $workers; do alive "$p" && left=1; done
            [ -z "$left" ] && break
            sleep 0.05
        done
        for p in $child $workers; do alive "$p" && kill -KILL "$p" 2>/dev/null; done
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
