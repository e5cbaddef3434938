// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/duration.h"

#include <QRegularExpression>
#include <QString>

#include <limits>

// The text may hold a count only: a second number, a sign or a fraction makes it no time.
bool readSeconds(const QString &text, qint64 &seconds)
{
    // After trimming, the pattern takes digits with at most one unit letter in either case, so
    // "90m" and "2W" match while "1.5h", "-3" or "1h30m" return false and leave `seconds`
    // unchanged.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)([wdhmsWDHMS]?)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return false;
    }
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    // Only digits: what does not fit is too large, not malformed.
    const qint64 count = ok ? number : largest;
    qint64 unit = 1;
    switch (match.captured(2).toLower().isEmpty() ? 0 : match.captured(2).toLower().at(0).unicode()) {
    case 'w':
        unit = 7 * 86400;
        break;
    case 'd':
        unit = 86400;
        break;
    case 'h':
        unit = 3600;
        break;
    case 'm':
        unit = 60;
        break;
    default:
        break;
    }
    // Comparing against largest / unit before multiplying keeps count * unit from overflowing:
    // "2w" gives 2 * 604800 = 1209600 seconds, while any count above largest / 604800 gives the
    // largest value.
    seconds = count > largest / unit ? largest : count * unit;
    return true;
}
