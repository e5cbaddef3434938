// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/**
 * What the CUPS scheduler of a given version makes of cupsd.conf's top-level directives:
 * which it knows, which it reads only from cups-files.conf, which are gone. The facts come
 * from the scheduler's own sources (scheduler/conf.c of each release); the table in the
 * .cpp names them, so that the next release can be added from its change log.
 */
namespace CupsVersions
{
/** A scheduler's version; the patch level is -1 where only the series is known ("2.4"). */
struct Version {
    int major = -1;
    int minor = -1;
    int patch = -1;

    bool isNull() const
    {
        return major < 0;
    }
    /** "2.4.2", or "2.4" when the patch level is not known. */
    QString text() const;
    /** Reads "2.4.2", "2.4", "2.3.3op2" (as 2.3.3), "2.5b1" (as 2.5.0). */
    static Version parse(const QString &text);
};

/** What the server tells of its version in one answer. */
struct Told {
    Version version;
    /** The server answered but says no version (ServerTokens ProductOnly or None). */
    bool hidden = false;
};

/**
 * The version an answer tells: its Server header ("CUPS/2.4 IPP/2.1", "CUPS/2.4.2 (Linux)
 * IPP/2.1") and, from CUPS 1.5.0 on, the title of an error page ("Unauthorized - CUPS
 * v2.4.2"), whichever says more. A header of "CUPS/1.4" is sent by 1.4.x and 1.5.0 alike and
 * counts only with a title to tell them apart.
 */
Told fromAnswer(const QByteArray &serverHeader, const QByteArray &errorTitle);

/** A top-level line of cupsd.conf that `server` does not apply, and why. */
struct Note {
    /** Counted from 1. */
    int line = 0;
    QString directive;
    QString text;
};

/**
 * Why the server of version `server` does not apply a top-level `directive`, or an empty
 * text when it does or when its version does not settle it.
 */
QString withoutEffect(const QString &directive, const Version &server);

/** The top-level lines of `file` that `server` does not apply. */
QList<Note> linesWithoutEffect(const QByteArray &file, const Version &server);
}
