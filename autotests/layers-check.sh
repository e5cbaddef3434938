#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# The library's folders are layers, in this order: config (the file model), server (the
# server and this machine's scheduler), widgets (what any window uses), dialogs, page. An
# include names the folder it reaches into ("config/confignode.h"); a layer includes nothing
# of the layers after it, config and server include no widget header, and widgets include
# nothing of server. Only the server
# layer talks to libcups, so no unit mixes widgets with it.
set -euo pipefail

src=$(cd "$(dirname "$0")/../src" && pwd)
qtwidgets=$(dirname "$(find /usr/include -path '*qt5/QtWidgets/QWidget' -print -quit)")
layers=(config server widgets dialogs page)
failed=0

widgets=$( (ls "$qtwidgets"; ls /usr/include/KF5/KWidgetsAddons; ls /usr/include/KF5/KConfigWidgets) | sort -u)
# Generated forms are named after their folder's .ui files.
forms_of() {
    ls "$src/$1" | sed -n 's/\(.*\)\.ui$/ui_\1.h/p'
}

for ((i = 0; i < ${#layers[@]}; ++i)); do
    layer=${layers[i]}
    later=("${layers[@]:i+1}")
    later_forms=$(for l in "${later[@]}"; do forms_of "$l"; done)
    for file in "$src/$layer"/*.cpp "$src/$layer"/*.h; do
        [ -e "$file" ] || continue
        while read -r include; do
            base=${include##*/}
            folder=${include%%/*}
            why=
            if [[ $include == */* ]] && printf '%s\n' "${later[@]}" | grep -qxF -- "$folder"; then
                why="a later layer"
            elif [[ $include != */* ]] && [ -e "$src/$include" ]; then
                why="a file that the include does not name by its folder"
            elif [[ $include != */* ]] && ls "$src"/*/"$include" >/dev/null 2>&1; then
                why="a file that the include does not name by its folder"
            elif grep -qxF -- "$base" <<<"$later_forms"; then
                why="the form of a later layer"
            elif { [ "$layer" = config ] || [ "$layer" = server ]; } && { grep -qxF -- "$base" <<<"$widgets" || [ "$base" = zarvokcmodule.h ]; }; then
                why="a widget"
            elif [ "$layer" != server ] && [[ $include == cups/* ]]; then
                why="libcups"
            elif [ "$layer" = widgets ] && [[ $include == server/* ]]; then
                why="the server layer, which what any window uses does not need"
            fi
            if [ -n "$why" ]; then
                echo "${file#"$src"/} includes $include, which is $why" >&2
                failed=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1/p' "$file")
    done
done
# The host's module class belongs to the page alone.
if grep -rlE '#[[:space:]]*include[[:space:]]*[<"]zarvokcmodule\.h' "$src"/{config,server,widgets,dialogs} 2>/dev/null; then
    echo "only the page includes the host's module class" >&2
    failed=1
fi
exit $failed
