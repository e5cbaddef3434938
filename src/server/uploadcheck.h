// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "confignode.h"

#include <QStringList>

/**
 * Checks a configuration before it replaces the server's. The scheduler installs whatever
 * it is sent and only finds out on its next reload that it cannot start from it.
 */
namespace UploadCheck
{
/** Whether the configuration still has an address to listen on. */
bool listensSomewhere(const ConfigNode &root);

struct Verdict {
    enum Result {
        Skipped, // no scheduler on this machine
        Passed,
        Refused, // the loaded file passes, the new one does not: lines holds the errors
        Warned, // the loaded file already fails here: lines holds what the new one adds
        Unavailable, // the scheduler is here but gave no verdict: reason says why
    };
    Result result = Skipped;
    QStringList lines;
    QString reason;
};

/**
 * Runs the local scheduler's own configuration test (cupsd -t) on both files. It runs with
 * every folder and file the scheduler would create or change inside a private scratch
 * folder, so that checking as root leaves this machine's CUPS folders alone.
 */
Verdict checkWithScheduler(const QByteArray &loaded, const QByteArray &next, int timeLimitMsec = 30000);
}
