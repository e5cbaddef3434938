// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/backups.h"

#include "config/accessrules.h"
#include "config/confignode.h"
#include "config/listenaddress.h"

#include <KLocalizedString>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString s_prefix = QStringLiteral("cupsd.conf.");
// Names before the sequence numbers: local time, ordered by it.
const QString s_oldTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
// Now: UTC time for the reader, then a sequence number that orders them whatever the clock
// did meanwhile ("cupsd.conf.20261213T101500.123Z-000042").
const QString s_timeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
const QRegularExpression s_newName(QStringLiteral("^cupsd\\.conf\\.(\\d{8}T\\d{6}\\.\\d{3}Z)-(\\d{6,})$"));

// A backup's note sits beside it under the same name; the list never takes it for a backup.
QString notePath(const QString &backup)
{
    return backup + QStringLiteral(".note");
}

Backups::Note readNote(const QString &backup)
{
    Backups::Note note;
    QFile file(notePath(backup));
    // Small by nature: anything larger is not this program's note.
    if (QFileInfo(file).isSymLink() || !file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) {
        return note;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (object.isEmpty()) {
        return note;
    }
    note.known = true;
    const QJsonArray parts = object.value(QStringLiteral("changed")).toArray();
    for (const QJsonValue &part : parts) {
        note.changedParts << part.toString();
    }
    note.queues = QueueChanges::fromJson(object.value(QStringLiteral("queues")).toArray());
    note.server = object.value(QStringLiteral("server")).toString();
    const QJsonArray addresses = object.value(QStringLiteral("addresses")).toArray();
    for (const QJsonValue &address : addresses) {
        note.addresses << address.toString();
    }
    return note;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether a backup may go into `path` (existing folders only; a part not made yet is fine):
// no part of this program's own folders is a link (chmod and open would follow it), and run
// as root, no part at all belongs to another user, as with `sudo` and the caller's HOME: root
// would otherwise write through folders that user controls.
bool safeFolder(const QString &path, const QString &ownBase, QString *error)
{
    const bool root = ::geteuid() == 0;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        struct stat info;
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0) {
            return true;
        }
        const bool own = current == ownBase || current.startsWith(ownBase + QLatin1Char('/'));
        if (S_ISLNK(info.st_mode) && (own || (root && info.st_uid != 0))) {
            *error = i18n("The backups are not written to %1: %2 is a link, and backups are not written through links.", path, current);
            return false;
        }
        // A link owned by root leads to a folder that is checked as the path goes on.
        if (root && S_ISLNK(info.st_mode) && ::stat(QFile::encodeName(current).constData(), &info) != 0) {
            return true;
        }
        if (root && info.st_uid != 0) {
            *error = i18n("The backups are not written to %1: this page runs as root, and %2 belongs to another user.", path, current);
            return false;
        }
    }
    return true;
}

// Creates the folder and the ones it is in with owner-only access; the folders that exist
// already are left as they are, except this program's own, which are made owner-only.
bool makeFolder(const QString &path, const QString &ownBase, QString *error)
{
    if (!safeFolder(path, ownBase, error)) {
        return false;
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            *error = i18n("The folder %1 could not be created: %2.", current, systemError(errno));
            return false;
        }
        if (current == ownBase || current.startsWith(ownBase + QLatin1Char('/'))) {
            // Opened as a folder and never through a link: what is made private is this folder.
            const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                *error = i18n("The folder %1 could not be opened: %2.", current, systemError(errno));
                return false;
            }
            const bool made = ::fchmod(fd, 0700) == 0;
            const int reason = errno;
            ::close(fd);
            if (!made) {
                *error = i18n("The folder %1 could not be made private: %2.", current, systemError(reason));
                return false;
            }
        }
    }
    // A part made meanwhile by someone else is caught here.
    return safeFolder(path, ownBase, error);
}

// Writes every byte or says why not; the data is on disk when it returns true.
bool writeAll(int fd, const QByteArray &bytes, int *error)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error = errno;
            return false;
        }
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// Writes `bytes` to `path` under a name the list does not show, then renames it: the file
// is whole or absent.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString partial = QFileInfo(path).dir().filePath(QStringLiteral(".partial-") + QFileInfo(path).fileName());
    const QByteArray nativePartial = QFile::encodeName(partial);
    // A new file of its own: a name left by an earlier run (or planted as a link) is
    // removed, not followed.
    ::unlink(nativePartial.constData());
    const int fd = ::open(nativePartial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = i18n("%1 could not be written: %2.", partial, systemError(errno));
        return false;
    }
    int writeError = 0;
    const bool written = writeAll(fd, bytes, &writeError);
    if (::close(fd) != 0 && written) {
        writeError = errno;
    }
    // writeAll() wrote every byte and synced them, and no one else writes this new file: what
    // it says is whole is whole.
    const bool whole = written && writeError == 0;
    if (!whole || ::rename(nativePartial.constData(), QFile::encodeName(path).constData()) != 0) {
        const int reason = writeError ? writeError : errno;
        ::unlink(nativePartial.constData());
        *error = reason ? i18n("%1 could not be written: %2.", path, systemError(reason)) : i18n("%1 could not be written completely.", path);
        return false;
    }

    return true;
}

QByteArray noteBytes(const Backups::Note &note)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("changed"), QJsonArray::fromStringList(note.changedParts)},
                                     {QStringLiteral("queues"), QueueChanges::toJson(note.queues)},
                                     {QStringLiteral("server"), note.server},
                                     {QStringLiteral("addresses"), QJsonArray::fromStringList(note.addresses)}})
        .toJson(QJsonDocument::Compact);
}

// A readable and safe folder name: "[::1]:631" becomes "ipv6-1_631", a socket path
// "socket-run-cups-cups.sock"; anything else unusual becomes "_".
QString readableName(const QString &server)
{
    QString name = server;
    if (name.startsWith(QLatin1Char('/'))) {
        name = QStringLiteral("socket") + name.replace(QLatin1Char('/'), QLatin1Char('-'));
    } else if (name.startsWith(QLatin1Char('['))) {
        const int end = name.indexOf(QLatin1Char(']'));
        QString address = name.mid(1, end - 1);
        address.replace(QRegularExpression(QStringLiteral("::+")), QStringLiteral("-")).replace(QLatin1Char(':'), QLatin1Char('-'));
        address.remove(QRegularExpression(QStringLiteral("^-|-$")));
        name = QStringLiteral("ipv6-") + address + name.mid(end + 1);
    }
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    static const QRegularExpression unusual(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unusual, QStringLiteral("_"));
    if (name.startsWith(QLatin1Char('.'))) {
        name.replace(0, 1, QLatin1Char('_'));
    }
    return name;
}

// Where earlier versions kept a server's backups, by the readable name alone. They are still
// listed, but never pruned: another server's name may have led there too.
QString legacyFolder(const QString &server)
{
    return QDir(Backups::baseFolder()).filePath(QStringLiteral("backups/") + readableName(server));
}

// Sequence numbers beyond any a store could reach are someone else's names: ignored, so that
// the next number cannot overflow.
constexpr qint64 s_largestSequence = 999999999999LL;

// The order of backups: new names by their sequence, after every old name by its time.
struct Key {
    bool isNew;
    qint64 sequence;
    QDateTime time;
    bool operator<(const Key &other) const
    {
        if (isNew != other.isNew) {
            return !isNew;
        }
        return isNew ? sequence < other.sequence : time < other.time;
    }
};

struct Found {
    Backups::Entry entry;
    Key key;
    bool legacy;
};

QList<Found> findIn(const QStringList &folders, const QString &own)
{
    QList<Found> found;
    for (const QString &folder : folders) {
        const bool legacy = folder != own;
        // A folder that is a link is not followed, nor one that root should not trust.
        QString unsafe;
        if ((legacy && QFileInfo(folder).isSymLink()) || !safeFolder(folder, Backups::baseFolder(), &unsafe)) {
            continue;
        }
        const QDir dir(folder);
        const QStringList names = dir.entryList({s_prefix + QLatin1Char('*')}, QDir::Files | QDir::NoSymLinks);
        for (const QString &name : names) {
            const QRegularExpressionMatch match = s_newName.match(name);
            Key key{false, 0, QDateTime()};
            if (match.hasMatch()) {
                bool ok = false;
                const qint64 sequence = match.captured(2).toLongLong(&ok);
                if (!ok || sequence > s_largestSequence) {
                    continue;
                }
                QDateTime time = QDateTime::fromString(match.captured(1), s_timeFormat);
                time.setTimeSpec(Qt::UTC);
                key = Key{true, sequence, time};
            } else {
                key.time = QDateTime::fromString(name.mid(s_prefix.size()), s_oldTimeFormat);
            }
            if (!key.time.isValid()) {
                continue;
            }
            const QString path = dir.filePath(name);
            found.append({{path, key.time.toLocalTime(), QFileInfo(path).size(), readNote(path)}, key, legacy});
        }
    }
    // Newest first.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return b.key < a.key;
    });
    return found;
}

QList<Found> findAll(const QString &server)
{
    return findIn({Backups::folder(server), legacyFolder(server)}, Backups::folder(server));
}

// Every server's folder of backups (not followed where it is a link).
QStringList allFolders()
{
    const QDir base(QDir(Backups::baseFolder()).filePath(QStringLiteral("backups")));
    QStringList folders;
    const QStringList names = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        folders << base.filePath(name);
    }
    return folders;
}

QList<Backups::Entry> entriesOf(const QList<Found> &found)
{
    QList<Backups::Entry> entries;
    for (const Found &one : found) {
        entries.append(one.entry);
    }
    return entries;
}
}

namespace Backups
{
QString folder(const QString &server)
{
    // The readable name alone is not one per server ("[2001:db8::1:5]:631" and
    // "[2001:db8:1::5]:631" read alike): a short hash of the exact name follows it.
    const QByteArray hash = QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return QDir(baseFolder()).filePath(QStringLiteral("backups/") + readableName(server) + QLatin1Char('-') + QString::fromLatin1(hash));
}

QString baseFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("zarvo-cups-settings"));
}

QString save(const QString &server, const QByteArray &bytes, QString *error, const Note &note)
{
    const QString dir = folder(server);
    if (!makeFolder(dir, baseFolder(), error)) {
        return QString();
    }
    const QList<Found> before = findAll(server);
    qint64 sequence = 1;
    for (const Found &found : before) {
        if (found.key.isNew) {
            sequence = std::max(sequence, found.key.sequence + 1);
        }
    }
    QString path;
    do {
        path = QDir(dir).filePath(s_prefix + QDateTime::currentDateTimeUtc().toString(s_timeFormat)
                                  + QStringLiteral("-%1").arg(sequence++, 6, 10, QLatin1Char('0')));
    } while (QFileInfo::exists(path));

    // The note first: a backup that is listed has its note.
    if (!writeWhole(notePath(path), noteBytes(note), error)) {
        return QString();
    }
    if (!writeWhole(path, bytes, error)) {
        QFile::remove(notePath(path));
        return QString();
    }

    // Only the oldest of the others go, and only now that the new one is whole.
    for (int i = keptPerServer - 1; i < before.size(); ++i) {
        if (!before.at(i).legacy) {
            QFile::remove(before.at(i).entry.path);
            QFile::remove(notePath(before.at(i).entry.path));
        }
    }
    return path;
}

void remove(const QString &path)
{
    QFile::remove(path);
    QFile::remove(notePath(path));
}

bool setNote(const QString &path, const Note &note, QString *error)
{
    return writeWhole(notePath(path), noteBytes(note), error);
}

QList<Entry> list(const QString &server)
{
    return entriesOf(findAll(server));
}

QList<Entry> listAll()
{
    // Every folder counts as a server's own here: none is pruned by listing.
    QList<Found> found;
    const QStringList folders = allFolders();
    for (const QString &folder : folders) {
        found << findIn({folder}, folder);
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return b.key < a.key;
    });
    return entriesOf(found);
}

QList<Entry> listFor(const QString &server, const QStringList &identities)
{
    QList<Found> found = findAll(server);
    QSet<QString> paths;
    for (const Found &one : qAsConst(found)) {
        paths.insert(one.entry.path);
    }
    const QSet<QString> wanted(identities.cbegin(), identities.cend());
    const QStringList folders = allFolders();
    for (const QString &folder : folders) {
        const QList<Found> others = findIn({folder}, folder);
        for (const Found &other : others) {
            const QSet<QString> named(other.entry.note.addresses.cbegin(), other.entry.note.addresses.cend());
            if (!paths.contains(other.entry.path) && named.intersects(wanted)) {
                paths.insert(other.entry.path);
                found << other;
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return b.key < a.key;
    });
    return entriesOf(found);
}

QStringList identities(const QByteArray &file, const QString &server)
{
    QStringList found{server.toLower()};
    const auto add = [&found](const QString &identity) {
        if (!found.contains(identity.toLower())) {
            found << identity.toLower();
        }
    };
    QStringList ports;
    QStringList names;
    const QList<ConfigNode> lines = ConfigNode::fromFileData(file).childNodes();
    for (const ConfigNode &node : lines) {
        if (node.isBlock()) {
            continue;
        }
        const ConfigNode line = AccessRules::asScheduled(node);
        const QString value = line.value().trimmed();
        if (line.name().compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0
            || line.name().compare(QLatin1String("ServerAlias"), Qt::CaseInsensitive) == 0) {
            names << value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            continue;
        }
        QString host;
        int port = 0;
        if (line.name().compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0) {
            host = QStringLiteral("*");
            port = value.toInt();
        } else if (line.name().compare(QLatin1String("Listen"), Qt::CaseInsensitive) == 0
                   || line.name().compare(QLatin1String("SSLListen"), Qt::CaseInsensitive) == 0) {
            if (value.startsWith(QLatin1Char('/'))) {
                add(value);
                continue;
            }
            splitListenEntry(value, &host, &port);
        }
        if (port <= 0) {
            continue;
        }
        const QString number = QString::number(port);
        ports << number;
        add(host + QLatin1Char(':') + number);
        // Reached from this computer by its loopback name as well.
        static const QStringList loopback{QStringLiteral("*"),
                                          QStringLiteral("0.0.0.0"),
                                          QStringLiteral("[::]"),
                                          QStringLiteral("127.0.0.1"),
                                          QStringLiteral("[::1]"),
                                          QStringLiteral("localhost")};
        if (loopback.contains(host.toLower())) {
            add(QStringLiteral("localhost:") + number);
            add(QStringLiteral("127.0.0.1:") + number);
            add(QStringLiteral("[::1]:") + number);
        }
    }
    for (const QString &name : qAsConst(names)) {
        if (name == QLatin1String("*")) {
            continue;
        }
        for (const QString &port : qAsConst(ports)) {
            add(name + QLatin1Char(':') + port);
        }
    }
    return found;
}
}
