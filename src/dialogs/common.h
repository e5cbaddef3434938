// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QDialogButtonBox;
class QLayout;
class QObject;
class QValidator;
class QWidget;

/**
 * A validator for fields that take a single word of cupsd.conf: no white space, which would
 * split the value, and no "#", which would start a comment.
 */
QValidator *singleWordValidator(QObject *parent);

class QLineEdit;
/**
 * Keeps `field` on one line: a line break typed or pasted into it (LF, CR, U+2028, U+2029,
 * U+0085) or a NUL would make a line of its own in cupsd.conf, so it becomes a space, and the
 * field's tooltip says so until the next edit.
 */
void keepOnOneLine(QLineEdit *field);

/**
 * Makes a widget tree usable without a mouse and with assistive technology: each label of a
 * form row becomes its field's buddy, other fields of the row and fields without a label
 * get an accessible name (from the row's label, the group box or the tab they are in), and
 * on first show the labels, buttons and tabs get mnemonics that collide with nothing shown
 * at the same time (a page's also leave the settings center's own buttons their letters).
 */
void makeAccessible(QWidget *top);

/**
 * The wheel scrolls; it does not edit: the spin boxes and combo boxes under `root` (those
 * there now) take wheel events only while they have the focus, and take the focus by click
 * or Tab, not by the wheel. Over one without the focus the wheel scrolls what it is in.
 */
void wheelOnlyWhenFocused(QWidget *root);

/**
 * Gives a window its preferred size where its screen has the room, and otherwise the room the
 * screen has (its available area less the window's frame): no window opens larger than it.
 */
void resizeWithinScreen(QWidget *window, const QSize &preferred);

/** Gives a button box's standard buttons KDE's translated texts and icons. */
void translateButtons(QDialogButtonBox *buttons);

/**
 * Lays out a small dialog: its fields, optionally a separator line, then OK and Cancel.
 * The dialog is made accessible (makeAccessible) once its fields are in place.
 */
QDialogButtonBox *layOutDialog(QDialog *dialog, QLayout *fields, bool separator);
