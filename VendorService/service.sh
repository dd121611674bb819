#!/usr/bin/env bash
# Starts and stops the bundled vendor service: nginx on 127.0.0.1 serving the
# download catalogue, product pictures, installers, the download counter and
# the help page.
#   service.sh start <port> <state-dir>
#   service.sh stop  <port> <state-dir>
#   service.sh url   <port> <state-dir>     prints the service's address
# The state folder holds everything the service generates and writes: the
# content (made once, and again when the generator changes), the nginx
# configuration, its pid file, temporary files and logs (logs/access.log is the
# download counter; logs/counter.log lists only the counter requests).
# "start" is idempotent: a running service on the same port is left as it is.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
NGINX=${NGINX:-/usr/sbin/nginx}
RATE=${TARNWICK_SERVICE_RATE:-16m}

usage() { echo "usage: $0 start|stop|url <port> <state-dir>" >&2; exit 2; }
[ $# -eq 3 ] || usage
action=$1 port=$2
[[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || { echo "bad port: $port" >&2; exit 2; }
mkdir -p "$3"
state=$(cd "$3" && pwd)
base_url="http://127.0.0.1:$port/"

# Pid of the running nginx master of this state folder, or nothing.
running_pid() {
    local pid
    [ -f "$state/nginx.pid" ] || return 0
    pid=$(tr -dc '0-9' < "$state/nginx.pid")
    [ -n "$pid" ] || return 0
    # The pid must still be an nginx master started with this state folder's configuration.
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -qF "$state/nginx.conf"; then
        echo "$pid"
    fi
}

answers() {
    curl -s -o /dev/null --max-time 2 -w '%{http_code}' "${base_url}xmldownloads.asp" 2>/dev/null | grep -q '^200$'
}

content_stamp() {
    cat "$here/make_content.sh" "$here"/site/index.html "$here"/site/help/index.html | sha1sum | cut -d' ' -f1
}

# Makes the content when it is missing or was made by another version of the generator.
ensure_content() {
    local stamp
    stamp=$(content_stamp)
    if [ -f "$state/www/.content-stamp" ] && [ "$(cat "$state/www/.content-stamp")" = "$stamp" ]; then
        return 0
    fi
    echo "Vendor service: generating content in $state/www" >&2
    rm -rf "$state/www.new"
    "$here/make_content.sh" "$state/www.new"
    echo "$stamp" > "$state/www.new/.content-stamp"
    rm -rf "$state/www.old"
    [ -d "$state/www" ] && mv "$state/www" "$state/www.old"
    mv "$state/www.new" "$state/www"
    rm -rf "$state/www.old"
}

# Writes the catalogue from its template with this server's address, the
# real file sizes as display text ("44 MB", "6.0 MB", "612 KB") and the
# files' SHA-256 digests (made with the content, in files.sha256).
write_catalogue() {
    (cd "$state/www" && find files -type f -printf '%s %p\n') |
    awk -v base="$base_url" -v upper="HTTP${base_url#http}" -v sums="$state/www/files.sha256" '
        BEGIN {
            while ((getline line < sums) > 0) {
                split(line, part, "  ")
                digest[part[2]] = part[1]
            }
        }
        function size_text(b) {
            if (b >= 10 * 1048576) return sprintf("%d MB", (b + 524288) / 1048576)
            if (b >= 1048576) return sprintf("%.1f MB", b / 1048576)
            return sprintf("%d KB", (b + 1023) / 1024)
        }
        FNR == NR { size[substr($0, index($0, " ") + 1)] = $1; next }
        {
            gsub(/@BASE_URL_UPPER_SCHEME@/, upper)
            gsub(/@BASE_URL@/, base)
            while (match($0, /@SIZE:[^@]*@/)) {
                path = substr($0, RSTART + 6, RLENGTH - 7)
                text = (path in size) ? size_text(size[path]) : ""
                $0 = substr($0, 1, RSTART - 1) text substr($0, RSTART + RLENGTH)
            }
            while (match($0, /@SHA256:[^@]*@/)) {
                path = substr($0, RSTART + 8, RLENGTH - 9)
                text = (path in digest) ? digest[path] : ""
                $0 = substr($0, 1, RSTART - 1) text substr($0, RSTART + RLENGTH)
            }
            print
        }' - "$here/catalogue.xml.in" > "$state/www/xmldownloads.asp.new"
    mv "$state/www/xmldownloads.asp.new" "$state/www/xmldownloads.asp"
}

write_config() {
    local user_line="" extra="" module
    # The "user" directive only means something to a master running as root:
    # the workers then run as the owner of the state folder.
    if [ "$(id -u)" -eq 0 ]; then
        user_line="user $(stat -c %U "$state") $(stat -c %G "$state");"
    fi
    for module in fastcgi uwsgi scgi; do
        if ! "$NGINX" -V 2>&1 | grep -q -- "--without-http_${module}_module"; then
            extra+="    ${module}_temp_path $state/tmp/$module;"$'\n'
        fi
    done
    sed -e "s|@USER_LINE@|$user_line|" -e "s|@STATE@|$state|g" -e "s|@PORT@|$port|g" \
        -e "s|@RATE@|$RATE|g" "$here/nginx.conf.in" |
        awk -v extra="$extra" '{ if ($0 == "@EXTRA_TEMP_PATHS@") printf "%s", extra; else print }' \
        > "$state/nginx.conf"
    echo "$port" > "$state/port"
}

# True while the process exists and is not a zombie (a daemon's parent, init,
# may take a while to reap it).
alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

stop_service() {
    local pid workers p left
    pid=$(running_pid)
    if [ -z "$pid" ]; then
        rm -f "$state/nginx.pid"
        return 0
    fi
    workers=$(ps -o pid= --ppid "$pid" 2>/dev/null || true)
    # Workers are told directly too: the master alone waits for them in growing steps.
    kill -TERM "$pid" $workers 2>/dev/null || true
    for _ in $(seq 1 100); do
        left=""
        for p in $pid $workers; do alive "$p" && left=1; done
        [ -z "$left" ] && break
        sleep 0.05
    done
    for p in $pid $workers; do alive "$p" && kill -KILL "$p" 2>/dev/null; done
    rm -f "$state/nginx.pid"
}

start_service() {
    local pid
    mkdir -p "$state/logs" "$state/tmp" "$state/bench"
    ensure_content
    write_catalogue
    pid=$(running_pid)
    if [ -n "$pid" ]; then
        if [ "$(cat "$state/port" 2>/dev/null)" = "$port" ] && answers; then
            return 0
        fi
        stop_service
    fi
    write_config
    if ! "$NGINX" -p "$state" -c "$state/nginx.conf" -e "$state/logs/error.log" \
            </dev/null >/dev/null 2>>"$state/logs/error.log"; then
        echo "Vendor service: nginx did not start on port $port; see $state/logs/error.log:" >&2
        tail -n 5 "$state/logs/error.log" >&2
        return 1
    fi
    for _ in $(seq 1 100); do
        answers && return 0
        sleep 0.1
    done
    echo "Vendor service: port $port does not answer; see $state/logs/error.log" >&2
    stop_service
    return 1
}

case $action in
    start) start_service ;;
    stop)  stop_service ;;
    url)   echo "$base_url" ;;
    *)     usage ;;
esac
