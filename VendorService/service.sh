#!/usr/bin/env bash
# Starts and stops the bundled vendor service: nginx on 127.0.0.1 serving the
# download catalogue, product pictures, installers, the download counter and
# the help page.
#   service.sh start <port> <state-dir>
#   service.sh stop  <port> <state-dir>
#   service.sh url   <port> <state-dir>     prints the service's address
#   service.sh https-url <port> <state-dir> prints its https address (once started)
# Besides http on <port> the service speaks https on a second port
# (TARNWICK_SERVICE_HTTPS_PORT, else the one of the last start while it is
# free, else a free one), kept in <state-dir>/https_port. Its keys are made at
# the first start in <state-dir>/keys (make_keys.sh): the Ed25519 pair that
# signs the catalogue (signing.pub is the key a client trusts) and a local CA
# (ca.pem) with the server's certificate.
# The state folder holds everything the service generates and writes: the
# content (made once, and again when the generator changes), the nginx
# configuration, the pid files, temporary files and logs (logs/access.log is
# the download counter; logs/counter.log lists only the counter requests).
# "start" is idempotent: a running service on the same port is left as it is.
#
# nginx runs in the foreground as the child of supervise.sh, which ends it
# when the process that ran "start" ends (TARNWICK_SERVICE_OWNER names another
# owner): a test run or a run.sh that is interrupted or killed takes the
# service with it. A service left over from an earlier run (found through the
# pid files of the state folder) is stopped before a new start; a port held
# by anything else fails the start with the name and pid of the holder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
NGINX=${NGINX:-/usr/sbin/nginx}
RATE=${TARNWICK_SERVICE_RATE:-16m}

usage() { echo "usage: $0 start|stop|url|https-url <port> <state-dir>" >&2; exit 2; }
[ $# -eq 3 ] || usage
action=$1 port=$2
[[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || { echo "bad port: $port" >&2; exit 2; }
mkdir -p "$3"
state=$(cd "$3" && pwd)
base_url="http://127.0.0.1:$port/"

# True when the process's command line contains the text.
command_has() {
    [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' < "/proc/$1/cmdline" 2>/dev/null | grep -qF -- "$2"
}

# Pid in a pid file of the state folder when that process is still the one
# that wrote it (its command line names this state folder), or nothing. A
# stale file (a dead process, or a pid reused by something else) gives nothing.
pid_from() {
    local pid
    [ -f "$state/$1" ] || return 0
    pid=$(tr -dc '0-9' < "$state/$1")
    [ -n "$pid" ] || return 0
    if command_has "$pid" "$2"; then
        echo "$pid"
    fi
}

# The running nginx master and its supervisor of this state folder.
running_pid() { pid_from nginx.pid "$state/nginx.conf"; }
supervisor_pid() { pid_from supervisor.pid "$state/supervisor.pid"; }

# "name (pid N)" for every process listening on the port, one a line.
port_holders() {
    ss -Hltnp "sport = :$port" 2>/dev/null |
        grep -o '"[^"]*",pid=[0-9]*' | sed 's/^"\(.*\)",pid=\([0-9]*\)$/\1 (pid \2)/' | sort -u
}

port_taken() { [ -n "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]; }

answers() {
    curl -s -o /dev/null --max-time 2 -w '%{http_code}' "${base_url}xmldownloads.asp" 2>/dev/null | grep -q '^200$'
}

# The https port: given, kept from the last start while free (or still this
# service's), else a free one.
choose_https_port() {
    local preferred
    if [ -n "${TARNWICK_SERVICE_HTTPS_PORT:-}" ]; then
        https_port=$TARNWICK_SERVICE_HTTPS_PORT
    else
        preferred=$(tr -dc '0-9' 2>/dev/null < "$state/https_port" || true)
        https_port=$("$here/free_port.sh" "${preferred:-$((port + 1))}" "$state")
    fi
    [[ $https_port =~ ^[0-9]+$ ]] && [ "$https_port" != "$port" ] || { echo "bad https port: $https_port" >&2; return 1; }
}

ensure_keys() {
    [ -f "$state/keys/server.pem" ] && [ -f "$state/keys/signing.key" ] && return 0
    rm -rf "$state/keys.new"
    "$here/make_keys.sh" "$state/keys.new"
    rm -rf "$state/keys"
    mv "$state/keys.new" "$state/keys"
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
    content_made=1
    rm -rf "$state/www.new"
    "$here/make_content.sh" "$state/www.new"
    echo "$stamp" > "$state/www.new/.content-stamp"
    rm -rf "$state/www.old"
    [ -d "$state/www" ] && mv "$state/www" "$state/www.old"
    mv "$state/www.new" "$state/www"
    rm -rf "$state/www.old"
}

# Writes a catalogue from its template with the given address, the real file
# sizes as display text ("44 MB", "6.0 MB", "612 KB"), the files' SHA-256
# digests (made with the content, in files.sha256), a Serial that grows with
# every writing (the time in seconds) and an expiry 30 days ahead, then signs
# it with the service's key (<file>.sig beside it).
#   write_catalogue_for <base-url> <file>
write_catalogue_for() {
    local base=$1 out=$2 serial expires
    serial=$(date +%s)
    expires=$(date -u -d '+30 days' +%Y-%m-%dT%H:%M:%SZ)
    (cd "$state/www" && find files -type f -printf '%s %p\n') |
    awk -v base="$base" -v upper="HTTP${base#http}" -v sums="$state/www/files.sha256" \
        -v serial="$serial" -v expires="$expires" '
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
            gsub(/@SERIAL@/, serial)
            gsub(/@EXPIRES@/, expires)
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
        }' - "$here/catalogue.xml.in" > "$out.new"
    "$here/sign_catalogue.sh" "$out.new" "$state/keys/signing.key"
    # The signature goes first: a reader that gets the new catalogue finds its signature.
    mv "$out.new.sig" "$out.sig"
    mv "$out.new" "$out"
}

# The catalogue of each address: http at the document root, https in www/https.
write_catalogue() {
    mkdir -p "$state/www/https"
    write_catalogue_for "$base_url" "$state/www/xmldownloads.asp"
    write_catalogue_for "https://127.0.0.1:$https_port/" "$state/www/https/xmldownloads.asp"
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
        -e "s|@HTTPS_PORT@|$https_port|g" -e "s|@RATE@|$RATE|g" "$here/nginx.conf.in" |
        awk -v extra="$extra" '{ if ($0 == "@EXTRA_TEMP_PATHS@") printf "%s", extra; else print }' \
        > "$state/nginx.conf"
    sed -e "s|@STATE@|$state|g" -e "s|@RATE@|$RATE|g" "$here/locations.conf.in" > "$state/locations.conf"
    echo "$port" > "$state/port"
    echo "$https_port" > "$state/https_port"
}

source "$here/processes.sh"

# Ends the supervisor, which ends nginx and waits for it.
stop_supervisor() {
    local pid
    pid=$(supervisor_pid)
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 200); do
            alive "$pid" || break
            sleep 0.05
        done
        alive "$pid" && kill -KILL "$pid" 2>/dev/null
    fi
    rm -f "$state/supervisor.pid"
}

stop_service() {
    local pid
    stop_supervisor
    # An nginx without its supervisor: one that outlived a killed supervisor,
    # or a daemon started by an earlier version of this script.
    pid=$(running_pid)
    if [ -z "$pid" ]; then
        rm -f "$state/nginx.pid"
        return 0
    fi
    stop_with_children "$pid"
    rm -f "$state/nginx.pid"
}

start_service() {
    local owner supervisor holder holders
    owner=${TARNWICK_SERVICE_OWNER:-$PPID}
    mkdir -p "$state/logs" "$state/tmp" "$state/bench"
    content_made=0
    ensure_content
    ensure_keys
    choose_https_port
    if [ -n "$(supervisor_pid)" ] && [ -n "$(running_pid)" ] &&
            [ "$(cat "$state/port" 2>/dev/null)" = "$port" ] &&
            [ "$(cat "$state/https_port" 2>/dev/null)" = "$https_port" ] && answers; then
        # Running on these ports: the catalogue is written (and signed) again
        # only with new content, so that no reader meets a catalogue and a
        # signature of two different writings.
        if [ $content_made = 1 ] || [ ! -f "$state/www/https/xmldownloads.asp.sig" ]; then
            write_catalogue
        fi
        return 0
    fi
    write_catalogue
    # Whatever an earlier run of this state folder left behind goes first.
    stop_service
    if port_taken; then
        # An nginx of this state folder whose pid file is gone is a leftover too.
        for holder in $(port_holders | sed -n 's/.*(pid \([0-9]*\))$/\1/p'); do
            if command_has "$holder" "$state/nginx.conf"; then
                echo "$holder" > "$state/nginx.pid"
                stop_service
            fi
        done
    fi
    if port_taken; then
        holders=$(port_holders | paste -sd, - | sed 's/,/, /g')
        echo "Vendor service: port $port is taken by ${holders:-a process this user cannot see}" >&2
        return 1
    fi
    write_config
    "$here/supervise.sh" "$owner" "$state/supervisor.pid" \
        "$NGINX" -p "$state" -c "$state/nginx.conf" -e "$state/logs/error.log" \
        </dev/null >>"$state/logs/supervisor.log" 2>&1 &
    supervisor=$!
    for _ in $(seq 1 100); do
        answers && return 0
        if ! alive "$supervisor"; then
            echo "Vendor service: nginx did not start on port $port; see $state/logs/error.log:" >&2
            tail -n 5 "$state/logs/error.log" >&2
            return 1
        fi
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
    https-url) echo "https://127.0.0.1:$(tr -dc '0-9' < "$state/https_port")/" ;;
    *)     usage ;;
esac
