# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Shared by the demo scheduler and the tests' schedulers: a private cupsd whose every folder
# and file is in one folder DIR. Sourced; the caller sets $dir.

# A port on 127.0.0.1 that nothing listens on.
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

# cups-files.conf that keeps the scheduler's folders and files in $dir; extra lines follow.
write_files_conf() {
    mkdir -p "$dir"/{state,cache,spool,tmp,log,ssl}
    chmod 755 "$dir"
    {
        echo "ServerRoot $dir"
        echo "StateDir $dir/state"
        echo "CacheDir $dir/cache"
        echo "RequestRoot $dir/spool"
        echo "TempDir $dir/tmp"
        echo "ServerKeychain $dir/ssl"
        echo "AccessLog $dir/log/access_log"
        echo "ErrorLog $dir/log/error_log"
        echo "PageLog $dir/log/page_log"
        echo "Printcap $dir/printcap"
        echo "User lp"
        echo "Group lp"
        printf '%s\n' "$@"
    } >"$dir/cups-files.conf"
}

# Starts cupsd on $dir/cupsd.conf in the background and waits until it answers on PORT.
# Any further arguments go before the command (for example "env -u CUPS_STATEDIR").
start_scheduler() {
    local port=$1
    shift
    "$@" /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/stdout" 2>&1 &
    echo $! >"$dir/pid"
    echo "$port" >"$dir/port"
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            return 0
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.05
    done
    echo "cupsd did not start; its log:" >&2
    cat "$dir/log/stdout" "$dir/log/error_log" >&2 2>/dev/null || true
    stop_scheduler
    return 1
}

# Stops the cupsd started in $dir, if it runs.
stop_scheduler() {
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
