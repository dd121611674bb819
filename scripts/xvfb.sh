# start_free_xvfb: starts an Xvfb server on a free display; sourced, not run.
# Xvfb takes the first free display itself and writes its number once it
# accepts connections, so that servers started at the same moment (window
# tests side by side) never pick the same number and drive each other's
# windows. Sets STARTED_XVFB_PID and STARTED_XVFB_DISPLAY (":N"); returns 1,
# with nothing left running, when no server came up within ten seconds.
start_free_xvfb() {
    local number_file n=""
    STARTED_XVFB_PID="" STARTED_XVFB_DISPLAY=""
    number_file=$(mktemp) || return 1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    STARTED_XVFB_PID=$!
    for _ in $(seq 1 100); do
        n=$(head -n 1 "$number_file" 2>/dev/null)
        [ -n "$n" ] && break
        kill -0 "$STARTED_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$n" ]; then
        kill "$STARTED_XVFB_PID" 2>/dev/null || true
        STARTED_XVFB_PID=""
        return 1
    fi
    STARTED_XVFB_DISPLAY=":$n"
}
