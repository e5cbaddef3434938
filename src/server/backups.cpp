// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "backups.h"

#include <KLocalizedString>

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
const QString s_prefix = QStringLiteral("cupsd.conf.");
const QString s_timeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
}

namespace Backups
{
QString folder(const QString &server)
{
    // Host and port (or a socket path) as a folder name: anything unusual becomes "_".
    QString name = server;
    static const QRegularExpression unusual(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unusual, QStringLiteral("_"));
    // The same folder whatever program hosts the page.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("zarvo-cups-settings/backups/") + name);
}

QString save(const QString &server, const QByteArray &bytes, QString *error)
{
    const QString dir = folder(server);
    if (!QDir().mkpath(dir)) {
        *error = i18n("The folder %1 could not be created.", dir);
        return QString();
    }
    QDateTime now = QDateTime::currentDateTime();
    QString path = QDir(dir).filePath(s_prefix + now.toString(s_timeFormat));
    // Two stores within a millisecond keep both copies.
    while (QFile::exists(path)) {
        now = now.addMSecs(1);
        path = QDir(dir).filePath(s_prefix + now.toString(s_timeFormat));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = i18n("%1 could not be written: %2", path, file.errorString());
        return QString();
    }
    const QList<Entry> all = list(server);
    for (int i = keptPerServer; i < all.size(); ++i) {
        QFile::remove(all.at(i).path);
    }
    return path;
}

QList<Entry> list(const QString &server)
{
    QList<Entry> entries;
    const QDir dir(folder(server));
    const QStringList names = dir.entryList({s_prefix + QLatin1Char('*')}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : names) {
        const QDateTime time = QDateTime::fromString(name.mid(s_prefix.size()), s_timeFormat);
        if (!time.isValid()) {
            continue;
        }
        entries.append({dir.filePath(name), time, QFileInfo(dir.filePath(name)).size()});
    }
    return entries;
}
}
