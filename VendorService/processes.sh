# Process helpers shared by service.sh and supervise.sh; sourced, not run.

# Start time of a process in clock ticks since boot (field 22 of its stat), so
# that a new process that reuses a pid is not taken for the old one; fails for
# a process that is gone or a zombie (its parent may take a while to reap it).
start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    # Fields from the third on: the state is the first of them, the start time the twentieth.
    set -- $stat
    [ "$1" != Z ] || return 1
    echo "${20}"
}

# True while the process exists and is not a zombie.
alive() { start_time "$1" >/dev/null; }

# Ends a server and its own children: TERM to all of them (nginx's master
# alone waits for its workers in growing steps), up to 5 s, then KILL.
stop_with_children() {
    local pid=$1 children p left
    children=$(ps -o pid= --ppid "$pid" 2>/dev/null || true)
    kill -TERM "$pid" $children 2>/dev/null || true
    for _ in $(seq 1 100); do
        left=""
        for p in $pid $children; do alive "$p" && left=1; done
        [ -z "$left" ] && break
        sleep 0.05
    done
    for p in $pid $children; do alive "$p" && kill -KILL "$p" 2>/dev/null; done
    return 0
}
