// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A backup is whole or the store does not happen; the one just taken is never pruned; the
// backups are for their owner only. The full-disk case needs root (a small tmpfs) and runs
// in a mount namespace of its own.

#include "server/backups.h"
#include "loadedpage.h"
#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "server/serversession.h"
#include "testhelpers.h"
#include "testscheduler.h"

#include <KMessageWidget>

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The note of a store that set the queue office to follow "authenticated".
Backups::Note officeNote()
{
    Backups::Note note;
    note.queues << QueueChange{QStringLiteral("office"),
                               false,
                               QStringLiteral("default"),
                               QStringLiteral("authenticated"),
                               QStringLiteral("stop-printer"),
                               QStringLiteral("stop-printer")};
    return note;
}

int mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Every backup's name and content.
QMap<QString, QByteArray> contents(const QString &server)
{
    QMap<QString, QByteArray> all;
    const QList<Backups::Entry> entries = Backups::list(server);
    for (const Backups::Entry &entry : entries) {
        QFile file(entry.path);
        all.insert(entry.path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return all;
}
}

class BackupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void init();
    void privateModes();
    void futureNamesKeepTheNewOne_data();
    void futureNamesKeepTheNewOne();
    void readableFolderNames_data();
    void readableFolderNames();
    void folderThatCannotBeMade();
    void oneFolderPerServer();
    void noWritingThroughLinks();
    void rootKeepsOutOfOtherUsersFolders();
    void fullDiskRefusesTheStore();
    void noBackupWithoutItsNote();
    void notesGoWithTheirBackups();

private:
    std::unique_ptr<QTemporaryDir> m_dataHome;
};

void BackupsTest::init()
{
    // Each case starts with an empty data folder.
    m_dataHome.reset(new QTemporaryDir);
    QVERIFY(m_dataHome->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome->path()));
    TestScheduler::use(QStringLiteral("open"));
}

void BackupsTest::privateModes()
{
    QString error;
    const QString path = Backups::save(QStringLiteral("modes.example:631"), "Listen *:631\n", &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QCOMPARE(mode(path), 0600);
    QCOMPARE(mode(Backups::folder(QStringLiteral("modes.example:631"))), 0700);
    QCOMPARE(mode(Backups::baseFolder()), 0700);
    QCOMPARE(mode(QFileInfo(Backups::folder(QStringLiteral("modes.example:631"))).path()), 0700);
}

void BackupsTest::futureNamesKeepTheNewOne_data()
{
    QTest::addColumn<QStringList>("names");
    QStringList old;
    QStringList sequenced;
    for (int i = 0; i < Backups::keptPerServer; ++i) {
        // Written under a clock far ahead (or in another zone) of the one now.
        old << QStringLiteral("cupsd.conf.20991231-2359%1-000").arg(i, 2, 10, QLatin1Char('0'));
        sequenced << QStringLiteral("cupsd.conf.20991231T2359%1.000Z-%2").arg(i, 2, 10, QLatin1Char('0')).arg(i + 1, 6, 10, QLatin1Char('0'));
    }
    QTest::newRow("names of local time") << old;
    QTest::newRow("names with a sequence") << sequenced;
}

void BackupsTest::futureNamesKeepTheNewOne()
{
    QFETCH(QStringList, names);
    const QString server = QStringLiteral("clock.example:631");
    QVERIFY(QDir().mkpath(Backups::folder(server)));
    for (const QString &name : names) {
        QFile file(QDir(Backups::folder(server)).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# " + name.toLatin1() + "\n");
    }
    QCOMPARE(Backups::list(server).size(), Backups::keptPerServer);
    QString error;
    const QString path = Backups::save(server, "# the new one\n", &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const QList<Backups::Entry> kept = Backups::list(server);
    QCOMPARE(kept.size(), Backups::keptPerServer);
    QCOMPARE(kept.first().path, path);
    QVERIFY(QFile::exists(path));
    // Only the oldest of the others went; the newest old one is still listed and readable.
    QVERIFY(!QFile::exists(QDir(Backups::folder(server)).filePath(names.first())));
    QCOMPARE(kept.at(1).path, QDir(Backups::folder(server)).filePath(names.last()));
}

void BackupsTest::readableFolderNames_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    QTest::newRow("host") << QStringLiteral("print.example.org:631") << QStringLiteral("print.example.org_631");
    QTest::newRow("IPv6") << QStringLiteral("[::1]:631") << QStringLiteral("ipv6-1_631");
    QTest::newRow("IPv6 long") << QStringLiteral("[fe80::1:2]:8631") << QStringLiteral("ipv6-fe80-1-2_8631");
    QTest::newRow("socket") << QStringLiteral("/run/cups/cups.sock") << QStringLiteral("socket-run-cups-cups.sock");
    QTest::newRow("odd") << QStringLiteral("../x y:1") << QStringLiteral("_._x_y_1");
}

void BackupsTest::readableFolderNames()
{
    QFETCH(QString, server);
    QFETCH(QString, folder);
    // The readable name, then a short hash of the exact server name.
    const QString name = QFileInfo(Backups::folder(server)).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(folder) + QStringLiteral("-[0-9a-f]{8}$")).match(name).hasMatch(),
             qPrintable(name));
}

void BackupsTest::oneFolderPerServer()
{
    // Names that read alike still get folders of their own.
    for (const auto &pair : {qMakePair(QStringLiteral("[2001:db8::1:5]:631"), QStringLiteral("[2001:db8:1::5]:631")),
                             qMakePair(QStringLiteral("/run/cups/cups.sock"), QStringLiteral("/run/cups-cups.sock")),
                             qMakePair(QStringLiteral("a%b:631"), QStringLiteral("a_b:631"))}) {
        QVERIFY2(Backups::folder(pair.first) != Backups::folder(pair.second), qPrintable(pair.first));
    }
    QString error;
    const QString first = Backups::save(QStringLiteral("[2001:db8::1:5]:631"), "# first\n", &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    QVERIFY(Backups::list(QStringLiteral("[2001:db8:1::5]:631")).isEmpty());

    // A folder of the earlier naming is still listed; a sequence no store could reach is not
    // taken up (its next number would overflow).
    const QString server = QStringLiteral("legacy.example:631");
    const QString legacy = QDir(Backups::baseFolder()).filePath(QStringLiteral("backups/legacy.example_631"));
    QVERIFY(QDir().mkpath(legacy));
    QFile old(QDir(legacy).filePath(QStringLiteral("cupsd.conf.20260101T000000.000Z-000001")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("# old\n");
    old.close();
    QFile huge(QDir(legacy).filePath(QStringLiteral("cupsd.conf.20260101T000000.000Z-9223372036854775807")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.close();
    QCOMPARE(Backups::list(server).size(), 1);
    const QString next = Backups::save(server, "# next\n", &error);
    QVERIFY2(next.endsWith(QStringLiteral("-000002")), qPrintable(next));
    QCOMPARE(Backups::list(server).size(), 2);
}

void BackupsTest::folderThatCannotBeMade()
{
    // A file where the backup folder should be: the message names the real reason.
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), TestScheduler::openServerText("MaxJobs 700\n")));
    QVERIFY(QDir().mkpath(Backups::baseFolder()));
    QFile blocker(QDir(Backups::baseFolder()).filePath(QStringLiteral("backups")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(701);
    page.change();
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QString::fromLocal8Bit(strerror(ENOTDIR))), qPrintable(errors.first()));
    QVERIFY2(!errors.first().contains(QStringLiteral("Free some space")), qPrintable(errors.first()));
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\nMaxJobs 700\n"));
    QFile::remove(blocker.fileName());
}

void BackupsTest::noWritingThroughLinks()
{
    // The program's own folder planted as a link to another folder: nothing is written there
    // and its mode stays.
    const QString elsewhere = m_dataHome->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::setPermissions(elsewhere,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(QFile::link(elsewhere, Backups::baseFolder()));
    QString error;
    QVERIFY(Backups::save(QStringLiteral("links.example:631"), "Listen *:631\n", &error).isEmpty());
    QVERIFY2(error.contains(QStringLiteral("is a link")), qPrintable(error));
    QCOMPARE(mode(elsewhere), 0705);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void BackupsTest::rootKeepsOutOfOtherUsersFolders()
{
    if (::geteuid() != 0) {
        QFAIL("the tests run as root");
    }
    // As with sudo and the caller's HOME: the data folder is in a home that belongs to nobody.
    const QString home = m_dataHome->filePath(QStringLiteral("home"));
    const QString data = home + QStringLiteral("/.local/share");
    QVERIFY(QDir().mkpath(data));
    for (const QString &path : QStringList{home, home + QStringLiteral("/.local"), data}) {
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    QString error;
    QVERIFY(Backups::save(QStringLiteral("sudo.example:631"), "Listen *:631\n", &error).isEmpty());
    QVERIFY2(error.contains(QStringLiteral("belongs to another user")) && error.contains(Backups::folder(QStringLiteral("sudo.example:631"))),
             qPrintable(error));
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // The same under root's own folders goes through.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome->filePath(QStringLiteral("root-data"))));
    QVERIFY2(!Backups::save(QStringLiteral("sudo.example:631"), "Listen *:631\n", &error).isEmpty(), qPrintable(error));
}

void BackupsTest::fullDiskRefusesTheStore()
{
    if (::geteuid() != 0) {
        QFAIL("the tests run as root (they mount a small tmpfs)");
    }
    const QString full = m_dataHome->filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(full));
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=512k") != 0) {
        QFAIL("no tmpfs could be mounted here (the test runs in a mount namespace of its own: unshare -m)");
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(full));
    const QString server = QString::fromLatin1(TestScheduler::address(QStringLiteral("open")));
    QString error;
    for (int i = 0; i < Backups::keptPerServer; ++i) {
        QVERIFY2(!Backups::save(server, "# backup " + QByteArray::number(i) + "\n", &error).isEmpty(), qPrintable(error));
    }
    const QMap<QString, QByteArray> before = contents(server);
    QCOMPARE(before.size(), Backups::keptPerServer);
    // What is left of the disk is taken.
    {
        QFile filler(QDir(full).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
    }

    LoadedPage page(TestScheduler::openServerText("MaxJobs 700\n" + QByteArray(8000, '#') + "\n"));
    QVERIFY(page.isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(701);
    page.change();
    // The older backups are all there as they were, and nothing is left of the new one.
    const QMap<QString, QByteArray> after = contents(server);
    const QStringList leftOver = QDir(Backups::folder(server)).entryList(QDir::Files | QDir::Hidden);
    ::umount(QFile::encodeName(full).constData());
    QCOMPARE(after, before);
    // Each backup with its note beside it.
    QCOMPARE(leftOver.size(), 2 * Backups::keptPerServer);
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Nothing was stored: the current configuration of %1 could not be backed up first.").arg(server)),
             qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(errors.first()));
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\nMaxJobs 700\n"));
    QVERIFY(!page.findChild<QLabel *>(QStringLiteral("lbState"))->text().contains(QStringLiteral("Stored")));
}

void BackupsTest::noBackupWithoutItsNote()
{
    if (::geteuid() != 0) {
        QFAIL("the tests run as root (they mount a small tmpfs)");
    }
    const QString small = m_dataHome->filePath(QStringLiteral("few-files"));
    QVERIFY(QDir().mkpath(small));
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=512k,nr_inodes=64") != 0) {
        QFAIL("no tmpfs could be mounted here (the test runs in a mount namespace of its own: unshare -m)");
    }
    const auto unmount = qScopeGuard([&small] {
        ::umount(QFile::encodeName(small).constData());
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(small));
    const QString server = QStringLiteral("few-files.example:631");
    Backups::Note note = officeNote();
    QString error;
    // The folders are made; then every file the disk can still hold but one is taken.
    const QString first = Backups::save(server, "MaxJobs 1\n", &error, note);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    Backups::remove(first);
    QStringList fillers;
    for (int i = 0;; ++i) {
        QFile filler(QDir(small).filePath(QStringLiteral("filler-%1").arg(i)));
        if (!filler.open(QIODevice::WriteOnly)) {
            break;
        }
        fillers << filler.fileName();
    }
    QVERIFY(fillers.size() > 1);
    QVERIFY(QFile::remove(fillers.takeLast()));
    // Room for one of the two files only: either no backup, or one with its note.
    const QString path = Backups::save(server, "MaxJobs 2\n", &error, note);
    if (!path.isEmpty()) {
        const Backups::Entry entry = Backups::list(server).value(0);
        QCOMPARE(entry.path, path);
        QVERIFY2(entry.note.known && entry.note.queues == note.queues, "a backup without its note");
    } else {
        QVERIFY(Backups::list(server).isEmpty());
    }
}

void BackupsTest::notesGoWithTheirBackups()
{
    const QString server = QStringLiteral("notes.example:631");
    Backups::Note note = officeNote();
    note.changedParts = QStringList{QStringLiteral("MaxJobs"), QStringLiteral("Policy authenticated")};
    QString error;
    const QString first = Backups::save(server, "MaxJobs 10\n", &error, note);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    QCOMPARE(mode(first + QStringLiteral(".note")), 0600);
    const Backups::Entry entry = Backups::list(server).value(0);
    QCOMPARE(entry.path, first);
    QVERIFY(entry.note.known);
    QCOMPARE(entry.note.changedParts, note.changedParts);
    QCOMPARE(entry.note.queues, note.queues);
    // A backup of an earlier version has no note, and says nothing.
    QFile old(QDir(Backups::folder(server)).filePath(QStringLiteral("cupsd.conf.20200101-120000-000")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("MaxJobs 5\n") > 0);
    old.close();
    QVERIFY(!Backups::list(server).last().note.known);
    QVERIFY(QFile::remove(old.fileName()));

    // The oldest go with their notes.
    for (int i = 0; i < Backups::keptPerServer; ++i) {
        QVERIFY2(!Backups::save(server, "MaxJobs " + QByteArray::number(i) + "\n", &error, note).isEmpty(), qPrintable(error));
    }
    QVERIFY(!QFile::exists(first) && !QFile::exists(first + QStringLiteral(".note")));
    QCOMPARE(QDir(Backups::folder(server)).entryList(QDir::Files | QDir::Hidden).size(), 2 * Backups::keptPerServer);
    QCOMPARE(Backups::list(server).size(), Backups::keptPerServer);
}

QTEST_MAIN(BackupsTest)

#include "backupstest.moc"
