// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "passwordanswerer.h"
#include "server/serversession.h"
#include "testscheduler.h"

#include <KMessageWidget>
#include <KPasswordDialog>
#include <QLabel>

#include <QApplication>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

// The cases run in order: the prompt remembers the last user name for the whole process.
class PasswordPromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void offersTheCurrentUserFirst();
    void offersTheUserEnteredLast();
    void cancel();
    void wrongThenRightPassword();
    void storeAsks();
    void noCallbackLeftBehind();
    void hostCallbackKept();

private:
    /** A load with the test user's password, which the page then remembers. */
    void signIn()
    {
        CupsConfigurationModule page;
        Answerer answerer({login(m_user, m_password)});
        page.access();
        QVERIFY(page.session()->isLoaded());
    }

    QByteArray m_originalUser;
    const QString m_user = QString::fromLatin1(TestScheduler::testUser());
    const QString m_password = QString::fromLatin1(TestScheduler::testPassword());
};

void PasswordPromptTest::initTestCase()
{
    m_originalUser = cupsUser();
    QVERIFY(TestScheduler::port(QStringLiteral("auth")) > 0);
    TestScheduler::use(QStringLiteral("auth"));
}

void PasswordPromptTest::cleanup()
{
    QCOMPARE(QByteArray(cupsUser()), m_originalUser);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void PasswordPromptTest::offersTheCurrentUserFirst()
{
    CupsConfigurationModule page;
    Answerer answerer({login(m_user, m_password)});
    page.access();
    QCOMPARE(answerer.offered, QStringList{QString::fromLocal8Bit(m_originalUser)});
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("CUPS Authentication")});
    QCOMPARE(answerer.cursors, QList<Qt::CursorShape>{Qt::ArrowCursor});
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(page.session()->isLoaded());
}

void PasswordPromptTest::offersTheUserEnteredLast()
{
    signIn();
    CupsConfigurationModule page;
    Answerer answerer({login(m_user, m_password)});
    page.access();
    QCOMPARE(answerer.offered, QStringList{m_user});
    QVERIFY(page.session()->isLoaded());
}

void PasswordPromptTest::cancel()
{
    CupsConfigurationModule page;
    Answerer answerer({::cancel()});
    page.access();
    QCOMPARE(answerer.offered.size(), 1);
    const QStringList shown = messages(page, KMessageWidget::Error);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("CUPS error: ")), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains(QStringLiteral("administrative group (SystemGroup")), qPrintable(shown.first()));
    QVERIFY(!page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->isEnabled());
    QVERIFY(!page.session()->isLoaded());
}

void PasswordPromptTest::wrongThenRightPassword()
{
    // Signed in once before, so that the first prompt offers that user.
    signIn();
    CupsConfigurationModule page;
    Answerer answerer({login(m_user, QStringLiteral("wrong")), login(m_user, m_password)});
    page.access();
    QCOMPARE(answerer.offered, (QStringList{m_user, m_user}));
    // The second prompt says why it is back.
    const QString refused = QStringLiteral("The server did not accept the user name or password.");
    QCOMPARE(answerer.texts.size(), 2);
    // Both prompts, the one that says why it is back too, are within the screen.
    QCOMPARE(answerer.fits, (QList<bool>{true, true}));
    // The prompt names the server with its port.
    QVERIFY2(answerer.texts.at(0).contains(QStringLiteral("Server: %1").arg(QString::fromLatin1(TestScheduler::address(QStringLiteral("auth"))))),
             qPrintable(answerer.texts.at(0)));
    QVERIFY2(!answerer.texts.at(0).contains(refused), qPrintable(answerer.texts.at(0)));
    QVERIFY2(answerer.texts.at(1).contains(refused), qPrintable(answerer.texts.at(1)));
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(page.session()->isLoaded());
}

void PasswordPromptTest::storeAsks()
{
    CupsConfigurationModule page;
    {
        Answerer answerer({login(m_user, m_password)});
        page.access();
        QVERIFY(page.session()->isLoaded());
    }
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(321);
    Answerer answerer({login(m_user, m_password)});
    page.change();
    QCOMPARE(answerer.offered.size(), 1);
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(TestScheduler::serverFile(QStringLiteral("auth")).contains("\nMaxJobs 321\n"));
}

// After the page's operations libcups asks for passwords its own way again: a request that
// needs one shows no dialog of the page.
void PasswordPromptTest::noCallbackLeftBehind()
{
    // libcups' own prompt reads the terminal; only run where there is none to wait on.
    const int tty = ::open("/dev/tty", O_RDONLY);
    if (tty >= 0) {
        ::close(tty);
        QSKIP("a terminal is attached; libcups' own prompt would wait on it");
    }
    Answerer answerer({});
    const QByteArray file = TestScheduler::fetch(QStringLiteral("auth"));
    QVERIFY(file.isEmpty());
    QCOMPARE(answerer.offered, QStringList());
}

namespace
{
int s_hostAsked = 0;
const char *hostCallback(const char *, http_t *, const char *, const char *, void *)
{
    ++s_hostAsked;
    return nullptr;
}
}

// A password callback the host installed on the window's thread is still there after the
// page's transfers, which ask with prompts of their own.
void PasswordPromptTest::hostCallbackKept()
{
    cupsSetPasswordCB2(hostCallback, nullptr);
    signIn();
    {
        // A store too.
        CupsConfigurationModule page;
        Answerer answerer({login(m_user, m_password), login(m_user, m_password)});
        page.access();
        QVERIFY(page.session()->isLoaded());
        page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->value() + 1);
        page.change();
        QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    }
    s_hostAsked = 0;
    QCOMPARE(cupsGetPassword2("host prompt", nullptr, "GET", "/"), nullptr);
    cupsSetPasswordCB(nullptr);
    QCOMPARE(s_hostAsked, 1);
}

QTEST_MAIN(PasswordPromptTest)

#include "passwordprompttest.moc"
