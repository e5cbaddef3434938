// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/queues.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * The copies of a server's cupsd.conf taken before each store, in the user's data folder:
 * one folder per server, one file per store named by its UTC time and a sequence number,
 * the newest `keptPerServer` kept. Folders and files are for their owner only, as the
 * server keeps its configuration for administrators only.
 */
namespace Backups
{
constexpr int keptPerServer = 20;

/** What the store that saved a backup changed, kept beside it. */
struct Note {
    /** The directives and blocks the store changed ("MaxJobs", "Policy authenticated"). */
    QStringList changedParts;
    /** The queue changes the store made; reversed, they give the queues' policies back. */
    QList<QueueChange> queues;
    /** Whether the backup has a note (backups of earlier versions have none). */
    bool known = false;
    /** The server the backup was taken from, as the page named it ("printhost:631"). */
    QString server;
    /** Every address and name of that scheduler, before and after the store (identities()). */
    QStringList addresses;
};

struct Entry {
    QString path;
    /** When it was saved, in local time. */
    QDateTime time;
    qint64 size = 0;
    Note note;
};

/** The folder of all backups, one folder per server in it. */
QString baseFolder();
/** The folder of one server's backups (it may not exist yet). */
QString folder(const QString &server);
/**
 * Saves the file and its note, on disk and whole, then removes the oldest others beyond keptPerServer.
 * Returns the new backup's path, or an empty string with *error set when it could not be
 * written completely; then nothing is left of it and nothing is removed.
 */
QString save(const QString &server, const QByteArray &bytes, QString *error, const Note &note = Note());
/** Puts a note beside the backup at `path`, in place of the one it has; false when it could not be written whole. */
bool setNote(const QString &path, const Note &note, QString *error);
/** Removes the backup at `path` and its note (a backup of a store that changed nothing). */
void remove(const QString &path);
/** The server's backups, newest first. */
QList<Entry> list(const QString &server);
/**
 * The backups of one scheduler, newest first: those taken at `server`, and those of any
 * other address whose note names one of `identities` (a store that moved the scheduler to
 * another address, the same server by another name).
 */
QList<Entry> listFor(const QString &server, const QStringList &identities);
/** Every server's backups, newest first. */
QList<Entry> listAll();
/**
 * The addresses and names a scheduler running `file` answers at, as the page names servers
 * ("host:port", a socket's path), in lower case: `server` itself, the addresses it listens
 * on (a wildcard or loopback one by localhost too), its ServerName and ServerAlias names at
 * each port it listens on.
 */
QStringList identities(const QByteArray &file, const QString &server);
}
