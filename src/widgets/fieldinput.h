// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>

class QLabel;
class QLineEdit;
class QString;
class QObject;
class QValidator;
class QWidget;

// What the page's fields take in: each edits one value of one line of cupsd.conf.

/**
 * A validator for fields that take a single word of cupsd.conf: no white space, which would
 * split the value, and no "#", which would start a comment.
 */
QValidator *singleWordValidator(QObject *parent);

/**
 * Keeps `field` on one line: a line break typed or pasted into it (LF, CR, U+2028, U+2029,
 * U+0085) or a NUL would make a line of its own in cupsd.conf, so it becomes a space, and the
 * field's tooltip says so until the next edit.
 */
void keepOnOneLine(QLineEdit *field);

/**
 * The wheel scrolls; it does not edit: the spin boxes and combo boxes under `root` (those
 * there now) take wheel events only while they have the focus, and take the focus by click
 * or Tab, not by the wheel. Over one without the focus the wheel scrolls what it is in.
 */
void wheelOnlyWhenFocused(QWidget *root);

/**
 * Shows what is wrong with the text of `field` in a label below it, while something is:
 * `check` says why the text is wrong, or gives an empty text. A field in a form layout gets
 * the row below it; another gets the label into its own layout after it.
 */
QLabel *showProblemBelow(QLineEdit *field, QString (*check)(const QString &));

/**
 * Enter in `field` takes what was typed (`take` runs, as when the field loses the focus) and
 * stays in the dialog: it does not press the dialog's default button, which would close it
 * while the rest of it is still being edited.
 */
void takeOnEnter(QLineEdit *field, const std::function<void()> &take);

/**
 * `edited` runs whenever a field under `root` (those there now) is edited: a check box
 * toggled, a choice or number changed, a text typed (each line field kept on one line too), a
 * row of an add/edit/delete list about to go.
 */
void notifyEveryEdit(QWidget *root, QObject *context, const std::function<void()> &edited);

/**
 * Empties the fields under `root` without telling anyone: check boxes and the items of check
 * lists unchecked (not partly), line fields cleared.
 */
void clearEntries(QWidget *root);
