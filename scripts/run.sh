#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Builds the project and opens the CUPS server settings page in the standalone settings
# center. Arguments are passed on, e.g. --server HOST:PORT or --user NAME.
#
# When no server is named (no --server, no CUPS_SERVER, no ServerName in the client
# settings) and nothing answers at libcups' default server, a private demo scheduler is
# started on a free loopback port for the page (scripts/demo-scheduler.sh) and stopped when
# the window closes (when run as root, who gets in with the scheduler's local certificate).
# --demo always uses a demo scheduler, --no-demo never does.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# The tests run this script against the build they test, without setting up again.
if [ -z "${ZARVO_RUN_WITHOUT_SETUP:-}" ]; then
    "$top/scripts/setup.sh"
fi

demo=auto
named=no
args=()
for arg in "$@"; do
    case "$arg" in
    --demo) demo=yes ;;
    --no-demo) demo=no ;;
    --server | --server=*) named=yes; args+=("$arg") ;;
    *) args+=("$arg") ;;
    esac
done
if [ -n "${CUPS_SERVER:-}" ] || grep -qsiE '^[[:space:]]*ServerName[[:space:]]' "$HOME/.cups/client.conf" /etc/cups/client.conf; then
    named=yes
fi

program="$top/build/bin/zarvo-settings"
# A server named on the command line or in the environment is used as given.
if [ "$named" = yes ]; then
    demo=no
elif [ "$demo" = auto ]; then
    # Only root gets into a demo scheduler without a password (its local certificate).
    if "$program" --check-server || [ "$(id -u)" != 0 ]; then
        demo=no
    else
        demo=yes
    fi
fi

# The catalogs built in build/locale are found without installing them (LANGUAGE=ru).
export XDG_DATA_DIRS="$top/build:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

if [ "$demo" = yes ]; then
    # The demo's folder is for root alone; the scheduler opens its own folder inside it to
    # its user lp, as it does with its configuration folder.
    folder=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-demo-cups.XXXXXX")
    chmod 700 "$folder"
    scheduler="$folder/cups"
    mkdir "$scheduler"
    stop_demo() {
        bash "$top/scripts/demo-scheduler.sh" stop "$scheduler"
        rm -rf "$folder"
    }
    if ! port=$(bash "$top/scripts/demo-scheduler.sh" start "$scheduler"); then
        rm -rf "$folder"
        # The page still opens and says that nothing answers at the default server.
        echo "The demo scheduler could not be started (it needs root and cups-daemon); opening the page without it." >&2
        "$program" "${args[@]}"
        exit
    fi
    # The scheduler ends with this script however the script ends: the trap on a normal end
    # or a signal, the watchdog when nothing of the script runs any more (SIGKILL).
    watchdog() {
        tail --pid=$$ -f /dev/null
        stop_demo
    }
    watchdog </dev/null >/dev/null 2>&1 &
    watchdog_pid=$!
    trap 'kill "$watchdog_pid" 2>/dev/null || true; stop_demo' EXIT
    echo "Nothing answered at the default CUPS server: editing a demo scheduler at 127.0.0.1:$port, files in $scheduler" >&2
    # The scheduler's local certificate in its state folder lets root in without a password.
    export CUPS_SERVER="127.0.0.1:$port" CUPS_STATEDIR="$scheduler/state"
    export ZARVO_CUPS_DEMO_SERVER="127.0.0.1:$port" ZARVO_CUPS_DEMO_DIR="$scheduler"
    # The page goes with the script too: its demo server is gone then.
    setpriv --pdeathsig TERM "$program" "${args[@]}"
else
    exec "$program" "${args[@]}"
fi
