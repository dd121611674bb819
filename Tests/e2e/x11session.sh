# Helpers for scripted window tests; sourced, not run.
# start_x11_session: a private Xvfb display with a window manager (openbox),
# so that windows get real title bars with close buttons.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

start_x11_session() {
    if ! start_free_xvfb; then
        echo "no display" >&2
        return 1
    fi
    E2E_XVFB_PID=$STARTED_XVFB_PID
    export DISPLAY=$STARTED_XVFB_DISPLAY
    openbox --sm-disable >/dev/null 2>&1 &
    E2E_WM_PID=$!
    sleep 0.5
    return 0
}

stop_x11_session() {
    [ -n "${E2E_WM_PID:-}" ] && kill "$E2E_WM_PID" 2>/dev/null || true
    [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
}

# wait_for_window NAME SECONDS: prints the window id once a window of that exact name is mapped.
wait_for_window() {
    local name="$1" seconds="$2" id=""
    for _ in $(seq 1 $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# wait_for_exit PID SECONDS: returns the process's exit status, or 124 when it is still running.
wait_for_exit() {
    local pid="$1" seconds="$2"
    for _ in $(seq 1 $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return $?
        fi
        sleep 0.1
    done
    return 124
}

fail() { echo "FAIL: $*" >&2; exit 1; }
