// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The page as an ordinary administrator runs it: a user of the scheduler's administrative
// group, not root, reaching a scheduler with the stock file through its domain socket.
// Started by unprivileged-test.sh as that user; ZARVO_TEST_USER and ZARVO_TEST_PASSWORD name it.

#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "passwordanswerer.h"
#include "server/backups.h"
#include "server/serversession.h"
#include "server/servertransfer.h"
#include "server/uploadcheck.h"
#include "testhelpers.h"

#include <KMessageWidget>

#include <QDir>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
int mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
}

// The cases run in order: the store follows the cancelled one.
class UnprivilegedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void initTestCase();
    void loadsWithoutPassword();
    void cancelledStoreSaysWhy();
    void storesWithOnePrompt();
    void schedulerCheckRuns();

private:
    const QString m_user = qEnvironmentVariable("ZARVO_TEST_USER");
    const QString m_password = qEnvironmentVariable("ZARVO_TEST_PASSWORD");
};

void UnprivilegedTest::initTestCase()
{
    QVERIFY2(::getuid() != 0, "runs as an ordinary user (see unprivileged-test.sh)");
    QVERIFY(!m_user.isEmpty() && !m_password.isEmpty());
    QVERIFY2(ServerTransfer::currentServerName().startsWith(QLatin1Char('/')), "the scheduler is reached through its domain socket");
}

void UnprivilegedTest::loadsWithoutPassword()
{
    CupsConfigurationModule page;
    Answerer answerer({});
    page.access();
    QCOMPARE(answerer.offered, QStringList());
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(page.session()->isLoaded());
}

void UnprivilegedTest::cancelledStoreSaysWhy()
{
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(432);
    Answerer answerer({::cancel()});
    page.change();
    QCOMPARE(answerer.offered, QStringList{m_user});
    // The user may read the file, so the message is about the password, not the group.
    QCOMPARE(messages(page, KMessageWidget::Error),
             QStringList{QStringLiteral("CUPS error: The server %1 wants the password of a user of its administrative group to store its configuration, and "
                                        "none was given.")
                             .arg(ServerTransfer::currentServerName())});
}

void UnprivilegedTest::storesWithOnePrompt()
{
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(433);
    Answerer answerer({login(m_user, m_password)});
    page.change();
    QCOMPARE(answerer.offered.size(), 1);
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY2(page.findChild<QLabel *>(QStringLiteral("lbState"))->text().contains(QStringLiteral("Stored; the server")),
             qPrintable(page.findChild<QLabel *>(QStringLiteral("lbState"))->text()));
    QVERIFY(page.session()->serverBytes().contains("\nMaxJobs 433\n"));

    // The backup is this user's, for this user alone (the cancelled store took one too).
    const QList<Backups::Entry> backups = Backups::list(ServerTransfer::currentServerName());
    QCOMPARE(backups.size(), 2);
    QVERIFY2(backups.first().path.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QLatin1Char('/')), qPrintable(backups.first().path));
    QCOMPARE(mode(backups.first().path), 0600);
    QCOMPARE(mode(QFileInfo(backups.first().path).path()), 0700);
    QCOMPARE(QFileInfo(backups.first().path).ownerId(), ::getuid());
}

void UnprivilegedTest::schedulerCheckRuns()
{
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    const QByteArray file = page.session()->serverBytes();
    const UploadCheck::Verdict verdict = UploadCheck::checkWithScheduler(file, file + "MaxCopies 12\n");
    QCOMPARE(verdict.result, UploadCheck::Verdict::Passed);
    QVERIFY2(verdict.complaints.isEmpty(), qPrintable(verdict.complaints.isEmpty() ? QString() : verdict.complaints.first().text));
}

QTEST_MAIN(UnprivilegedTest)

#include "unprivilegedtest.moc"
