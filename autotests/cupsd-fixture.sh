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
    local user=${1%%:*}
    local password=${1#*:}
    if [ -n "$user" ] && ! id "$user" >/dev/null 2>&1; then
        useradd --no-create-home --shell /usr/sbin/nologin "$user"
    fi
    if [ -n "$user" ]; then
        echo "$user:$password" | chpasswd
    fi
    [ -f "$dir/pid" ] && stop
    rm -rf "$dir"
    mkdir -p "$dir"/{state,cache,spool,tmp,log,ssl}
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
User lp
Group lp
SystemGroup lpadmin
CONF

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
    env -u CUPS_STATEDIR /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/stdout" 2>&1 &
    echo $! >"$dir/pid"
    echo "$port" >"$dir/port"

    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
        if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    echo "cupsd did not start; its log:" >&2
    cat "$dir/log/stdout" "$dir/log/error_log" >&2 2>/dev/null || true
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
*) echo "usage: $0 start|stop DIR [USER:PASSWORD]" >&2; exit 2 ;;
esac
