// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"
#include "config/cupsversions.h"
#include "server/uploadcheck.h"

#include <QByteArray>
#include <QString>

#include <functional>

/**
 * The checks a new file passes before anything is stored, in the order they run: one list for
 * every store (Apply, Edit File..., Restore...) and for the editor's Check. Each check either
 * lets the file on, or refuses it with the reason a store reports; the first refusal ends the
 * list. Adding a check is one entry in the list and one row in its test.
 */
namespace StoreChecks
{
/** What the checks look at. */
struct Input {
    /** The server's file as loaded: what it already has is the server's own business. */
    QByteArray serverBytes;
    /** The new file, as bytes and read into a tree. */
    QByteArray bytes;
    ConfigNode root;
    CupsVersions::Version serverVersion;
    QString serverName;
};

/** What the checks found. */
struct Result {
    /**
     * Why the file may not be stored, as the end of a sentence ("the new configuration has
     * no Listen or Port address, ..."); empty when it may go on.
     */
    QString refusal;
    /** The name of the check that refused (see names()). */
    QString refusedBy;
    /** The lines behind a refusal, one per line (the ports, the faults, the scheduler's lines). */
    QStringList lines;
    /**
     * Only this computer's stricter scheduler refuses the file, for what the server's version
     * ignores: why, in words for a question; a store goes on only when the administrator says so.
     */
    QString askFirst;
    /** This computer's scheduler's verdict (Skipped when it did not run). */
    UploadCheck::Verdict local;
    /** What the server's version makes of the new lines. */
    CupsVersions::Verdict byVersion;

    bool passed() const
    {
        return refusal.isEmpty();
    }
};

/** How far the list runs. */
enum class Extent {
    /** A store: the first refusal ends the list. */
    UntilRefused,
    /** The editor's Check: every check runs, to show all they find; the first refusal is kept. */
    Whole,
};

/**
 * Runs the checks in order. `ask` is asked with Result::askFirst's words when only this
 * computer's stricter scheduler refuses; without it, or when it says no, that is a refusal.
 * `lap` is told "checks" once the local scheduler has run (for the store's timings).
 */
Result run(const Input &input,
           const std::function<bool(const QString &)> &ask = {},
           const std::function<void(const char *)> &lap = {},
           Extent extent = Extent::UntilRefused);

/** The names of the checks in the order they run, for the test that holds one row per check. */
QStringList names();
}
