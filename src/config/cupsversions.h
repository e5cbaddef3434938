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
    /** The server does not know the directive at all (rather than read it elsewhere). */
    bool unknown = false;
};

/**
 * Why the server of version `server` does not apply a top-level `directive`, or an empty
 * text when it does or when its version does not settle it.
 */
QString withoutEffect(const QString &directive, const Version &server);

/**
 * Whether the scheduler's default for the directive `key` (in lower case) depends on how it
 * was built or on the server's locale, so that no default of the page says what a server does
 * without the line (ErrorPolicy: --with-error-policy; Debian's scheduler retries the job where
 * upstream's stops the printer).
 */
bool defaultDependsOnBuild(const QString &key);

/** The top-level lines of `file` that `server` does not apply. */
QList<Note> linesWithoutEffect(const QByteArray &file, const Version &server);

/**
 * Whether a scheduler of version `server` may stop on a directive it does not know. 2.4.15
 * does (the fix of CVE-2025-61915, relaxed again in 2.4.16), and so do distribution builds of
 * older 2.4 releases that took that fix alone: any 2.4 below 2.4.16, or of unknown patch level,
 * is taken to stop.
 */
bool stopsOnUnknownDirective(const Version &server);

/** What a server of a known version will make of the lines a store adds. */
struct Verdict {
    /** Why the server would stop on the new file; nothing may be stored. */
    QStringList refusals;
    /** Lines it will ignore or not apply; the store goes on. */
    QStringList warnings;
};

/**
 * Judges the lines `next` has and `loaded` does not (a loaded line is the server's own
 * business) by what the server of version `server` knows: a directive it does not know is a
 * refusal where it stops on such lines and a warning elsewhere, one it reads only from
 * cups-files.conf a warning, and Digest authentication (gone in 2.0.0) a refusal.
 */
Verdict judge(const QByteArray &loaded, const QByteArray &next, const Version &server);
}
