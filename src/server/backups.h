// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

/**
 * The copies of a server's cupsd.conf taken before each store, in the user's data folder:
 * one folder per server, one file per store with the time in its name, the newest
 * `keptPerServer` kept.
 */
namespace Backups
{
constexpr int keptPerServer = 20;

struct Entry {
    QString path;
    QDateTime time;
    qint64 size = 0;
};

/** The folder of one server's backups (it may not exist yet). */
QString folder(const QString &server);
/**
 * Saves the file and removes the oldest beyond keptPerServer. Returns the new backup's path,
 * or an empty string with *error set when it could not be written completely.
 */
QString save(const QString &server, const QByteArray &bytes, QString *error);
/** The server's backups, newest first. */
QList<Entry> list(const QString &server);
}
