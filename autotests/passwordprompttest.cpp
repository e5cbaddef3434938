// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/confignode.h"
#include "dialogs/queuepolicydialog.h"
#include "modaldriver.h"
#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "passwordanswerer.h"
#include "server/serversession.h"
#include "testhelpers.h"
#include "testscheduler.h"
#include "widgets/addeditdeltreewidget.h"

#include <KMessageWidget>
#include <KPasswordDialog>
#include <QLabel>

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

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
    void queueChangeAsks();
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
    VERIFY_NO_WINDOW_LEFT();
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

namespace
{
// An IPP request to the scheduler that asks for a password (none is given here); what the
// scheduler answered.
ipp_status_t queueRequest(ipp_op_t operation, const char *attribute = nullptr, const char *value = nullptr, ipp_t **response = nullptr)
{
    http_t *http = httpConnect2("127.0.0.1", TestScheduler::port(QStringLiteral("auth")), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    }
    ipp_t *request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/desk");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    if (attribute) {
        ippAddString(request, IPP_TAG_PRINTER, QByteArray(attribute) == "device-uri" ? IPP_TAG_URI : IPP_TAG_NAME, attribute, nullptr, value);
    }
    // No password from a terminal either.
    cupsSetPasswordCB2(
        [](const char *, http_t *, const char *, const char *, void *) -> const char * {
            return nullptr;
        },
        nullptr);
    ipp_t *answer = cupsDoRequest(http, request, operation == IPP_OP_GET_PRINTER_ATTRIBUTES ? "/" : "/admin/");
    cupsSetPasswordCB2(nullptr, nullptr);
    const ipp_status_t status = cupsLastError();
    if (response) {
        *response = answer;
    } else {
        ippDelete(answer);
    }
    httpClose(http);
    return status;
}
}

// Setting a queue's policies asks for a password where the server's policy wants one, as the
// store of the file does.
void PasswordPromptTest::queueChangeAsks()
{
    // A printer, while the server's policy still lets anyone add one.
    QVERIFY2(queueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "device-uri", "ipp://127.0.0.1:1/ipp/print") <= IPP_STATUS_OK_EVENTS_COMPLETE, cupsLastErrorString());
    const auto removePrinter = qScopeGuard([]() {
        queueRequest(IPP_OP_CUPS_DELETE_PRINTER);
    });
    // Then anyone may read and write the configuration, but changing a printer needs the test
    // user's password: the queue's own request asks.
    const QByteArray original = TestScheduler::serverFile(QStringLiteral("auth"));
    QByteArray strict = original;
    const int from = strict.indexOf("<Location /admin/conf>\n");
    const int to = strict.indexOf("</Location>\n", from);
    QVERIFY(from >= 0 && to > from);
    strict.remove(from, to + 12 - from);
    strict.replace("<Policy default>\n",
                   "<Policy default>\n  <Limit CUPS-Add-Modify-Printer>\n    AuthType Basic\n    Require user " + QByteArray(TestScheduler::testUser())
                       + "\n    Order deny,allow\n  </Limit>\n");
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("auth"), strict));
    CupsConfigurationModule page;
    {
        Answerer answerer({login(m_user, m_password), login(m_user, m_password)});
        page.access();
        QVERIFY(page.session()->isLoaded());
        // Stored, so that the scheduler runs that file.
        page.change();
        QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    }
    const auto restore = qScopeGuard([this, &page, &original]() {
        // The scheduler reads its configuration with a password again (the store reads it back).
        Answerer answerer({login(m_user, m_password), login(m_user, m_password)});
        page.session()->store(ConfigNode::fromFileData(original), original);
        TestScheduler::setServerFile(QStringLiteral("auth"), original);
    });
    // (The store waited for the restarted scheduler.)
    QVERIFY(queueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "printer-error-policy", "retry-job") > IPP_STATUS_OK_EVENTS_COMPLETE);

    // The queues are asked for again after the store.
    auto queues = page.findChild<QTreeWidget *>(QStringLiteral("twQueuePolicies"));
    QTRY_VERIFY(queues->topLevelItemCount() == 1);
    whenShown<QueuePolicyDialog>([](QueuePolicyDialog *dialog) {
        auto error = dialog->findChild<QComboBox *>(QStringLiteral("cbQueueErrorPolicy"));
        error->setCurrentIndex(error->findData(QStringLiteral("abort-job")));
        dialog->accept();
    });
    Q_EMIT static_cast<AddEditDelTreeWidget *>(queues)->editItemRequested(queues->topLevelItem(0));
    Answerer answerer({login(m_user, m_password)});
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QCOMPARE(answerer.offered.size(), 1);
    ipp_t *response = nullptr;
    QCOMPARE(queueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, nullptr, nullptr, &response), IPP_STATUS_OK);
    QCOMPARE(QString::fromUtf8(ippGetString(ippFindAttribute(response, "printer-error-policy", IPP_TAG_ZERO), 0, nullptr)), QStringLiteral("abort-job"));
    ippDelete(response);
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
