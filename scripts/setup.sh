#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Installs what building, running and testing need on Debian 12, and configures and builds
# the project in ./build. Idempotent: when everything is there it only runs the build.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    g++ make cmake pkg-config
    qtbase5-dev extra-cmake-modules
    libkf5coreaddons-dev libkf5configwidgets-dev libkf5i18n-dev libkf5widgetsaddons-dev
    libkf5syntaxhighlighting-dev libdtl-dev
    libcups2-dev cups-daemon
    passwd
    # the scheduler's own settings tool, which the Apply benchmark measures against
    cups-client
    # for the tests: KDE's shell for the installed page, a session bus for it, and the
    # translation tools that check the catalogs
    kde-cli-tools dbus-daemon gettext kdesdk-scripts
    # for the access tests: network namespaces, veth pairs and their sockets (ip, ss), and a
    # mount namespace for the tested scheduler's /run (unshare)
    iproute2 util-linux
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Qt's assertions stay on, so that one failing anywhere fails the tests.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORCE_ASSERTS=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build" -j"$(nproc)"
