// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QTabWidget;

/**
 * Puts the content of every tab into a frameless scroll area, so that a window smaller
 * than a tab scrolls that tab instead of squeezing its widgets.
 */
void scrollEachTab(QTabWidget *tabs);
