#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# The template in the tree holds exactly the texts of the sources, and the Russian catalog
# translates every one of them.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$top/scripts/update-pot.sh" "$work"
fresh="$work/zarvo_kcm_cups_manager.pot"
tree="$top/po/zarvo_kcm_cups_manager.pot"

# Each template must hold every text of the other.
if ! msgcmp --use-untranslated "$tree" "$fresh" || ! msgcmp --use-untranslated "$fresh" "$tree"; then
    echo "po/zarvo_kcm_cups_manager.pot is out of date with the sources: run scripts/update-pot.sh" >&2
    exit 1
fi
# Untranslated and fuzzy entries count as missing.
if ! msgcmp "$top/po/ru/zarvo_kcm_cups_manager.po" "$tree"; then
    echo "po/ru/zarvo_kcm_cups_manager.po lacks translations" >&2
    exit 1
fi
msgfmt --check -o /dev/null "$top/po/ru/zarvo_kcm_cups_manager.po"
echo "the template is current and the Russian catalog is complete"
