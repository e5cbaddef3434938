#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Installs the build into a temporary prefix and opens the page in kcmshell5, as an
# administrator would, against the tests' private scheduler; the page must fetch the
# scheduler's configuration.
#   kcmshell-test.sh BUILD_DIR PREFIX_SCRIPT SCHEDULER_DIR
set -euo pipefail

build=$1
prefix_script=$2
scheduler=$3

work=$(mktemp -d)
shell_pid=
stop_shell() {
    # The shell and its session bus run in a process group of their own.
    if [ -n "$shell_pid" ]; then
        kill -- "-$shell_pid" 2>/dev/null || true
        wait "$shell_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_shell EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
PREFIX="$work/prefix"
# shellcheck disable=SC1090
source "$prefix_script"

test -f "$PREFIX/share/kservices5/kcm_cups_server.desktop"
test -f "$PREFIX/share/qlogging-categories5/zarvo_kcm_cups.categories"

export XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
export CUPS_SERVER="127.0.0.1:$(cat "$scheduler/port")"
# The page's own debug line, printed by the process kcmshell5 runs, proves that the module
# loaded there and fetched the file; the scheduler's access log, that the fetch reached it.
export QT_LOGGING_RULES="kcm.cups.debug=true"
log="$scheduler/log/access_log"
before=$(grep -c 'GET /admin/conf/cupsd.conf' "$log" 2>/dev/null || true)
size=$(stat -c %s "$scheduler/cupsd.conf")
fetched="fetched $size bytes from \"$CUPS_SERVER\""

setsid dbus-run-session -- kcmshell5 kcm_cups_server >"$work/kcmshell.log" 2>&1 &
shell_pid=$!

for _ in $(seq 1 300); do
    now=$(grep -c 'GET /admin/conf/cupsd.conf' "$log" 2>/dev/null || true)
    if [ "${now:-0}" -gt "${before:-0}" ] && grep -qF "$fetched" "$work/kcmshell.log"; then
        echo "kcmshell5 loaded the page, which fetched the configuration:"
        grep -F "$fetched" "$work/kcmshell.log" | head -n 1
        grep 'GET /admin/conf/cupsd.conf' "$log" | tail -n 1
        exit 0
    fi
    if ! kill -0 "$shell_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
echo "kcmshell5 did not fetch the configuration; its output:" >&2
cat "$work/kcmshell.log" >&2
exit 1
