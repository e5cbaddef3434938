#! /usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Extracts the user-visible texts of the page and the settings center into the catalog
# template, in KDE's convention: $EXTRACTRC, $XGETTEXT and $podir come from the caller
# (scripts/update-pot.sh here).
$EXTRACTRC $(find src platform -name '*.ui' | sort) >> rc.cpp
$XGETTEXT rc.cpp $(find src platform -name '*.cpp' | sort) -o $podir/zarvo_kcm_cups_manager.pot
rm -f rc.cpp
