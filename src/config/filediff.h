// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Line diffs between two cupsd.conf files, on their bytes.
namespace FileDiff
{
/** The lines of a file as the diff counts them: split at LF, none after a final LF. */
QList<QByteArray> lines(const QByteArray &bytes);
/**
 * The unified diff from one cupsd.conf to another with three lines of context, or an empty
 * string when the two are the same bytes. Lines are shown as the page shows text: UTF-8 when
 * they are valid UTF-8, Latin-1 otherwise.
 */
QString unified(const QByteArray &from, const QByteArray &to, const QString &fromName, const QString &toName);
/**
 * How many lines of `from` a store of `to` would change: in each run of changed lines, the
 * larger of the removed and the added count (an edited line counts once).
 */
int changedLines(const QByteArray &from, const QByteArray &to);
/** The lines of `from` that a store of `to` removes, as the page shows text. */
QStringList removedLines(const QByteArray &from, const QByteArray &to);
}
