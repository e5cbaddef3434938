#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Builds the project and opens the CUPS server settings page in the standalone settings
# center. Arguments are passed on, e.g. --server HOST:PORT or --user NAME.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

# The catalogs built in build/locale are found without installing them (LANGUAGE=ru).
export XDG_DATA_DIRS="$top/build:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
exec "$top/build/bin/zarvo-settings" "$@"
