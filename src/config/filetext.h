// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

/**
 * The reader keeps the server's bytes as one character per byte, so that they are written
 * back exactly. For showing, a text that is UTF-8 (as most files are) is decoded; any
 * other text is shown as it was read.
 */
QString shownText(const QString &fileText);

/**
 * The text to write for what a field shows: `original` itself when the field still shows
 * it unchanged, otherwise the shown text's UTF-8 bytes, one character per byte. Nothing
 * typed is ever written as "?".
 */
QString fileText(const QString &shown, const QString &original = QString());

class QByteArray;

/**
 * A whole file as a text editor shows it: line by line (lines end where the scheduler ends
 * them: LF, CR LF, a lone CR) as shownText() shows a value, joined by LF. Characters a text
 * widget would not give back (U+2028, U+2029, U+0085, U+FDD0 to U+FDEF, U+FFFC, NUL) are
 * shown as their names, such as "<U+2028>".
 */
QString shownFile(const QByteArray &bytes);

/**
 * The bytes of a file edited as `edited`, which started as the shown text of `original`:
 * lines are matched to the original's by their place (a diff of the line sequences), and each
 * one left as it was keeps its bytes and its line end; every typed line is written as UTF-8
 * and ends with LF. An unedited text gives `original` itself.
 */
QByteArray editedFile(const QString &edited, const QByteArray &original);

/**
 * Text from a server or a file as it can be shown truthfully among other words, in plain
 * text: control characters (NUL among them) as their visible pictures, characters that
 * reorder or break a line (bidi controls, U+2028, U+2029) by name, such as "<U+202E>".
 * Tabs stay; everything else is unchanged.
 */
QString visibleText(const QString &text);
