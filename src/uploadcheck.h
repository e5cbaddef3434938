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
        Skipped, // no scheduler on this machine, or it could not be run
        Passed,
        Refused, // the loaded file passes, the new one does not: lines holds the errors
        Warned, // the loaded file already fails here: lines holds what the new one adds
    };
    Result result = Skipped;
    QStringList lines;
};

/** Runs the local scheduler's own configuration test (cupsd -t) on both files. */
Verdict checkWithScheduler(const QByteArray &loaded, const QByteArray &next);
}
