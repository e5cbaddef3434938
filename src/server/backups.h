// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

/**
 * The copies of a server's cupsd.conf taken before each store, in the user's data folder:
 * one folder per server, one file per store named by its UTC time and a sequence number,
 * the newest `keptPerServer` kept. Folders and files are for their owner only, as the
 * server keeps its configuration for administrators only.
 */
namespace Backups
{
constexpr int keptPerServer = 20;

struct Entry {
    QString path;
    /** When it was saved, in local time. */
    QDateTime time;
    qint64 size = 0;
};

/** The folder of all backups, one folder per server in it. */
QString baseFolder();
/** The folder of one server's backups (it may not exist yet). */
QString folder(const QString &server);
/**
 * Saves the file, on disk and whole, then removes the oldest others beyond keptPerServer.
 * Returns the new backup's path, or an empty string with *error set when it could not be
 * written completely; then nothing is left of it and nothing is removed.
 */
QString save(const QString &server, const QByteArray &bytes, QString *error);
/** The server's backups, newest first. */
QList<Entry> list(const QString &server);
}
