#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# A private cupsd on 127.0.0.1 for the tests.
#   cupsd-fixture.sh start DIR [USER:PASSWORD]
#                                       writes a configuration into DIR, starts cupsd in the
#                                       background and prints its port; with USER, reading and
#                                       writing /admin/conf needs that user's password (the
#                                       system user is created when missing; needs root)
#   cupsd-fixture.sh stop DIR           stops the cupsd started in DIR
# DIR/port and DIR/pid hold the port and the process id; DIR/cupsd.conf is the file that
# GET and PUT of /admin/conf/cupsd.conf read and replace.
set -euo pipefail

command=${1:?start or stop}
dir=${2:?directory}

# shellcheck source=../scripts/private-scheduler.sh
source "$(dirname "$0")/../scripts/private-scheduler.sh"

start() {
    local user=${1%%:*}
    local password=${1#*:}
    if [ -n "$user" ] && ! id "$user" >/dev/null 2>&1; then
        useradd --no-create-home --shell /usr/sbin/nologin "$user"
    fi
    if [ -n "$user" ]; then
        echo "$user:$password" | chpasswd
    fi
    stop_scheduler
    rm -rf "$dir"
    mkdir -p "$dir"
    local port
    port=$(free_port)
    write_files_conf "SystemGroup lpadmin"

    {
        echo "LogLevel info"
        echo "Listen 127.0.0.1:$port"
        echo "Browsing No"
        echo "WebInterface No"
        echo "<Location />"
        echo "  Order allow,deny"
        echo "  Allow 127.0.0.1"
        echo "</Location>"
        if [ -n "$user" ]; then
            echo "<Location /admin/conf>"
            echo "  AuthType Basic"
            echo "  Require user $user"
            echo "  Order allow,deny"
            echo "  Allow 127.0.0.1"
            echo "</Location>"
        fi
        echo "<Policy default>"
        echo "  <Limit All>"
        echo "    Order deny,allow"
        echo "  </Limit>"
        echo "</Policy>"
    } >"$dir/cupsd.conf"
    cp "$dir/cupsd.conf" "$dir/cupsd.conf.orig"

    # CUPS_STATEDIR would let libcups log in with the scheduler's local certificate and
    # skip the password prompt that some tests are about.
    start_scheduler "$port" env -u CUPS_STATEDIR
    echo "$port"
}

case "$command" in
start) start "${3:-}" ;;
stop) stop_scheduler ;;
*) echo "usage: $0 start|stop DIR [USER:PASSWORD]" >&2; exit 2 ;;
esac
