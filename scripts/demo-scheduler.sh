#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# A private demo scheduler on 127.0.0.1 for trying the page where no CUPS service runs.
#   demo-scheduler.sh start DIR [SOCKET]
#                                 sets up DIR, starts cupsd in the background, prints its port;
#                                 with SOCKET it also listens on that domain socket
#   demo-scheduler.sh stop DIR    stops the cupsd started in DIR
# Every folder and file of the scheduler is inside DIR: cupsd.conf is the installed scheduler's
# own default file with its Listen lines replaced by a free loopback port, and printers.conf
# and classes.conf hold two demo queues and a class. DIR/pid and DIR/port tell the rest.
set -euo pipefail

command=${1:?start or stop}
dir=${2:?directory}
stock=/usr/share/cups/cupsd.conf.default

free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

start() {
    if [ ! -f "$stock" ] || [ ! -x /usr/sbin/cupsd ]; then
        echo "The demo scheduler needs cups-daemon ($stock and /usr/sbin/cupsd)." >&2
        return 1
    fi
    mkdir -p "$dir"/{state,cache,spool,tmp,log,ssl,ppd}
    chmod 755 "$dir"
    local port
    port=$(free_port)

    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/tmp
ServerKeychain $dir/ssl
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
User lp
Group lp
SystemGroup lpadmin root
CONF
    # The stock file as shipped, listening on the demo's port (and socket) only.
    local listen="Listen 127.0.0.1:$port"
    if [ -n "${1:-}" ]; then
        listen="$listen\\nListen $1"
    fi
    awk -v listen="$listen" '
        /^[ \t]*(Listen|Port|SSLListen|SSLPort)[ \t]/ { if (!done) print listen; done = 1; next }
        { print }
        END { if (!done) print listen }' "$stock" >"$dir/cupsd.conf"
    # Two queues that print nowhere, and a class of both, for the per-queue paths.
    for name in office hall; do
        printf '<Printer %s>\nInfo Demo printer %s\nDeviceURI file:///dev/null\nState Idle\nAccepting Yes\nShared No\n</Printer>\n' "$name" "$name"
    done >"$dir/printers.conf"
    printf '<Class lab>\nInfo Demo class\nPrinter office\nPrinter hall\nState Idle\nAccepting Yes\nShared No\n</Class>\n' >"$dir/classes.conf"

    /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/stdout" 2>&1 &
    echo $! >"$dir/pid"
    echo "$port" >"$dir/port"
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.05
    done
    echo "The demo scheduler did not start; its log:" >&2
    cat "$dir/log/stdout" "$dir/log/error_log" >&2 2>/dev/null || true
    stop
    return 1
}

stop() {
    [ -f "$dir/pid" ] || return 0
    local pid
    pid=$(cat "$dir/pid")
    rm -f "$dir/pid"
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
}

case "$command" in
start) start "${3:-}" ;;
stop) stop ;;
*) echo "usage: $0 start DIR [SOCKET] | stop DIR" >&2; exit 2 ;;
esac
