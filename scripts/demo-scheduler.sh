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

# shellcheck source=private-scheduler.sh
source "$(dirname "$0")/private-scheduler.sh"

start() {
    if [ ! -f "$stock" ] || [ ! -x /usr/sbin/cupsd ]; then
        echo "The demo scheduler needs cups-daemon ($stock and /usr/sbin/cupsd)." >&2
        return 1
    fi
    local port
    port=$(free_port)
    # Its queues print to /dev/null.
    write_files_conf "FileDevice Yes" "SystemGroup lpadmin root"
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

    start_scheduler "$port"
    echo "$port"
}

case "$command" in
start) start "${3:-}" ;;
stop) stop_scheduler ;;
*) echo "usage: $0 start DIR [SOCKET] | stop DIR" >&2; exit 2 ;;
esac
