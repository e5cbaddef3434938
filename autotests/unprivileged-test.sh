#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Runs unprivilegedtest as an ordinary member of the scheduler's administrative group
# (lpadmin), against a private scheduler with the stock file that also listens on a domain
# socket in its folder. Needs root to create that user and to start the test as it.
#   unprivileged-test.sh TEST_BINARY LIBRARY_DIR
set -euo pipefail

binary=${1:?test binary}
libraries=${2:?folder of the shared libraries of the build}
top=$(cd "$(dirname "$0")/.." && pwd)
user=zarvocupsadmin
password=Zarvo-Admin-1

if [ "$(id -u)" != 0 ]; then
    echo "needs root to run the page as another user; skipped"
    exit 77
fi
if ! id "$user" >/dev/null 2>&1; then
    useradd --no-create-home --shell /usr/sbin/nologin --groups lpadmin "$user"
fi
usermod -a -G lpadmin "$user"
echo "$user:$password" | chpasswd

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    bash "$top/scripts/demo-scheduler.sh" stop "$work/cupsd" || true
    rm -rf "$work"
}
trap cleanup EXIT

bash "$top/scripts/demo-scheduler.sh" start "$work/cupsd" "$work/cupsd/cups.sock" >/dev/null
for _ in $(seq 1 100); do
    [ -S "$work/cupsd/cups.sock" ] && break
    sleep 0.05
done

# The build tree may be closed to other users: the test and the project's libraries are
# copied where the user can read them.
mkdir -p "$work/bin" "$work/home"
cp "$binary" "$work/bin/"
cp -a "$libraries"/*.so* "$work/bin/" 2>/dev/null || true
chmod -R a+rX "$work/bin"
chown "$user" "$work/home"
chmod 700 "$work/home"

runuser -u "$user" -- env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    XDG_RUNTIME_DIR="$work/home" TMPDIR="$work/home" QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH="$work/bin" \
    CUPS_SERVER="$work/cupsd/cups.sock" ZARVO_TEST_USER="$user" ZARVO_TEST_PASSWORD="$password" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$work/bin/$(basename "$binary")"
