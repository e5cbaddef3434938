// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/locationdialog.h"
#include "dialogs/policydialog.h"
#include "dialogs/queuepolicydialog.h"
#include "loadedpage.h"
#include "modaldriver.h"
#include "page/busywait.h"
#include "page/changeswindow.h"
#include "page/cups_configuration_module.h"
#include "page/restoredialog.h"
#include "pagemessages.h"
#include "relay.h"
#include "responder.h"
#include "server/queues.h"
#include "server/serversession.h"
#include "settingswindow.h"
#include "testhelpers.h"
#include "testscheduler.h"
#include "widgets/addeditdeltreewidget.h"

#include <KMessageWidget>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cups/cups.h>

namespace
{
using TestHelpers::widget;

// Counts messages of every kind; a test that compares it with 0 demands that nothing at all was
// reported.
int messageCount(const CupsConfigurationModule &page)
{
    return page.messagesManager()->messages().size();
}

// An administrative IPP request to the open scheduler; true when it succeeded.
bool adminRequest(ipp_op_t operation,
                  const QByteArray &uri,
                  const QByteArray &member = QByteArray(),
                  const QByteArray &policy = QByteArray(),
                  const QByteArray &errorPolicy = QByteArray())
{
    // Connects to the "open" scheduler's port directly, not to the server set with cupsSetServer,
    // so it reaches that scheduler while a test has pointed the page elsewhere; the connection
    // blocks and gives up after 3000 ms.
    http_t *http = httpConnect2("127.0.0.1", TestScheduler::port(QStringLiteral("open")), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return false;
    }
    ipp_t *request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    // Only one printer attribute goes with each request, picked in this order; a call given both a
    // policy and an error policy sends only the error policy, which is why
    // queueChangesRefusedByName sets them in two calls.
    if (!errorPolicy.isEmpty()) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr, errorPolicy.constData());
    } else if (!policy.isEmpty()) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, policy.constData());
    } else if (operation == IPP_OP_CUPS_ADD_MODIFY_PRINTER) {
        // The device URI points at port 1 of loopback, the same address fetchFailures uses for a
        // server where nothing answers.
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "ipp://127.0.0.1:1/ipp/print");
    } else if (operation == IPP_OP_CUPS_ADD_MODIFY_CLASS) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "member-uris", nullptr, member.constData());
    }
    // The answer is dropped unread: success is read from cupsLastError, which cupsDoRequest sets
    // for this request.
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    httpClose(http);
    // Every status of the successful-ok range counts, e.g.
    // successful-ok-ignored-or-substituted-attributes as well as plain successful-ok.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// What the open scheduler reports of a queue ("printer-op-policy", say).
QString queueAttribute(const QByteArray &uri, const char *name)
{
    // The same direct connection as adminRequest; Get-Printer-Attributes is sent to "/" rather
    // than to the admin path.
    http_t *http = httpConnect2("127.0.0.1", TestScheduler::port(QStringLiteral("open")), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return QString();
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ipp_t *response = cupsDoRequest(http, request, "/");
    // IPP_TAG_ZERO matches the attribute whatever its value tag, and only its first value is read;
    // an empty string means no connection, no answer or no such attribute.
    ipp_attribute_t *attribute = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr;
    const QString value = attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)) : QString();
    ippDelete(response);
    httpClose(http);
    return value;
}

// The rows of a list, one string per row with its columns apart by " | ".
QStringList rows(const QTreeWidget *list)
{
    // Only top-level items; e.g. a printer row gives "hall | Printer | default | stop-printer".
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList columns;
        for (int column = 0; column < list->columnCount(); ++column) {
            columns << list->topLevelItem(i)->text(column);
        }
        texts << columns.join(QStringLiteral(" | "));
    }
    return texts;
}

// Makes the open scheduler run `text` (stored once through a page, so that it reloads).
void runFile(const QByteArray &text)
{
    // QVERIFY here returns from runFile only, so callers check QTest::currentTestFailed before
    // going on.
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), text));
    {
        // A throwaway page loads the file and stores it unchanged, which makes the scheduler
        // reload; the block ends the page before the wait below.
        CupsConfigurationModule loader;
        loader.access();
        loader.change();
        // Nothing may be reported, so the text must have been stored as written.
        QCOMPARE(messageCount(loader), 0);
    }
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

// The scheduler's own settings plus what a test adds.
QByteArray serverText(const QByteArray &extra)
{
    return "# Test server\n" + TestScheduler::listenLine(QStringLiteral("open"))
        + "Browsing No\nWebInterface No\n<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n" + extra;
}
}

// The "open" scheduler with the policy default, the printers office and hall and the class
// lab, all following it; the queues are removed again when it goes.
class ServerQueues
{
public:
    /** `more`: policies the file has beside "default". */
    explicit ServerQueues(const QByteArray &more = QByteArray())
    {
        // Leaves ready false, which the test's check of ready then reports.
        if (!TestScheduler::waitUntilServing(QStringLiteral("open"))) {
            return;
        }
        // New printers take the server's ErrorPolicy (its build's default otherwise).
        runFile(serverText("ErrorPolicy stop-printer\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" + more));
        // The chain stops at the first failure; currentTestFailed also catches a failed check
        // inside runFile, which returned only from runFile. The class lab has office as its one
        // member.
        ready = !QTest::currentTestFailed() && adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/office")
            && adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/hall")
            && adminRequest(IPP_OP_CUPS_ADD_MODIFY_CLASS, "ipp://localhost/classes/lab", "ipp://localhost/printers/office");
    }
    // Results are ignored, so this also runs after a setup that made only some of the queues; the
    // class goes before office, its member.
    ~ServerQueues()
    {
        adminRequest(IPP_OP_CUPS_DELETE_CLASS, "ipp://localhost/classes/lab");
        adminRequest(IPP_OP_CUPS_DELETE_PRINTER, "ipp://localhost/printers/office");
        adminRequest(IPP_OP_CUPS_DELETE_PRINTER, "ipp://localhost/printers/hall");
    }
    // True only when the file ran and all three queues were made.
    bool ready = false;
};

// Every test runs against the scheduler "open"; init and cleanup keep the environment the same
// from one test to the next.
class ServerAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loadFillsThePage();
    void storeWithoutEdits();
    void editsArrive();
    void storeNeedsALoad();
    void typedTextArrivesAsUtf8();
    void settingsCenter();
    void queuesAsLocationPaths();
    void queuePolicies();
    void queueChangesRefusedByName();
    void renamedPolicyTakesItsQueues();
    void fetchFailures_data();
    void fetchFailures();
    void silentServer();
    void keysDuringAStore();
    void unwritableTemporaryDirectory();

private:
    // Receives TMPDIR, so cleanup can require it to be empty after each test.
    QTemporaryDir m_tmp;
    // Kept apart from m_tmp, so Qt's runtime folder does not count as a leftover.
    QTemporaryDir m_runtime;
    // libcups' user as the run started; cleanup requires each test to leave it so.
    QByteArray m_originalUser;
};

void ServerAccessTest::initTestCase()
{
    // Both directories are made before TMPDIR changes, so they lie under the temporary directory
    // the run started with.
    QVERIFY(m_tmp.isValid() && m_runtime.isValid());
    // Every temporary file of the page goes here, so that leftovers show; Qt's runtime
    // directory would default to a folder in it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    m_originalUser = cupsUser();
    // A port above 0 means the "open" scheduler was set up; every test relies on it.
    QVERIFY(TestScheduler::port(QStringLiteral("open")) > 0);
}

void ServerAccessTest::init()
{
    // Runs before each test, so each starts on the "open" scheduler even after one that called
    // cupsSetServer for another address.
    TestScheduler::use(QStringLiteral("open"));
}

void ServerAccessTest::cleanup()
{
    // A temporary file the page left behind fails the test that left it.
    QCOMPARE(QDir(m_tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(QByteArray(cupsUser()), m_originalUser);
    // Whatever a test stored, the scheduler must still run for the next one.
    QVERIFY(TestScheduler::isRunning(QStringLiteral("open")));
    VERIFY_NO_WINDOW_LEFT();
}

// The file mixes directives the page shows in fields with a Location and two policies, and makes
// the second policy the default.
void ServerAccessTest::loadFillsThePage()
{
    LoadedPage page(
        serverText("LogLevel debug\nMaxJobs 700\nServerName printhost\nKeepAlive Off\n"
                   "SSLOptions DenyTLS1.0\nMaxLogSize 2m\n"
                   "<Location /admin>\n  Order allow,deny\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                   "<Policy strict>\n  <Limit All>\n    Require user @SYSTEM\n  </Limit>\n</Policy>\n"
                   "DefaultPolicy strict\n"));
    QVERIFY(page.isLoaded());

    QCOMPARE(messageCount(page), 0);
    // The session counts as loaded too, which a store needs (see storeNeedsALoad).
    QVERIFY(page.session()->isLoaded());
    QVERIFY(widget<QTabWidget>(page, "tabWidget")->isEnabled());
    QCOMPARE(widget<QComboBox>(page, "cbLogLevel")->currentData().toString(), QStringLiteral("debug"));
    QCOMPARE(widget<QSpinBox>(page, "sbMaxJobs")->value(), 700);
    QCOMPARE(widget<QLineEdit>(page, "eServerName")->text(), QStringLiteral("printhost"));
    QVERIFY(!widget<QCheckBox>(page, "chbKeepAlive")->isChecked());
    // "MaxLogSize 2m" is split into the number 2 and the unit "m".
    QCOMPARE(widget<QSpinBox>(page, "sbMaxLogSize")->value(), 2);
    QCOMPARE(widget<QComboBox>(page, "cbMaxLogSize")->currentData().toString(), QStringLiteral("m"));
    // The one option the file sets, DenyTLS1.0, is row 4 of the list.
    QCOMPARE(widget<QListWidget>(page, "lwSslOtions")->item(4)->checkState(), Qt::Checked);

    const auto listen = widget<AddEditDelTreeWidget>(page, "twListen");
    QCOMPARE(listen->topLevelItemCount(), 1);
    // The one Listen row is the line serverText adds: the scheduler's own address.
    QCOMPARE(listen->topLevelItem(0)->text(0), QString::fromLatin1(TestScheduler::address(QStringLiteral("open"))));
    // The root Location of serverText is row 0, /admin row 1.
    QCOMPARE(widget<AddEditDelTreeWidget>(page, "twLocation")->topLevelItemCount(), 2);
    QCOMPARE(widget<AddEditDelTreeWidget>(page, "twLocation")->topLevelItem(1)->text(0), QStringLiteral("/admin"));
    QCOMPARE(widget<AddEditDelTreeWidget>(page, "twPolicy")->topLevelItemCount(), 2);
    // DefaultPolicy comes after both policies and names strict; the combo shows strict though
    // default comes first.
    QCOMPARE(widget<QComboBox>(page, "cbDefaultPolicy")->currentText(), QStringLiteral("strict"));
    QVERIFY(widget<QCheckBox>(page, "chbRemoteAnyCheckBox")->isChecked() == false);

    // A second load does not pile up rows.
    page.access();
    // Still one Listen row and two policies in the combo after the second load, not two and four.
    QCOMPARE(listen->topLevelItemCount(), 1);
    QCOMPARE(widget<QComboBox>(page, "cbDefaultPolicy")->count(), 2);
}

// Queues on the server show up as location paths and as users of policies, and removing a policy
// in use asks first.
void ServerAccessTest::queuesAsLocationPaths()
{
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    // A second policy that asks for a password to print.
    runFile(
        serverText("<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                   "<Policy strict>\n  <Limit Print-Job>\n    AuthType Default\n    Require valid-user\n  </Limit>\n"
                   "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"));
    // runFile's failure returned only from runFile, so the test ends here itself.
    if (QTest::currentTestFailed()) {
        return;
    }
    // The class lab holds office; both are removed by hand at the end, since this test has no
    // ServerQueues.
    QVERIFY2(adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/office"), cupsLastErrorString());
    QVERIFY2(adminRequest(IPP_OP_CUPS_ADD_MODIFY_CLASS, "ipp://localhost/classes/lab", "ipp://localhost/printers/office"), cupsLastErrorString());

    CupsConfigurationModule page;
    page.access();
    QCOMPARE(messageCount(page), 0);
    // The queues come after the load, without holding it.
    auto query = page.findChild<QueueQuery *>();
    QVERIFY(query && query->isRunning());
    // The answers told the series (CUPS/2.4); the queues tell the release, as libcups here
    // says it (the private scheduler comes from the same package).
    QCOMPARE(page.session()->serverVersion().version.text(), QStringLiteral("%1.%2").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR));
    QTRY_VERIFY(!query->isRunning());
    const QString release = QStringLiteral("%1.%2.%3").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR).arg(CUPS_VERSION_PATCH);
    QCOMPARE(page.session()->serverVersion().version.text(), release);
    // A no-break space keeps "CUPS" and the release together on one line.
    QVERIFY2(page.findChild<QLabel *>(QStringLiteral("lbState"))->text().contains(QStringLiteral(", CUPS") + QChar(0x00A0) + release),
             qPrintable(page.findChild<QLabel *>(QStringLiteral("lbState"))->text()));
    QStringList offered;
    // The handler records every path the dialog offers, picks /printers/office and accepts, so
    // addLocationItem adds that Location.
    whenShown<LocationDialog>([&offered](LocationDialog *dialog) {
        auto path = dialog->findChild<QComboBox *>();
        for (int i = 0; i < path->count(); ++i) {
            offered << path->itemData(i).toString();
        }
        path->setCurrentIndex(path->findData(QStringLiteral("/printers/office")));
        dialog->accept();
    });
    page.addLocationItem();
    // The seven fixed paths, then the server's queues.
    QCOMPARE(offered.mid(7), (QStringList{QStringLiteral("/printers/office"), QStringLiteral("/classes/lab")}));

    // Removing the policy the queues use says what the scheduler will do instead, and Cancel
    // keeps it.
    QString question;
    // The handler keeps the box's text and presses Cancel, so nothing is removed.
    const auto answerCancel = [&question]() {
        whenShown<QMessageBox>([&question](QMessageBox *box) {
            question = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
    };
    auto policies = widget<AddEditDelTreeWidget>(page, "twPolicy");
    // Selects the exact row and triggers the list's action at index 2, the same one editsArrive
    // uses to remove a location.
    const auto remove = [policies](const QString &name) {
        policies->setCurrentItem(policies->findItems(name, Qt::MatchExactly).value(0));
        QVERIFY(policies->currentItem());
        policies->setFocus();
        const QList<QAction *> commands = policies->actions();
        commands.at(2)->trigger();
    };
    answerCancel();
    remove(QStringLiteral("default"));
    QCOMPARE(question,
             QStringLiteral("The policy \"default\" is the default policy. The policy \"strict\" will become the default policy. The queue office and "
                            "the class lab use it. After the store they will follow the policy \"strict\". That policy asks for a password to print, "
                            "which \"default\" does not."));
    // Cancel kept the row.
    QVERIFY(!policies->findItems(QStringLiteral("default"), Qt::MatchExactly).isEmpty());
    // A queue that moved to another policy after the load is known when the question comes.
    QVERIFY2(adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/office", QByteArray(), "strict"), cupsLastErrorString());
    answerCancel();
    remove(QStringLiteral("strict"));
    QCOMPARE(question, QStringLiteral("The policy \"strict\" is in use. The queue office uses it. After the store it will follow the policy \"default\"."));
    QVERIFY(!policies->findItems(QStringLiteral("strict"), Qt::MatchExactly).isEmpty());
    // The scheduler finds a queue's policy without regard to letter case: so does the question.
    QVERIFY2(adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/office", QByteArray(), "STRICT"), cupsLastErrorString());
    // Cleared, so a question that did not come would leave it empty and fail the compare.
    question.clear();
    answerCancel();
    remove(QStringLiteral("strict"));
    QCOMPARE(question, QStringLiteral("The policy \"strict\" is in use. The queue office uses it. After the store it will follow the policy \"default\"."));
    // Stored with both policies kept; the Location added above goes out with the values its dialog
    // filled in.
    page.change();
    QCOMPARE(messageCount(page), 0);
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    // The block as the dialog wrote it, with Satisfy, Encryption and AuthType set.
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open"))
                .contains("\n<Location /printers/office>\n  Order allow,deny\n  Satisfy all\n  Encryption IfRequested\n  AuthType None\n</Location>\n"));

    QVERIFY2(adminRequest(IPP_OP_CUPS_DELETE_CLASS, "ipp://localhost/classes/lab"), cupsLastErrorString());
    QVERIFY2(adminRequest(IPP_OP_CUPS_DELETE_PRINTER, "ipp://localhost/printers/office"), cupsLastErrorString());
}

// Edits queue policies on the page, stores them, checks that the scheduler took them, and then
// restores the backup to undo them.
void ServerAccessTest::queuePolicies()
{
    const ServerQueues server;
    QVERIFY2(server.ready, cupsLastErrorString());

    CupsConfigurationModule page;
    page.access();
    auto query = page.findChild<QueueQuery *>();
    QTRY_VERIFY(query && !query->isRunning());
    // Each queue with its policies; a new printer stops on an error, a class retries elsewhere.
    auto queues = widget<AddEditDelTreeWidget>(page, "twQueuePolicies");
    // Sorted by name, so office is row 2 in the checks below.
    QCOMPARE(rows(queues),
             (QStringList{QStringLiteral("hall | Printer | default | stop-printer"),
                          QStringLiteral("lab | Class | default | retry-current-job"),
                          QStringLiteral("office | Printer | default | stop-printer")}));
    // Only Edit...: the queues themselves are the server's.
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("twQueuePoliciesEdit")));
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("twQueuePoliciesAdd")));
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("twQueuePoliciesRemove")));
    auto policies = widget<AddEditDelTreeWidget>(page, "twPolicy");
    // The second column counts the queues that follow a policy: all three follow default.
    QCOMPARE(policies->topLevelItem(0)->text(1), QStringLiteral("3 queues"));

    // A policy added in this edit is offered to a queue, before it is stored.
    ConfigNode authenticated(QStringLiteral("Policy"), QStringLiteral("authenticated"), false);
    // The policy built here is <Policy authenticated> with one <Limit All> holding Order
    // deny,allow; the dialog receives it as a variant.
    authenticated.setBlock(true);
    ConfigNode limit(QStringLiteral("Limit"), QStringLiteral("All"), false);
    limit.setBlock(true);
    limit.addChildNode(ConfigNode(QStringLiteral("Order"), QStringLiteral("deny,allow"), false));
    authenticated.addChildNode(limit);
    whenShown<PolicyDialog>([&authenticated](PolicyDialog *dialog) {
        dialog->setData(authenticated.toVariant());
        dialog->accept();
    });
    // Opens the policy dialog, which the handler above fills and accepts.
    page.addPolicyItem();
    // Escape, and the wheel over a combo box the dialog has not focused, change nothing.
    QString wheeled;
    // The wheel goes to the operation combo while the error combo has the focus, and the combo
    // must keep "default".
    whenShown<QueuePolicyDialog>([&wheeled](QueuePolicyDialog *dialog) {
        auto op = dialog->findChild<QComboBox *>(QStringLiteral("cbQueueOpPolicy"));
        dialog->findChild<QComboBox *>(QStringLiteral("cbQueueErrorPolicy"))->setFocus();
        // A delta of -120 is one notch downward.
        QWheelEvent wheel(QPointF(5, 5), op->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(op, &wheel);
        wheeled = op->currentData().toString();
        // Escape closes the dialog, and no change may be recorded.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    queues->setCurrentItem(queues->findItems(QStringLiteral("office"), Qt::MatchExactly).value(0));
    // Return on the selected row opens its dialog.
    QTest::keyClick(queues, Qt::Key_Return);
    QCOMPARE(wheeled, QStringLiteral("default"));
    QVERIFY(page.queueChanges().isEmpty());
    QCOMPARE(rows(queues).value(2), QStringLiteral("office | Printer | default | stop-printer"));
    QStringList offered;
    // The operation combo offers the stored default and the unstored authenticated; the handler
    // picks authenticated with abort-job.
    whenShown<QueuePolicyDialog>([&offered](QueuePolicyDialog *dialog) {
        auto op = dialog->findChild<QComboBox *>(QStringLiteral("cbQueueOpPolicy"));
        for (int i = 0; i < op->count(); ++i) {
            offered << op->itemData(i).toString();
        }
        op->setCurrentIndex(op->findData(QStringLiteral("authenticated")));
        auto error = dialog->findChild<QComboBox *>(QStringLiteral("cbQueueErrorPolicy"));
        error->setCurrentIndex(error->findData(QStringLiteral("abort-job")));
        dialog->accept();
    });
    queues->setCurrentItem(queues->findItems(QStringLiteral("office"), Qt::MatchExactly).value(0));
    queues->setFocus();
    QTest::keyClick(queues, Qt::Key_Return);
    QCOMPARE(offered, (QStringList{QStringLiteral("default"), QStringLiteral("authenticated")}));
    QCOMPARE(rows(queues).value(2), QStringLiteral("office | Printer | authenticated | abort-job"));
    // authenticated now counts office, and default the two others.
    QCOMPARE(policies->topLevelItem(1)->text(1), QStringLiteral("1 queue"));
    QCOMPARE(policies->topLevelItem(0)->text(1), QStringLiteral("2 queues"));
    auto state = page.findChild<QLabel *>(QStringLiteral("lbState"));
    // Waited for, since the label need not change at once.
    QTRY_VERIFY2(state->text().contains(QStringLiteral("; 1 queue would change")), qPrintable(state->text()));
    QCOMPARE(page.queueChanges(), QStringList{QStringLiteral("Queue office: operation policy default → authenticated, error policy stop-printer → abort-job")});
    // Show Changes lists it apart from the file's diff.
    QStringList listed;
    whenShown<ChangesWindow>([&listed](ChangesWindow *window) {
        auto lines = window->findChild<QLabel *>(QStringLiteral("lQueueChanges"));
        // Read only when the label shows; otherwise listed stays empty and the compare below
        // fails.
        if (lines->isVisibleTo(window)) {
            listed = lines->text().split(QLatin1Char('\n'));
        }
        // With ZARVO_SHOT_DIR set, a picture of the window.
        if (const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR"); !dir.isEmpty()) {
            window->grab().save(QDir(dir).filePath(QStringLiteral("changes-window.png")));
        }
        window->reject();
    });
    page.findChild<QPushButton *>(QStringLiteral("pbShowChanges"))->click();
    QCOMPARE(listed, page.queueChanges());

    // Apply stores the file, then the queue: the scheduler reports the new policies.
    const QByteArray beforeApply = TestScheduler::serverFile(QStringLiteral("open"));
    // beforeApply is kept to compare with the file after the restore below.
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\n<Policy authenticated>\n"));
    // The scheduler itself reports both new policies for office.
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-op-policy"), QStringLiteral("authenticated"));
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-error-policy"), QStringLiteral("abort-job"));
    // (The scheduler notes the private-access defaults the new policy leaves out.)
    QVERIFY2(state->text().contains(QStringLiteral(". Stored; ")) && state->text().endsWith(QStringLiteral("; 1 queue changed")), qPrintable(state->text()));
    // The queues are asked for again after the store; the row then shows the scheduler's values
    // and nothing is pending.
    QTRY_VERIFY(!query->isRunning());
    QCOMPARE(rows(queues).value(2), QStringLiteral("office | Printer | authenticated | abort-job"));
    QVERIFY(page.queueChanges().isEmpty());

    // Reset drops a queue change that was not applied.
    whenShown<QueuePolicyDialog>([](QueuePolicyDialog *dialog) {
        auto op = dialog->findChild<QComboBox *>(QStringLiteral("cbQueueOpPolicy"));
        op->setCurrentIndex(op->findData(QStringLiteral("authenticated")));
        dialog->accept();
    });
    // Edits hall, row 0, without a key press.
    Q_EMIT queues->editItemRequested(queues->topLevelItem(0));
    QCOMPARE(rows(queues).value(0), QStringLiteral("hall | Printer | authenticated | stop-printer"));
    QCOMPARE(page.queueChanges().size(), 1);
    // A load drops the pending change and asks for the queues again.
    page.load();
    QTRY_VERIFY(!query->isRunning());
    QCOMPARE(rows(queues).value(0), QStringLiteral("hall | Printer | default | stop-printer"));
    QVERIFY(page.queueChanges().isEmpty());

    // The backup of the store says what it changed, and gives the queue its policies back.
    QString note;
    QString offer;
    whenShown<RestoreDialog>([&](RestoreDialog *dialog) {
        auto list = dialog->findChild<QTreeWidget *>(QStringLiteral("twBackups"));
        // The refused change left no backup: the newest is Apply's.
        list->setCurrentItem(list->topLevelItem(0));
        // Column 4 of the newest backup holds its note.
        note = list->topLevelItem(0)->text(4);
        // The check box's text loses its mnemonic marker "&" and is joined with the first queue
        // change it lists.
        offer = dialog->findChild<QCheckBox *>(QStringLiteral("chbRestoreQueues"))->text().remove(QLatin1Char('&')) + QLatin1Char(' ')
            + dialog->findChild<QListWidget *>(QStringLiteral("lwRestoreQueues"))->item(0)->text();
        // With ZARVO_SHOT_DIR set, a picture of it.
        if (const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR"); !dir.isEmpty()) {
            dialog->grab().save(QDir(dir).filePath(QStringLiteral("restore-dialog.png")));
        }
        dialog->findChild<QPushButton *>(QStringLiteral("pbRestoreChosen"))->click();
    });
    // Opens the restore dialog, whose handler above picks the newest backup and restores it.
    page.findChild<QPushButton *>(QStringLiteral("pbRestore"))->click();
    QCOMPARE(note, QStringLiteral("Policy authenticated; queue office"));
    QCOMPARE(offer,
             QStringLiteral("Also give the queue back its earlier policies: Queue office: operation policy authenticated → default, error policy abort-job → "
                            "stop-printer"));
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    // The restore puts the file back byte for byte and gives office its two earlier policies.
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), beforeApply);
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-op-policy"), QStringLiteral("default"));
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-error-policy"), QStringLiteral("stop-printer"));
}

void ServerAccessTest::queueChangesRefusedByName()
{
    // A second policy, authenticated, for office to be set to.
    const ServerQueues server("<Policy authenticated>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    QVERIFY2(server.ready, cupsLastErrorString());
    // Another administrator set office to other policies after the page showed it.
    QVERIFY2(adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/office", QByteArray(), "authenticated"), cupsLastErrorString());
    QVERIFY2(adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "ipp://localhost/printers/office", QByteArray(), QByteArray(), "abort-job"), cupsLastErrorString());
    LoadedPage page(TestScheduler::serverFile(QStringLiteral("open")));
    QVERIFY(page.isLoaded());

    // A change the server refuses is reported by name, and so is one made against policies
    // the queue no longer has (office changed since); the file stays as it is.
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    const QString stop = QStringLiteral("stop-printer");
    // Stored straight through the session, with the file as loaded and two changes: hall to a
    // policy that does not exist, and office's error policy, described from default and
    // stop-printer, which office no longer has.
    const StoreSequence::Outcome refused = page.session()->store(
        ConfigNode::fromFileData(stored),
        stored,
        {QueueChange{QStringLiteral("hall"), false, QStringLiteral("default"), QStringLiteral("nosuchpolicy"), stop, stop},
         QueueChange{QStringLiteral("office"), false, QStringLiteral("default"), QStringLiteral("default"), stop, QStringLiteral("retry-job")}});
    // One outcome per change: neither took, the file was not stored, and each change gave one
    // message.
    QCOMPARE(refused.queues.size(), 2);
    QVERIFY(!refused.queues.at(0).took && !refused.queues.at(1).took);
    QVERIFY(!refused.stored);
    QCOMPARE(refused.messages.size(), 2);
    // The start shared by every message of a refused queue; %1 takes the queue's name.
    const QString prefix = QStringLiteral("The queue %1 of ") + page.session()->serverName() + QStringLiteral(" was not changed: ");
    // hall's message carries the scheduler's own reason.
    QVERIFY2(refused.messages.at(0).text.startsWith(prefix.arg(QStringLiteral("hall")))
                 && refused.messages.at(0).text.contains(QStringLiteral("Unknown printer-op-policy \"nosuchpolicy\"")),
             qPrintable(refused.messages.at(0).text));
    // office's message names the policies the queue has now.
    QCOMPARE(refused.messages.at(1).text,
             prefix.arg(QStringLiteral("office"))
                 + QStringLiteral("It follows other policies on the server than when they were shown here (operation policy \"authenticated\", error policy "
                                  "\"abort-job\"). Load the configuration again to see them."));
    // The file is byte for byte as before, and both queues keep their policies.
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), stored);
    QCOMPARE(queueAttribute("ipp://localhost/printers/hall", "printer-op-policy"), QStringLiteral("default"));
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-error-policy"), QStringLiteral("abort-job"));

    // Only the error policy changed meanwhile: that is another administrator's change too.
    const StoreSequence::Outcome errorDrift = page.session()->store(
        ConfigNode::fromFileData(stored),
        stored,
        {QueueChange{QStringLiteral("office"), false, QStringLiteral("authenticated"), QStringLiteral("default"), stop, QStringLiteral("retry-job")}});
    // This change starts from office's real operation policy, authenticated, but still from
    // stop-printer as error policy, which office has left, so it is refused as well.
    QCOMPARE(errorDrift.queues.size(), 1);
    QVERIFY(!errorDrift.queues.at(0).took);
    // value(0) gives an empty text when there is no message, so the check fails rather than
    // reading past the list.
    QVERIFY2(errorDrift.messages.value(0).text.contains(QStringLiteral("error policy \"abort-job\"")), qPrintable(errorDrift.messages.value(0).text));
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-op-policy"), QStringLiteral("authenticated"));
    QCOMPARE(queueAttribute("ipp://localhost/printers/office", "printer-error-policy"), QStringLiteral("abort-job"));
}

void ServerAccessTest::renamedPolicyTakesItsQueues()
{
    const ServerQueues server;
    QVERIFY2(server.ready, cupsLastErrorString());
    CupsConfigurationModule page;
    page.access();
    auto query = page.findChild<QueueQuery *>();
    auto policies = widget<AddEditDelTreeWidget>(page, "twPolicy");
    // A policy that gets a new name takes the queues that follow it along.
    QTRY_VERIFY(!query->isRunning());
    whenShown<PolicyDialog>([](PolicyDialog *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("everyone"));
        dialog->accept();
    });
    Q_EMIT policies->editItemRequested(policies->findItems(QStringLiteral("default"), Qt::MatchExactly).value(0));
    // One change per queue, sorted by name, with the class called "Class".
    QCOMPARE(page.queueChanges(),
             (QStringList{QStringLiteral("Queue hall: operation policy default → everyone"),
                          QStringLiteral("Class lab: operation policy default → everyone"),
                          QStringLiteral("Queue office: operation policy default → everyone")}));
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\n<Policy everyone>\n"));
    // All three report the new name, so each queue was moved as well as the policy renamed in the
    // file.
    for (const char *uri : {"ipp://localhost/printers/hall", "ipp://localhost/classes/lab", "ipp://localhost/printers/office"}) {
        QCOMPARE(queueAttribute(uri, "printer-op-policy"), QStringLiteral("everyone"));
    }
    // The store made the scheduler reload; the next test needs it serving.
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

void ServerAccessTest::storeWithoutEdits()
{
    // KeepAlive, MaxJobs, LogLevel and JobKillDelay carry values the store drops; PageLogFormat
    // has no value; the comment, ErrorLog and the policy must stay where they are.
    const QByteArray original = serverText(
        "KeepAlive On\nMaxJobs 500\nLogLevel warn\nJobKillDelay 300\nPageLogFormat\n"
        "# keep me\nErrorLog syslog\n<Policy default>\n  JobPrivateAccess default\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    LoadedPage page(original);
    QVERIFY(page.isLoaded());
    // The scheduler (CUPS 2.4 here) reads ErrorLog only from cups-files.conf: the page says so
    // and keeps the line.
    const QStringList told = messages(page, KMessageWidget::Information);
    // Exactly one message: the information about ErrorLog.
    QCOMPARE(messageCount(page), 1);
    QVERIFY2(told.value(0).contains(QStringLiteral("(CUPS 2.4) does not apply 1 line of its file: line ")), qPrintable(told.value(0)));
    QVERIFY2(told.value(0).contains(QStringLiteral("ErrorLog: CUPS 1.6.2 and later read this only from cups-files.conf; here it has no effect")),
             qPrintable(told.value(0)));
    // Records every changed(bool) the page emits during the store.
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));

    // What the page would write, taken before the store; the stored file must be exactly this.
    const QByteArray expected = page.getOptions(true).toData();
    page.change();
    // After the store the line without effect is still named, and nothing else is said.
    QCOMPARE(messageCount(page), 1);
    const QStringList after = messages(page, KMessageWidget::Information);
    QVERIFY2(after.value(0).contains(QStringLiteral("ErrorLog: CUPS 1.6.2 and later read this only from cups-files.conf; here it has no effect")),
             qPrintable(after.value(0)));
    // Stored: nothing is left to apply, and nothing marked the page changed on the way.
    for (const QList<QVariant> &emitted : qAsConst(changed)) {
        // Any emission must have said false.
        QCOMPARE(emitted.value(0).toBool(), false);
    }
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), expected);

    // Defaults are dropped, everything else is kept in place.
    QCOMPARE(QString::fromLatin1(expected).split(QLatin1Char('\n')),
             QString::fromLatin1(serverText("PageLogFormat \n# keep me\nErrorLog syslog\n"
                                            "<Policy default>\n  JobPrivateAccess default\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                            "MaxLogSize 1m\n"))
                 .split(QLatin1Char('\n')));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

// Edits fields of several kinds and a list, stores, and reads the result both from the file and
// through a fresh page.
void ServerAccessTest::editsArrive()
{
    LoadedPage page(
        serverText("MaxJobs 700\n<Location /admin>\n  Order allow,deny\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"));
    QVERIFY(page.isLoaded());

    widget<QSpinBox>(page, "sbMaxJobs")->setValue(800);
    widget<QCheckBox>(page, "chbKeepAlive")->setChecked(false);
    auto logLevel = widget<QComboBox>(page, "cbLogLevel");
    logLevel->setCurrentIndex(logLevel->findData(QStringLiteral("error")));
    widget<QLineEdit>(page, "eServerName")->setText(QStringLiteral("printhost"));
    // Row 11 of the list stands for MinTLS1.2, as the stored line below shows.
    widget<QListWidget>(page, "lwSslOtions")->item(11)->setCheckState(Qt::Checked);
    auto units = widget<QComboBox>(page, "cbLimitRequestBody");
    // Unit index 1 with 512 is stored as "512k".
    units->setCurrentIndex(1);
    widget<QSpinBox>(page, "sbLimitRequestBody")->setValue(512);
    auto locations = widget<AddEditDelTreeWidget>(page, "twLocation");
    // Row 1 is /admin; the action at index 2 removes it.
    locations->setCurrentItem(locations->topLevelItem(1));
    locations->actions().at(2)->trigger();

    page.change();
    QCOMPARE(messageCount(page), 0);
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    // Each line is framed by newlines, so it must stand as a whole line; the unchecked KeepAlive
    // is written as "No".
    for (const QByteArray &line : {QByteArray("\nMaxJobs 800\n"),
                                   QByteArray("\nKeepAlive No\n"),
                                   QByteArray("\nLogLevel error\n"),
                                   QByteArray("\nServerName printhost\n"),
                                   QByteArray("\nSSLOptions MinTLS1.2\n"),
                                   QByteArray("\nLimitRequestBody 512k\n")}) {
        QVERIFY2(stored.contains(line), stored.constData());
    }
    QVERIFY(!stored.contains("/admin"));

    // The scheduler took the file: a fresh page sees the new values.
    CupsConfigurationModule again;
    // A fresh page, so the value comes from the scheduler and not from the first page's form.
    again.access();
    QCOMPARE(messageCount(again), 0);
    QCOMPARE(widget<QSpinBox>(again, "sbMaxJobs")->value(), 800);
}

// The page keeps the file's bytes where it does not edit them, and writes typed text as UTF-8.
void ServerAccessTest::typedTextArrivesAsUtf8()
{
    // A comment in Latin-1 and one in UTF-8: both are the administrator's bytes.
    const QByteArray comments = "# caf\xe9 latin-1\n# caf\xc3\xa9 utf-8\n";
    // The ServerAdmin value is UTF-8, and the field shows it decoded.
    LoadedPage page(serverText(comments + "ServerAdmin \xc3\xa9t\xc3\xa9@example.org\n"));
    QVERIFY(page.isLoaded());
    QCOMPARE(widget<QLineEdit>(page, "eServerAdmin")->text(), QStringLiteral("été@example.org"));

    // Cyrillic text typed in a field must be stored as its UTF-8 bytes.
    const QString format = QStringLiteral("Принтер %p %u");
    widget<QLineEdit>(page, "ePageLogFormat")->setText(format);
    page.change();
    QCOMPARE(messageCount(page), 0);
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    QVERIFY2(stored.contains("\nPageLogFormat " + format.toUtf8() + "\n"), stored.constData());
    // Both comments come back unchanged, the Latin-1 one included.
    QVERIFY(stored.contains(comments));
    QVERIFY(stored.contains("\nServerAdmin \xc3\xa9t\xc3\xa9@example.org\n"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));

    CupsConfigurationModule again;
    again.access();
    // A fresh page reads the typed text back as it was.
    QCOMPARE(widget<QLineEdit>(again, "ePageLogFormat")->text(), format);
}

// A store is refused for want of a load, both before any load and after a failed one.
void ServerAccessTest::storeNeedsALoad()
{
    const QByteArray before = TestScheduler::serverFile(QStringLiteral("open"));
    CupsConfigurationModule page;
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    // A store before any load: the page says so, writes nothing, and emits changed.
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList{QStringLiteral("The configuration has not been loaded from the server; nothing was stored.")});
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
    QVERIFY(!changed.isEmpty());

    // Nor after a failed load.
    cupsSetServer("127.0.0.1:1");
    // Port 1, where nothing answers, so this load fails; the store after it must write nothing
    // either.
    page.access();
    page.change();
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
}

// Runs the page inside the settings window, loaded as a plugin, through Apply and Reset.
void ServerAccessTest::settingsCenter()
{
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), serverText("MaxJobs 700\n")));
    // The page comes from the plugin at PLUGIN_PATH; page() is null when that fails, and
    // errorString says why.
    SettingsWindow window(QStringLiteral(PLUGIN_PATH));
    QVERIFY2(window.page(), qPrintable(window.errorString()));
    auto apply = window.findChild<QPushButton *>(QStringLiteral("pbApply"));
    window.show();
    // Showing the window starts the load; QTRY waits until the field has the file's value.
    QTRY_COMPARE(widget<QSpinBox>(*window.page(), "sbMaxJobs")->value(), 700);
    // Right after a load nothing is pending, so Apply is disabled.
    QTRY_VERIFY(!apply->isEnabled());
    // The host's busy indicator ends with every load and store.
    const auto module = qobject_cast<KCMZS::ZarvoKCModule *>(window.page());
    QVERIFY(module && module->stateWidget()->text().isEmpty());
    QVERIFY(widget<QLabel>(*window.page(), "lbState")->text().startsWith(QStringLiteral("Server: ")));

    widget<QSpinBox>(*window.page(), "sbMaxJobs")->setValue(701);
    QVERIFY(apply->isEnabled());
    // The store runs within the click: the checks below follow it at once.
    apply->click();
    QVERIFY(!apply->isEnabled());
    QVERIFY(!window.hasChanges());
    QVERIFY(module->stateWidget()->text().isEmpty());
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\nMaxJobs 701\n"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));

    // Reset shows the server's file again and nothing is pending.
    widget<QSpinBox>(*window.page(), "sbMaxJobs")->setValue(5);
    // Reset reloads from the server, so 5 gives way to the stored 701.
    window.reset();
    QCOMPARE(widget<QSpinBox>(*window.page(), "sbMaxJobs")->value(), 701);
    QVERIFY(!apply->isEnabled());
    window.close();
}

void ServerAccessTest::fetchFailures_data()
{
    // An empty server keeps the "open" scheduler, an empty file leaves its file as it is, and an
    // empty error or warning means none is expected.
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning");

    // Port 1 of loopback, where nothing answers.
    QTest::newRow("nothing listening")
        << QByteArray("127.0.0.1:1") << QByteArray()
        << QStringLiteral(
               "CUPS error: Nothing answers at 127.0.0.1:1: the connection was refused. Check that the CUPS scheduler runs on that "
               "computer and listens on that port.")
        << QString();
    // Only blank lines, which count as an empty file.
    QTest::newRow("empty file") << QByteArray() << QByteArray("\n\n") << QStringLiteral("The configuration file on the server is empty.") << QString();
    // A Location line that is never closed: the load still succeeds, warns about that line and
    // takes MaxJobs 900.
    QTest::newRow("invalid lines") << QByteArray() << serverText("<Location /x\nMaxJobs 900\n") << QString() << QStringLiteral("Invalid lines:\n<Location /x");
}

// Loads a good file first, then changes the server or its file as the row says, and loads again.
void ServerAccessTest::fetchFailures()
{
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(QString, warning);

    // A good first load with MaxJobs 700, so a failed second load must clear it.
    LoadedPage page(serverText("MaxJobs 700\n"));
    QVERIFY(page.isLoaded());
    QCOMPARE(widget<QSpinBox>(page, "sbMaxJobs")->value(), 700);

    if (!server.isEmpty()) {
        cupsSetServer(server.constData());
    }
    if (!file.isEmpty()) {
        QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), file));
    }
    page.access();

    const QStringList errors = messages(page, KMessageWidget::Error);
    if (error.isEmpty()) {
        QVERIFY(errors.isEmpty());
        QVERIFY(widget<QTabWidget>(page, "tabWidget")->isEnabled());
        // Only the row with invalid lines gets here: the form shows its 900.
        QCOMPARE(widget<QSpinBox>(page, "sbMaxJobs")->value(), 900);
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first(), error);
        QVERIFY(!widget<QTabWidget>(page, "tabWidget")->isEnabled());
        // Nothing of the earlier file stays to be taken for this server's: the form is
        // empty (the spin box back at its initial value) and nothing can be stored.
        QVERIFY(!page.session()->isLoaded());
        QCOMPARE(widget<QSpinBox>(page, "sbMaxJobs")->value(), 500);
        QCOMPARE(widget<QTreeWidget>(page, "twLocation")->topLevelItemCount(), 0);
        // The options the page would store no longer hold the earlier file.
        QVERIFY(!page.getOptions(true).toData().contains("MaxJobs 700"));
    }
    QCOMPARE(messages(page, KMessageWidget::Warning), warning.isEmpty() ? QStringList() : QStringList{warning});
}

// The first load is left to time out on its own; the second is cancelled.
void ServerAccessTest::silentServer()
{
    // An empty answer means the responder never writes, whether the request is a GET or anything
    // else.
    Responder silent(Responder::replies(QByteArray()));
    cupsSetServer(silent.address().constData());
    CupsConfigurationModule page;
    QElapsedTimer timer;
    timer.start();
    page.access();
    qInfo() << "a silent server took" << timer.elapsed() << "ms";
    // The page ends the wait itself and names the silent server.
    QCOMPARE(messages(page, KMessageWidget::Error),
             QStringList{QStringLiteral("CUPS error: The server %1 did not answer in time.").arg(QString::fromLatin1(silent.address()))});
    // libcups alone waits twice as long for a silent server.
    QVERIFY(timer.elapsed() < 15000);
    QVERIFY(!widget<QTabWidget>(page, "tabWidget")->isEnabled());

    // The window answers meanwhile: timers run, keys go nowhere, and Cancel, which shows
    // after a moment, ends the wait at once.
    page.show();
    // The page is shown now, so Cancel can become visible and take the click.
    auto maxJobs = widget<QSpinBox>(page, "sbMaxJobs");
    auto cancel = widget<QPushButton>(page, "pbCancelWait");
    const int jobsBefore = maxJobs->value();
    bool ticked = false;
    bool cancelShown = false;
    // Fires 100 ms into the second load; Up on the spin box must leave its value alone.
    QTimer::singleShot(100, &page, [&]() {
        ticked = true;
        QTest::keyClick(maxJobs, Qt::Key_Up);
    });
    // Fires 300 ms after the delay before Cancel shows; records whether it showed, then clicks it.
    QTimer::singleShot(BusyWait::s_cancelDelay + 300, &page, [&]() {
        cancelShown = cancel->isVisible();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    timer.restart();
    // The load blocks until Cancel, and both timers above fire during it.
    page.access();
    QVERIFY(ticked);
    QVERIFY(cancelShown);
    // Cancel ends the load well under the time the first one took.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(maxJobs->value(), jobsBefore);
    QVERIFY(!cancel->isVisible());
    // The error now says the load was cancelled, not that the server was silent.
    QCOMPARE(messages(page, KMessageWidget::Error),
             QStringList{QStringLiteral("Loading the configuration of %1 was cancelled.").arg(QString::fromLatin1(silent.address()))});
}

void ServerAccessTest::keysDuringAStore()
{
    // Every answer comes half a second late, so that the store takes a while; meanwhile the
    // lists' keys (shortcuts of their actions) reach nothing, and no dialog opens.
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"),
                                         serverText("MaxJobs 700\n<Location /admin>\n  Order allow,deny\n</Location>\n"
                                                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                                    "<Policy other>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")));
    // Every request through the relay reaches "open", and each answer comes 500 ms late.
    Relay relay(quint16(TestScheduler::port(QStringLiteral("open"))), [](const QByteArray &) {
        Relay::Rule rule;
        rule.answer = Relay::Rule::Delay;
        rule.delay = 500;
        return rule;
    });
    // The page's libcups now talks to the relay.
    cupsSetServer(QByteArray("127.0.0.1:" + QByteArray::number(relay.port())).constData());
    CupsConfigurationModule page;
    // Shown and active, so key clicks reach the lists.
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    page.access();
    // The load went through the relay too, slowly but in full.
    QVERIFY(page.session()->isLoaded());
    // One edit, so the store has something to write.
    widget<QSpinBox>(page, "sbMaxJobs")->setValue(800);
    const QList<AddEditDelTreeWidget *> lists{widget<AddEditDelTreeWidget>(page, "twLocation"),
                                              widget<AddEditDelTreeWidget>(page, "twPolicy"),
                                              widget<AddEditDelTreeWidget>(page, "twListen")};
    // Row counts before the keys, compared after the store.
    QList<int> rows;
    for (AddEditDelTreeWidget *list : lists) {
        rows << list->topLevelItemCount();
        list->setCurrentItem(list->topLevelItem(0));
    }
    int dialogs = 0;
    // Rejects each dialog and registers itself again, so every later dialog is counted too; it
    // refers to itself by reference, which holds while the test runs.
    const std::function<void(QDialog *)> count = [&dialogs, &count](QDialog *dialog) {
        ++dialogs;
        dialog->reject();
        whenShown<QDialog>(count);
    };
    whenShown<QDialog>(count);
    // Brings the list's tab to the front in every tab widget that holds it, so the list is visible
    // and can take focus.
    const auto showTabOf = [&page](QWidget *list) {
        const QList<QTabWidget *> all = page.findChildren<QTabWidget *>();
        for (QTabWidget *tabs : all) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(list)) {
                    tabs->setCurrentIndex(i);
                }
            }
        }
        QVERIFY(list->isVisible());
    };
    int pressed = 0;
    // Presses at 200, 300, … 1000 ms: three keys on each of the three lists, 100 ms apart.
    int delay = 200;
    for (AddEditDelTreeWidget *list : lists) {
        for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Space}) {
            QTimer::singleShot(delay, &page, [list, key, &pressed, &showTabOf]() {
                showTabOf(list);
                list->setFocus();
                QTest::keyClick(list, key);
                ++pressed;
            });
            delay += 100;
        }
    }
    // change() returns only when the store ends; all nine presses must have come during it, so the
    // late answers must make it last past the last press at 1000 ms.
    page.change();
    QCOMPARE(pressed, 9);
    // No key opened a dialog, and no row was added or removed.
    QCOMPARE(dialogs, 0);
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("MaxJobs 800\n"));
    for (int i = 0; i < lists.size(); ++i) {
        QCOMPARE(lists.at(i)->topLevelItemCount(), rows.at(i));
    }
    // After the store the keys work again: Insert opens the location dialog.
    showTabOf(lists.first());
    lists.first()->setFocus();
    QTest::keyClick(lists.first(), Qt::Key_Insert);
    QCOMPARE(dialogs, 1);
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

// A temporary directory that cannot be made: loading still works, and storing is refused with one
// error.
void ServerAccessTest::unwritableTemporaryDirectory()
{
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), serverText("MaxJobs 700\n")));
    // A plain file where a directory is expected.
    const QString notADirectory = m_tmp.filePath(QStringLiteral("file"));
    QFile blocker(notADirectory);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Root may write anywhere; a temporary directory that is a file fails for everyone.
    qputenv("TMPDIR", QFile::encodeName(notADirectory));

    // The file travels in memory: a load needs no temporary file.
    CupsConfigurationModule page;
    page.access();
    QCOMPARE(messageCount(page), 0);
    QVERIFY(page.session()->isLoaded());

    // The scheduler's check needs its scratch files; without them nothing is stored.
    const QByteArray before = TestScheduler::serverFile(QStringLiteral("open"));
    widget<QSpinBox>(page, "sbMaxJobs")->setValue(701);
    // The store fails before anything reaches the server.
    page.change();
    // TMPDIR and the blocking file are put back before the checks, so a failed check, which
    // returns at once, still leaves cleanup an empty m_tmp and the usual TMPDIR.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QFile::remove(notADirectory);
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Nothing was stored: the new configuration could not be checked")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QStringLiteral("Free some space")), qPrintable(errors.first()));
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
    // A refused store leaves the form usable for another try.
    QVERIFY(widget<QTabWidget>(page, "tabWidget")->isEnabled());
}

QTEST_MAIN(ServerAccessTest)

#include "serveraccesstest.moc"
