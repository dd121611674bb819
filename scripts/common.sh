# Shared settings of run.sh and test.sh; sourced, not run.

# ccache shares compiled objects between build folders and work trees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Precompiled headers: ccache cannot see macros or __TIME__ behind a
# precompiled header, and the header's files are newer than the cache entry
# when it is built, so it must be told to trust them; the header reaches
# each file by -include, which ccache follows.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# Port of the bundled vendor service on loopback; the program's built-in site address.
export TARNWICK_SERVICE_PORT="${TARNWICK_SERVICE_PORT:-8737}"

build_jobs() { nproc 2>/dev/null || echo 2; }

# cmake_generator BUILD_FOLDER: prints the generator option for configuring a
# new build folder: Ninja, which compiles a target's files while the targets
# it links are still being built; nothing for a folder configured before,
# which keeps its own generator.
cmake_generator() {
    [ -f "$1/CMakeCache.txt" ] || ! command -v ninja >/dev/null || echo "-GNinja"
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Starts Xvfb on a free display when there is no display; sets DISPLAY and XVFB_PID.
ensure_display() {
    XVFB_PID=""
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    start_free_xvfb || { echo "Could not start Xvfb" >&2; return 1; }
    XVFB_PID=$STARTED_XVFB_PID
    export DISPLAY=$STARTED_XVFB_DISPLAY
}

# start_display_pool COUNT FILE: starts COUNT more Xvfb displays for the window
# tests and writes FILE, a CTest resource file that lists them: CTest then
# hands each window test a display of its own, and as many such tests run side
# by side as there are displays. Their process ids go to POOL_XVFB_PIDS.
POOL_XVFB_PIDS=()
start_display_pool() {
    local count="$1" file="$2" ids=() i
    for i in $(seq 1 "$count"); do
        start_free_xvfb || continue
        POOL_XVFB_PIDS+=("$STARTED_XVFB_PID")
        ids+=("{\"id\": \"x${STARTED_XVFB_DISPLAY#:}\", \"slots\": 1}")
    done
    [ ${#ids[@]} -gt 0 ] || { echo "Could not start the test displays" >&2; return 1; }
    local IFS=,
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "${ids[*]}" >"$file"
}

stop_display_pool() {
    local pid
    for pid in "${POOL_XVFB_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    POOL_XVFB_PIDS=()
}
