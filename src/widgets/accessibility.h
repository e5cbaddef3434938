// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QWidget;

/**
 * Makes a widget tree usable without a mouse and with assistive technology: each label of a
 * form row becomes its field's buddy, other fields of the row and fields without a label
 * get an accessible name (from the row's label, the group box or the tab they are in), and
 * on first show the labels, buttons and tabs get mnemonics that collide with nothing shown
 * at the same time (a page's also leave the settings center's own buttons their letters).
 */
void makeAccessible(QWidget *top);
