#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# The README's first command on a machine without a running scheduler: scripts/run.sh starts
# a demo scheduler, the page loads the stock file without an error and says it is a demo,
# and the scheduler is gone when the window closes. With --no-demo the error shows as before.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

run() {
    env -u CUPS_SERVER -u CUPS_STATEDIR HOME="$work/home" XDG_DATA_HOME="$work/home/data" TMPDIR="$work" \
        QT_QPA_PLATFORM=offscreen ZARVO_RUN_WITHOUT_SETUP=1 timeout 120 bash "$top/scripts/run.sh" "$@"
}

# Where something answers at the default server, the demo is asked for by name.
default_answers=no
if env -u CUPS_SERVER HOME="$work/home" "$top/build/bin/zarvo-settings" --check-server; then
    default_answers=yes
fi
choice=()
[ "$default_answers" = yes ] && choice=(--demo)

run "${choice[@]}" --screenshot "$work/shots" >"$work/out" 2>&1 || { cat "$work/out"; echo "run.sh failed" >&2; exit 1; }
grep -q '^message: information: Nothing answered at the default CUPS server, so this page edits a demo scheduler' "$work/out" \
    || { cat "$work/out"; echo "the page did not say it edits a demo scheduler" >&2; exit 1; }
if grep -q '^message: error:' "$work/out"; then
    cat "$work/out"
    echo "the page showed an error on the demo scheduler" >&2
    exit 1
fi
[ -f "$work/shots/01-server.png" ] || { echo "no picture of the page" >&2; exit 1; }
folder=$(sed -n 's/.*editing a demo scheduler at .*, files in \(.*\)$/\1/p' "$work/out")
[ -n "$folder" ] || { cat "$work/out"; echo "run.sh did not name the demo's folder" >&2; exit 1; }
if grep -qasF -- "$folder/cupsd.conf" /proc/[0-9]*/cmdline; then
    echo "the demo scheduler still runs after the window closed" >&2
    exit 1
fi
[ ! -e "$folder" ] || { echo "the demo's folder $folder is still there" >&2; exit 1; }

# Killed outright, the script leaves nothing behind: no scheduler, no folder, no page.
run "${choice[@]}" >"$work/killed" 2>&1 &
script=$!
for _ in $(seq 1 400); do
    grep -q 'editing a demo scheduler at' "$work/killed" && break
    kill -0 "$script" 2>/dev/null || break
    sleep 0.05
done
folder=$(sed -n 's/.*editing a demo scheduler at .*, files in \(.*\)$/\1/p' "$work/killed")
[ -n "$folder" ] || { kill "$script" 2>/dev/null; cat "$work/killed"; echo "run.sh did not start a demo to kill" >&2; exit 1; }
[ "$(stat -c %a "$(dirname "$folder")")" = 700 ] || { kill "$script"; echo "the demo's folder is open to others" >&2; exit 1; }
# The script is the oldest bash running run.sh with this test's home (its subshells, the
# watchdog among them, are younger).
script_bash=
for pid in $(pgrep -f "^bash $top/scripts/run.sh"); do
    if grep -qasF -- "HOME=$work/home" "/proc/$pid/environ"; then
        script_bash=$pid
        break
    fi
done
[ -n "$script_bash" ] || { kill "$script"; echo "run.sh's process was not found" >&2; exit 1; }
kill -9 "$script_bash"
gone=no
for _ in $(seq 1 100); do
    if ! grep -qasF -- "$folder/cupsd.conf" /proc/[0-9]*/cmdline && [ ! -e "$folder" ] \
        && ! grep -qasF -- "$work/home" /proc/[0-9]*/environ 2>/dev/null; then
        gone=yes
        break
    fi
    sleep 0.1
done
[ "$gone" = yes ] || { echo "a killed run.sh left its demo scheduler, its folder or its page behind" >&2; exit 1; }

if [ "$default_answers" = no ]; then
    run --no-demo --screenshot "$work/shots-no-demo" >"$work/out" 2>&1 || true
    grep -q '^message: error: CUPS error: ' "$work/out" || { cat "$work/out"; echo "--no-demo did not show the error" >&2; exit 1; }
fi
echo "the demo scheduler came and went with the window"
