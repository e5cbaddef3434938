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
 * A whole file as a text editor shows it: line by line as shownText() shows a value, line
 * ends without their carriage returns.
 */
QString shownFile(const QByteArray &bytes);

/**
 * The bytes of a file edited as `edited`, which started as the shown text of `original`:
 * every line that still reads as one of the original's keeps that line's bytes, and every
 * typed line is written as UTF-8. An unedited text gives `original` itself.
 */
QByteArray editedFile(const QString &edited, const QByteArray &original);
