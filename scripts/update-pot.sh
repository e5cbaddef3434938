#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Regenerates po/zarvo_kcm_cups_manager.pot from the sources with Messages.sh, as KDE's
# extraction does. With a directory argument, writes the template there instead.
# Needs gettext (xgettext) and kdesdk-scripts (extractrc).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
podir=$(realpath "${1:-$top/po}")
mkdir -p "$podir"

export EXTRACTRC=extractrc
export XGETTEXT="xgettext --from-code=UTF-8 -C --kde --package-name=zarvo-kcm-cups-manager --msgid-bugs-address=https://bugs.kde.org \
 -ci18n -ki18n:1 -ki18nc:1c,2 -ki18np:1,2 -ki18ncp:1c,2,3 -kki18n:1 -kki18nc:1c,2 -kki18np:1,2 -kki18ncp:1c,2,3 \
 -kxi18n:1 -kxi18nc:1c,2 -kxi18np:1,2 -kxi18ncp:1c,2,3 -kkxi18n:1 -kkxi18nc:1c,2 -kkxi18np:1,2 -kkxi18ncp:1c,2,3 \
 -kI18N_NOOP:1 -kI18NC_NOOP:1c,2 -kI18N_NOOP2:1c,2 -kI18N_NOOP2_NOSTRIP:1c,2 -ktr2i18n:1 -ktr2xi18n:1"
export podir

cd "$top"
bash Messages.sh
# The creation date changes on every run; keep the template stable when nothing else did.
sed -i '/^"POT-Creation-Date:/d' "$podir/zarvo_kcm_cups_manager.pot"
