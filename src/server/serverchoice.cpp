// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/serverchoice.h"

#include <KConfigGroup>
#include <KLocalizedString>
#include <KSharedConfig>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QStandardPaths>

namespace
{
// Both recent() and remember() open this file, and each checks its size with readable() first.
const QString s_recentFile = QStringLiteral("zarvo_kcm_cupsrc");

KConfigGroup recentGroup()
{
    return KConfigGroup(KSharedConfig::openConfig(s_recentFile), "Recent Servers");
}

// Reading a configuration file takes time in proportion to its size (40 MB took most of a
// minute): a recent-servers file far larger than ten servers need is left alone.
bool readable(QString *problem)
{
    // Every copy found in the generic configuration locations is checked, and one over the limit
    // stops both reading and writing.
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, s_recentFile);
    for (const QString &file : files) {
        if (QFileInfo(file).size() > ServerChoice::s_recentFileLimit) {
            // problem may be null, as when recent() is called without one.
            if (problem) {
                *problem = i18n("The list of recent servers in %1 is larger than %2 and was neither read nor written. Remove the file to start a new list.",
                                file,
                                QLocale().formattedDataSize(ServerChoice::s_recentFileLimit));
            }
            return false;
        }
    }
    return true;
}

// An empty text fails toInt(), so "host:" is refused, as are ports 0 and 65536; this always writes
// into problem, so callers must pass one.
bool readPort(const QString &text, int *port, QString *problem)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        *problem = i18n("The port after the colon must be a number from 1 to 65535.");
        return false;
    }
    *port = value;
    return true;
}
}

bool ServerChoice::parse(const QString &typed, ServerTransfer::Target *target, QString *problem)
{
    // Trimmed first, so "  host:8631  " reads as host "host" on port 8631.
    const QString text = typed.trimmed();
    QString host = text;
    int port = s_defaultPort;
    if (text.isEmpty()) {
        *problem = i18n("Enter the name or address of a server.");
        return false;
    }
    // A socket path is kept whole, so any colon in it is not read as a port, and the port stays at
    // 631.
    if (text.startsWith(QLatin1Char('/'))) {
        // The scheduler's local socket; the port does not matter there.
    } else if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        // -1 (no closing bracket) and 1 ("[]") both fail. For "[::1]:631", close is 4, host is
        // "::1" and rest is ":631".
        if (close < 2) {
            *problem = i18n("An IPv6 address in brackets needs its closing bracket, as in [::1]:631.");
            return false;
        }
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        // readPort() writes its own message; the inner test replaces it only when something other
        // than a colon follows the bracket, as in "[::1]x".
        if (!rest.isEmpty() && (!rest.startsWith(QLatin1Char(':')) || !readPort(rest.mid(1), &port, problem))) {
            if (!rest.startsWith(QLatin1Char(':'))) {
                *problem = i18n("Only a colon and a port may follow the closing bracket, as in [::1]:631.");
            }
            return false;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const int colon = text.indexOf(QLatin1Char(':'));
        host = text.left(colon);
        if (!readPort(text.mid(colon + 1), &port, problem)) {
            return false;
        }
    }
    // More than one colon without brackets: an IPv6 address on the default port.
    if (host.isEmpty() || std::any_of(host.cbegin(), host.cend(), [](QChar c) {
            return c.isSpace();
        })) {
        *problem = i18n("A server name or address has no spaces.");
        return false;
    }
    target->host = host.toLocal8Bit();
    target->port = port;
    return true;
}

QString ServerChoice::text(const ServerTransfer::Target &target)
{
    return ServerTransfer::targetName(target);
}

bool ServerChoice::isThisComputer(const ServerTransfer::Target &target)
{
    const QString host = QString::fromLocal8Bit(target.host);
    return host.startsWith(QLatin1Char('/')) || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QList<ServerTransfer::Target> ServerChoice::recent(QString *problem)
{
    if (!readable(problem)) {
        return {};
    }
    const KConfigGroup group = recentGroup();
    // The three lists are parallel by position; value(i) gives 0 or an empty user when a list is
    // shorter than Servers.
    const QStringList servers = group.readEntry("Servers", QStringList());
    const QList<int> encryption = group.readEntry("Encryption", QList<int>());
    const QStringList users = group.readEntry("Users", QStringList());
    QList<ServerTransfer::Target> targets;
    // The count is of entries that parse, so one that no longer parses is skipped and a later one
    // takes its place.
    for (int i = 0; i < servers.size() && targets.size() < s_recentLimit; ++i) {
        ServerTransfer::Target target;
        // This local problem shadows the parameter: an entry that does not parse is dropped
        // without a message.
        QString problem;
        if (!parse(servers.at(i), &target, &problem)) {
            continue;
        }
        target.encryption = encryption.value(i);
        target.user = users.value(i).toLocal8Bit();
        targets << target;
    }
    return targets;
}

bool ServerChoice::remember(const ServerTransfer::Target &target, QString *problem)
{
    if (!readable(problem)) {
        return false;
    }
    // Called without problem, since readable() has just been checked.
    QList<ServerTransfer::Target> targets = recent();
    // An entry for the same host and port under another encryption or user is dropped as well.
    targets.removeAll(target);
    // One entry per server: the newest way of reaching it replaces an older one.
    targets.erase(std::remove_if(targets.begin(),
                                 targets.end(),
                                 [&target](const ServerTransfer::Target &old) {
                                     return old.host == target.host && old.port == target.port;
                                 }),
                  targets.end());
    // After the prepend the list may hold s_recentLimit + 1 entries, and mid() below drops the
    // oldest: ten remembered plus a new one leaves ten.
    targets.prepend(target);
    QStringList servers;
    QList<int> encryption;
    QStringList users;
    for (const ServerTransfer::Target &entry : targets.mid(0, s_recentLimit)) {
        // Each server is stored as text(), so recent() reads it back through parse().
        servers << text(entry);
        encryption << entry.encryption;
        users << QString::fromLocal8Bit(entry.user);
    }
    KConfigGroup group = recentGroup();
    group.writeEntry("Servers", servers);
    group.writeEntry("Encryption", encryption);
    group.writeEntry("Users", users);
    // The message names the writable location's file, the one sync() writes to.
    if (!group.sync()) {
        if (problem) {
            const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(s_recentFile);
            *problem = i18n("The list of recent servers could not be written to %1: check that the file and its folder may be written.", file);
        }
        return false;
    }
    return true;
}
