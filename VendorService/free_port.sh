#!/usr/bin/env bash
# Prints a loopback port on which nothing listens or connects.
#   free_port.sh [preferred-port [state-dir]]
# The preferred port is kept when it is free, or when the vendor service of
# that state folder is what holds it; otherwise a random port from 20000 to
# 32767 is chosen: below the kernel's range of ports for outgoing connections
# (32768 and up), so that no client connection takes it later by chance.
set -euo pipefail

preferred=${1:-} state=${2:-}

# True when no socket of any kind uses the port.
unused() { [ -z "$(ss -Htan "sport = :$1" 2>/dev/null)" ]; }

# True when what listens on the port is an nginx of this state folder.
held_by_service() {
    local pid
    [ -n "$state" ] || return 1
    for pid in $(ss -Hltnp "sport = :$1" 2>/dev/null | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u); do
        tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$state/nginx.conf" && return 0
    done
    return 1
}

if [[ $preferred =~ ^[0-9]+$ ]] && [ "$preferred" -ge 1024 ] && [ "$preferred" -le 65535 ]; then
    if unused "$preferred" || held_by_service "$preferred"; then
        echo "$preferred"
        exit 0
    fi
fi

for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 12768))
    if unused "$port"; then
        echo "$port"
        exit 0
    fi
done
echo "free_port.sh: no free port found" >&2
exit 1
