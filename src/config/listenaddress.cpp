// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "listenaddress.h"

void splitListenEntry(const QString &entry, QString *address, int *port)
{
    const QString text = entry.trimmed();
    *address = text;
    *port = 0;
    if (text.startsWith(QLatin1Char('/'))) {
        return;
    }
    int colon = -1;
    if (text.startsWith(QLatin1Char('['))) {
        // An IPv6 address has colons of its own; only one after the bracket starts a port.
        const int close = text.indexOf(QLatin1Char(']'));
        if (close > 0 && close + 1 < text.size() && text.at(close + 1) == QLatin1Char(':')) {
            colon = close + 1;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        colon = text.indexOf(QLatin1Char(':'));
    } else if (!text.contains(QLatin1Char(':'))) {
        bool ok = false;
        const int number = text.toInt(&ok);
        if (ok && number > 0 && number <= 65535) {
            address->clear();
            *port = number;
        }
        return;
    }
    if (colon < 0) {
        return;
    }
    bool ok = false;
    const int number = text.mid(colon + 1).toInt(&ok);
    if (ok && number >= 0 && number <= 65535) {
        *address = text.left(colon);
        *port = number;
    }
}
