#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# The library's folders are layers: config (the file model), server (the server and this
# machine's scheduler), dialogs, page. A layer includes nothing of the layers after it, and
# config and server include no widget header. Only the server layer talks to libcups, so
# no unit mixes widgets with it.
set -euo pipefail

src=$(cd "$(dirname "$0")/../src" && pwd)
qtwidgets=$(dirname "$(find /usr/include -path '*qt5/QtWidgets/QWidget' -print -quit)")
failed=0

headers_of() {
    (cd "$src/$1" && ls -- *.h 2>/dev/null) || true
}

# An include is matched by its file name, whatever folder it names ("QtWidgets/QWidget",
# "page/commonswitches.h"), and every libcups header ("cups/...") counts as libcups.
check() {
    local layer=$1 forbidden=$2 no_cups=$3 file include base
    for file in "$src/$layer"/*.cpp "$src/$layer"/*.h; do
        while read -r include; do
            base=${include##*/}
            if grep -qxF -- "$base" <<<"$forbidden" || { [ "$no_cups" = 1 ] && [[ $include == cups/* ]]; }; then
                echo "${file#"$src"/} includes $include, which belongs to a later layer, is a widget or is libcups" >&2
                failed=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1/p' "$file")
    done
}

widgets=$( (ls "$qtwidgets"; ls /usr/include/KF5/KWidgetsAddons; ls /usr/include/KF5/KConfigWidgets) | sort -u)
page=$(headers_of page; echo "zarvokcmodule.h"; ls "$src/page" | sed -n 's/\(.*\)\.ui$/ui_\1.h/p')
dialogs=$(headers_of dialogs; ls "$src/dialogs" | sed -n 's/\(.*\)\.ui$/ui_\1.h/p')
server=$(headers_of server)

check config "$(printf '%s\n' "$server" "$dialogs" "$page" "$widgets")" 1
check server "$(printf '%s\n' "$dialogs" "$page" "$widgets")" 0
check dialogs "$page" 1
check page "" 1
exit $failed
