#!/usr/bin/env bash
# The bundled vendor service ends with the run that started it, and a new
# start deals with whatever an earlier run left behind.
#   VendorServiceLifetime.sh <case> <state-dir>
# Cases:
#   runner-killed      the process that started the service is killed with SIGKILL
#   supervisor-killed  the supervisor itself is killed with SIGKILL
#   leftover           an nginx of the state folder runs without a supervisor
#   stale-pid-files    the pid files name a dead process and an unrelated live one
#   port-taken         another program listens on the port
# Each case takes a free port of its own and stops everything it started.
set -euo pipefail

case_name=$1 state=$2
here=$(cd "$(dirname "$0")" && pwd)
service="$here/../VendorService/service.sh"
port=$("$here/../VendorService/free_port.sh")
base="http://127.0.0.1:$port/"
mkdir -p "$state"
state=$(cd "$state" && pwd)
NGINX=${NGINX:-/usr/sbin/nginx}

started=()
# Kills a child of this script and reaps it without a job notice.
kill_now() { { kill -KILL "$1" && wait "$1"; } 2>/dev/null || true; }
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill_now "$pid"; done
    "$service" stop "$port" "$state" >/dev/null 2>&1 || true
}
trap cleanup EXIT

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }

alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

answers() { [ "$(curl -s --max-time 2 -o /dev/null -w '%{http_code}' "${base}xmldownloads.asp")" = 200 ]; }
port_free() { [ -z "$(ss -Hltn "sport = :$port")" ]; }

# Waits up to the given seconds for every process named to be gone and the port to be free.
expect_gone_within() {
    local seconds=$1 pid left
    shift
    for _ in $(seq 1 $((seconds * 10))); do
        left=""
        for pid in "$@"; do alive "$pid" && left+=" $pid"; done
        [ -z "$left" ] && port_free && return 0
        sleep 0.1
    done
    [ -z "$left" ] || fail "still running after ${seconds} s:$left ($(ps -o comm= -p "${left// /,}" | paste -sd' ' -))"
    fail "port $port still taken after ${seconds} s"
}

# Starts the service from a process of its own that then waits, as ctest does
# between the fixture's start and stop; sets runner to that process's pid.
start_from_runner() {
    bash -c '"$1" start "$2" "$3" >/dev/null && touch "$3/runner-ready" && exec sleep 300' \
        runner "$service" "$port" "$state" </dev/null >/dev/null 2>"$state/runner.err" &
    runner=$!
    started+=("$runner")
    for _ in $(seq 1 300); do
        [ -e "$state/runner-ready" ] && { rm -f "$state/runner-ready"; return 0; }
        alive "$runner" || fail "start failed: $(cat "$state/runner.err")"
        sleep 0.1
    done
    fail "the service did not start within 30 s"
}

# An nginx of this state folder with its pid file and no supervisor, as a
# killed run of an earlier version left it; sets leftover to its pid.
start_leftover() {
    rm -f "$state/nginx.pid"
    "$NGINX" -p "$state" -c "$state/nginx.conf" -e "$state/logs/error.log" </dev/null >/dev/null 2>&1 &
    leftover=$!
    started+=("$leftover")
    for _ in $(seq 1 50); do answers && [ -s "$state/nginx.pid" ] && return 0; sleep 0.1; done
    fail "the leftover nginx did not start"
}

service_pids() {
    local master
    master=$(cat "$state/nginx.pid")
    echo "$(cat "$state/supervisor.pid") $master $(ps -o pid= --ppid "$master" | tr '\n' ' ')"
}

case $case_name in
runner-killed)
    start_from_runner
    pids=$(service_pids)
    answers || fail "no answer after start"
    kill_now "$runner"
    # shellcheck disable=SC2086
    expect_gone_within 3 $pids
    ;;
supervisor-killed)
    start_from_runner
    pids=$(service_pids)
    kill -KILL "$(cat "$state/supervisor.pid")"
    # shellcheck disable=SC2086
    expect_gone_within 3 $pids
    ;;
leftover)
    start_from_runner
    "$service" stop "$port" "$state"
    kill_now "$runner"
    start_leftover
    start_from_runner
    alive "$leftover" && fail "the leftover nginx $leftover still runs"
    [ "$(cat "$state/nginx.pid")" != "$leftover" ] || fail "the leftover was kept"
    answers || fail "no answer after the new start"
    # The same leftover without its pid file is found through the port.
    "$service" stop "$port" "$state"
    start_leftover
    rm -f "$state/nginx.pid"
    start_from_runner
    alive "$leftover" && fail "the leftover nginx $leftover without a pid file still runs"
    answers || fail "no answer after the start over a leftover without a pid file"
    ;;
stale-pid-files)
    # A dead pid in one file, an unrelated live process in the other: neither
    # stops the start, and the live process is left alone.
    sleep 300 &
    unrelated=$!
    started+=("$unrelated")
    bash -c 'exit 0' & dead=$!
    wait "$dead" || true
    echo "$dead" > "$state/nginx.pid"
    echo "$unrelated" > "$state/supervisor.pid"
    start_from_runner
    answers || fail "no answer with stale pid files"
    alive "$unrelated" || fail "the unrelated process $unrelated was killed"
    [ "$(cat "$state/supervisor.pid")" != "$unrelated" ] || fail "supervisor.pid not rewritten"
    "$service" stop "$port" "$state"
    alive "$unrelated" || fail "stop killed the unrelated process $unrelated"
    port_free || fail "port still taken after stop"
    ;;
port-taken)
    python3 -c '
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(1)
time.sleep(300)' "$port" &
    holder=$!
    started+=("$holder")
    for _ in $(seq 1 50); do port_free || break; sleep 0.1; done
    port_free && fail "the holder does not listen"
    if message=$("$service" start "$port" "$state" 2>&1 >/dev/null); then
        fail "start succeeded on a taken port"
    fi
    [[ $message == *"port $port is taken by python3 (pid $holder)"* ]] || fail "message: $message"
    alive "$holder" || fail "the holder was killed"
    [ ! -e "$state/supervisor.pid" ] || fail "a supervisor was left: $(cat "$state/supervisor.pid")"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "$case_name: ok"
