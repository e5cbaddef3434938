#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Builds everything and runs every test. The tests that talk to a scheduler start their own
# private cupsd on 127.0.0.1 (a ctest fixture) and stop it afterwards.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

cd "$top/build"
ctest --output-on-failure -j1
