// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The note of a backup whose store renamed a policy that many queues followed.

#include "server/backups.h"

inline Backups::Note renameNote(const QString &server, int queues)
{
    Backups::Note note;
    note.known = true;
    note.server = server;
    note.changedParts << QStringLiteral("Policy everyone");
    for (int i = 0; i < queues; ++i) {
        note.queues << QueueChange{QStringLiteral("queue%1").arg(i),
                                   false,
                                   QStringLiteral("default"),
                                   QStringLiteral("everyone"),
                                   QStringLiteral("stop-printer"),
                                   QStringLiteral("stop-printer")};
    }
    return note;
}
