// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/cupsversions.h"

#include "config/confignode.h"

#include <QDateTime>
#include <QStringList>

/**
 * Checks a configuration before it replaces the server's. The scheduler installs whatever
 * it is sent and only finds out on its next reload that it cannot start from it.
 */
namespace UploadCheck
{
/** Whether the configuration still has an address to listen on. */
bool listensSomewhere(const ConfigNode &root);

/** What the file's Listen and Port lines name that the scheduler would not listen on as written. */
QStringList listenProblems(const ConfigNode &root);

/**
 * What the scheduler is known to stop on, found without it: blocks it does not know
 * (<IfModule>, say) and Allow or Deny addresses it cannot read. These refuse a store even
 * where this computer has no scheduler to check with.
 */
QStringList knownFaults(const ConfigNode &root);

/** One complaint of the scheduler about a configuration, as cupsd -t or its log word it. */
struct Complaint {
    /** The line of cupsd.conf it names, or 0. */
    int line = 0;
    /** Its words without the line number and file name ("Bad Listen address 999.1.2.3:631"). */
    QString text;
    /** The text is the page's own sentence (an address the server could not listen on). */
    bool whole = false;
    bool operator==(const Complaint &other) const
    {
        return line == other.line && text == other.text;
    }
};

/**
 * Reads one line the scheduler wrote about a configuration file. Returns false for lines
 * that are no complaint about the file: its verdicts ("is OK", "contains errors") and
 * notes about the machine it runs on (a missing banner folder, a failed host name lookup,
 * folders whose owner an ordinary user cannot change).
 */
bool readComplaint(const QString &schedulerLine, Complaint *complaint);
/** "The scheduler will ignore line 205: Bad Listen address 999.1.2.3:631". */
QString describe(const Complaint &complaint);

/**
 * The complaints about the configuration in the scheduler's error log from `since` (the
 * server's time) on: the errors and warnings that name a line of the file, and the
 * addresses it could not listen on ("the server does not listen on 127.0.0.1:41001: Address
 * already in use", without a line).
 */
QList<Complaint> complaintsInLog(const QByteArray &log, const QDateTime &since);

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
    /**
     * Passed: what the scheduler reports about the new file and not about the loaded one;
     * it starts anyway, without what these lines say.
     */
    QList<Complaint> complaints;
};

/**
 * Runs the local scheduler's own configuration test (cupsd -t) on both files. It runs with
 * every folder and file the scheduler would create or change inside a private scratch
 * folder, so that checking as root leaves this machine's CUPS folders alone.
 */
Verdict checkWithScheduler(const QByteArray &loaded, const QByteArray &next, int timeLimitMsec = 30000);

/**
 * When this computer's scheduler checks for a server of another version, what its verdict is
 * worth: "Checked with CUPS 2.4.2 on this computer; the server runs CUPS 2.2." Empty when there
 * is no local scheduler, when the server's version is not known, or when both are the same.
 */
QString otherVersionNote(const CupsVersions::Version &server);
}
