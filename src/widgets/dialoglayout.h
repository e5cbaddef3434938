// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSize>

class QDialog;
class QDialogButtonBox;
class QLayout;
class QWidget;

/**
 * Gives a window its preferred size where its screen has the room, and otherwise the room the
 * screen has (its available area less the window's frame): no window opens larger than it.
 */
void resizeWithinScreen(QWidget *window, const QSize &preferred);

/** Gives a button box's standard buttons KDE's translated texts and icons. */
void translateButtons(QDialogButtonBox *buttons);

/**
 * Lays out a small dialog: its fields, optionally a separator line, then OK and Cancel.
 * The dialog is made accessible (makeAccessible) and its fields ignore the wheel unless
 * focused (wheelOnlyWhenFocused) once its fields are in place.
 */
QDialogButtonBox *layOutDialog(QDialog *dialog, QLayout *fields, bool separator);
