// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSet>

class QWidget;

/**
 * The letters of the buttons every settings center shows around a page (Apply, Reset,
 * Close, OK, Cancel, Help, Defaults), in lower case, as the current language spells them.
 */
QSet<QChar> hostButtonLetters();

/**
 * Gives the labels with a buddy, the buttons and check boxes and the tab titles of `top`
 * mnemonics (a "&" in their text) that collide with nothing shown at the same time, nor
 * with `reserved`. Every tab page is shown with what is outside the tabs, so its letters
 * differ from those outside and from its own; pages of one tab widget may share letters.
 * A text's own "&" is kept while its letter is free; any letter or digit can serve, so
 * Cyrillic texts get mnemonics too.
 */
void assignAccelerators(QWidget *top, const QSet<QChar> &reserved);
