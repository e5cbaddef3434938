// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The page's ways past the form, against private schedulers: choosing another server, the
// whole file as text, and the server's logs. With ZARVO_SHOT_DIR set, each window is also
// saved there as a PNG.

#include "page/servertools.h"
#include "dialogs/connectdialog.h"
#include "page/changeswindow.h"
#include "page/cups_configuration_module.h"
#include "page/fileeditor.h"
#include "page/logswindow.h"
#include "server/serverchoice.h"
#include "server/serversession.h"
#include "server/uploadcheck.h"
#include "testhelpers.h"

#include "modaldriver.h"
#include "pagemessages.h"
#include "responder.h"
#include "testscheduler.h"

#include <KSharedConfig>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

#include <csignal>

namespace
{
void shoot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR");
    if (!dir.isEmpty()) {
        window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

QString stateLine(const CupsConfigurationModule &page)
{
    return page.findChild<QLabel *>(QStringLiteral("lbState"))->text();
}

// Answers a question box with one of its standard buttons.
ModalDriver::Step answer(QMessageBox::StandardButton button)
{
    return [button](QWidget *window) {
        auto box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        box->button(button)->click();
    };
}

ModalDriver::Step connectTo(const QByteArray &server)
{
    return [server](QWidget *window) {
        auto dialog = qobject_cast<ConnectDialog *>(window);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("leServer"))->setText(QString::fromLatin1(server));
        dialog->accept();
    };
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitFor(const ModalDriver &steps)
{
    return QTest::qWaitFor([&steps] {
        return steps.isDone();
    });
}
}

class ServerToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void initTestCase();
    void init();
    void cleanupTestCase();
    void connectToAnotherServer();
    void connectToNothing();
    void recentServersFileThatCannotBeUsed();
    void editWholeFile();
    void editorAsksBeforeClosing();
    void editorKeepsUntouchedBytes_data();
    void editorKeepsUntouchedBytes();
    void editFileKeepsTheServersBytes_data();
    void editFileKeepsTheServersBytes();
    void editorAsksWhereApplyAsks();
    void startFromTheDefaultFile();
    void readLogs();
    void logsShowWhatIsThere();
};

void ServerToolsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    KSharedConfig::openConfig(QStringLiteral("zarvo_kcm_cupsrc"))->deleteGroup("Recent Servers");
    QVERIFY(TestScheduler::start(QStringLiteral("second")));
}

// Each test starts on the "open" scheduler with its small file.
void ServerToolsTest::init()
{
    TestScheduler::use(QStringLiteral("open"));
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), TestScheduler::openServerText()));
}

void ServerToolsTest::cleanupTestCase()
{
    TestScheduler::stop(QStringLiteral("second"));
    TestScheduler::use(QStringLiteral("open"));
}

void ServerToolsTest::connectToAnotherServer()
{
    const QString open = QStringLiteral("open");
    const QString second = QStringLiteral("second");
    QVERIFY(TestScheduler::setServerFile(open, TestScheduler::openServerText("MaxJobs 111\n")));
    const QByteArray openBefore = TestScheduler::serverFile(open);
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    auto maxJobs = page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"));
    auto tools = page.findChild<ServerTools *>();
    QVERIFY(tools);

    // Unsaved edits: Cancel keeps the page on its server with them.
    maxJobs->setValue(222);
    {
        ModalDriver steps({connectTo(TestScheduler::address(second)), answer(QMessageBox::Cancel)});
        QVERIFY(!tools->chooseServer());
        QVERIFY(waitFor(steps));
    }
    QCOMPARE(maxJobs->value(), 222);
    QVERIFY2(stateLine(page).contains(QString::fromLatin1(TestScheduler::address(open))), qPrintable(stateLine(page)));

    // Discard: the page loads the second server's file and names it.
    {
        ModalDriver steps({connectTo(TestScheduler::address(second)), answer(QMessageBox::Discard)});
        QVERIFY(tools->chooseServer());
        QVERIFY(waitFor(steps));
    }
    QVERIFY(page.session()->isLoaded());
    QCOMPARE(page.session()->serverBytes(), TestScheduler::serverFile(second));
    QVERIFY2(stateLine(page).contains(QString::fromLatin1(TestScheduler::address(second))), qPrintable(stateLine(page)));
    QVERIFY(messages(page, KMessageWidget::Error).isEmpty());

    // A store goes to the second server alone, and libcups' own settings stay as they were.
    maxJobs->setValue(333);
    page.save();
    QVERIFY2(messages(page, KMessageWidget::Error).isEmpty(), qPrintable(messages(page, KMessageWidget::Error).join(QLatin1Char('\n'))));
    QVERIFY(TestScheduler::serverFile(second).contains("MaxJobs 333\n"));
    QCOMPARE(TestScheduler::serverFile(open), openBefore);
    QCOMPARE(QByteArray(cupsServer()), TestScheduler::address(open).split(':').first());
    QCOMPARE(ippPort(), TestScheduler::port(open));

    // Both servers are offered, the newest first.
    QStringList offered;
    {
        ModalDriver steps({[&offered](QWidget *window) {
            auto dialog = qobject_cast<ConnectDialog *>(window);
            QVERIFY(dialog);
            auto recent = dialog->findChild<QListWidget *>(QStringLiteral("lwRecent"));
            for (int row = 0; row < recent->count(); ++row) {
                offered << recent->item(row)->text();
            }
            shoot(dialog, QStringLiteral("connect-dialog"));
            dialog->reject();
        }});
        QVERIFY(!tools->chooseServer());
        QVERIFY(waitFor(steps));
    }
    QCOMPARE(offered.size(), 2);
    QVERIFY2(offered.at(0).startsWith(QString::fromLatin1(TestScheduler::address(second))), qPrintable(offered.join(QLatin1Char('|'))));
    QVERIFY2(offered.at(1).startsWith(QString::fromLatin1(TestScheduler::address(open))), qPrintable(offered.join(QLatin1Char('|'))));
    // The stored edits left nothing to ask about: back to the first server at once.
    {
        ModalDriver steps({connectTo(TestScheduler::address(open))});
        QVERIFY(tools->chooseServer());
        QVERIFY(waitFor(steps));
        QCOMPARE(steps.handled, 1);
    }
    QCOMPARE(page.session()->serverBytes(), openBefore);

    // The list keeps ten servers, newest first, each once.
    for (int i = 1; i <= 12; ++i) {
        ServerChoice::remember(ServerTransfer::Target{"printhost-" + QByteArray::number(i), 631, ServerTransfer::IfRequested, {}});
    }
    ServerChoice::remember(ServerTransfer::Target{"printhost-5", 631, ServerTransfer::Required, "admin"});
    QList<ServerTransfer::Target> recent = ServerChoice::recent();
    QCOMPARE(recent.size(), ServerChoice::s_recentLimit);
    QCOMPARE(recent.at(0).host, QByteArray("printhost-5"));
    QCOMPARE(recent.at(0).encryption, int(ServerTransfer::Required));
    QCOMPARE(recent.at(0).user, QByteArray("admin"));
    QCOMPARE(recent.at(1).host, QByteArray("printhost-12"));
    QCOMPARE(std::count_if(recent.cbegin(),
                           recent.cend(),
                           [](const ServerTransfer::Target &target) {
                               return target.host == "printhost-5";
                           }),
             1);

    // What the dialog reads from typed server names.
    struct Case {
        const char *typed;
        QByteArray host;
        int port;
    };
    for (const Case &c : {Case{"printhost", "printhost", 631},
                          Case{"printhost:8631", "printhost", 8631},
                          Case{"[::1]:632", "::1", 632},
                          Case{"fe80::1", "fe80::1", 631},
                          Case{" /run/cups/cups.sock ", "/run/cups/cups.sock", 631},
                          Case{"printhost:0", "", 0},
                          Case{"printhost:x", "", 0},
                          Case{"[::1", "", 0},
                          Case{"print host", "", 0},
                          Case{"", "", 0}}) {
        ServerTransfer::Target target;
        QString problem;
        const bool ok = ServerChoice::parse(QString::fromLatin1(c.typed), &target, &problem);
        QCOMPARE(ok, !c.host.isEmpty());
        QCOMPARE(problem.isEmpty(), ok);
        if (ok) {
            QCOMPARE(target.host, c.host);
            QCOMPARE(target.port, c.port);
        }
    }
}

void ServerToolsTest::connectToNothing()
{
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    auto tools = page.findChild<ServerTools *>();
    const int recentBefore = ServerChoice::recent().size();
    // Nothing listens on port 1: the page says so, names that server, and keeps nothing of
    // the last one to store there.
    {
        ModalDriver steps({connectTo("127.0.0.1:1")});
        QVERIFY(tools->chooseServer());
        QVERIFY(waitFor(steps));
    }
    QVERIFY(!page.session()->isLoaded());
    QVERIFY(page.session()->serverBytes().isEmpty());
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("127.0.0.1:1")), qPrintable(errors.first()));
    QVERIFY2(stateLine(page).contains(QStringLiteral("127.0.0.1:1")), qPrintable(stateLine(page)));
    for (const char *name : {"pbEditFile", "pbLogs", "pbShowChanges", "pbRestore"}) {
        QVERIFY(!page.findChild<QPushButton *>(QLatin1String(name))->isEnabled());
    }
    // The form shows nothing of the last file under the new server's name, and Apply
    // stores nothing there.
    auto lines = page.findChild<QTreeWidget *>(QStringLiteral("twListen"));
    QCOMPARE(lines->topLevelItemCount(), 0);
    QCOMPARE(page.findChild<QTreeWidget *>(QStringLiteral("twPolicy"))->topLevelItemCount(), 0);
    for (QCheckBox *box : page.findChildren<QCheckBox *>()) {
        QVERIFY2(box->checkState() == Qt::Unchecked, qPrintable(box->objectName()));
    }
    QVERIFY2(stateLine(page).endsWith(QStringLiteral("Nothing is loaded.")), qPrintable(stateLine(page)));
    page.change();
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), TestScheduler::openServerText());
    // Only servers that answered are offered again; the way back works.
    QCOMPARE(ServerChoice::recent().size(), std::min(recentBefore + 1, int(ServerChoice::s_recentLimit)));
    QVERIFY(ServerChoice::recent().first().port != 1);
    {
        // The refused Apply left the page changed: Connect... asks first.
        ModalDriver steps({connectTo(TestScheduler::address(QStringLiteral("open"))), answer(QMessageBox::Discard)});
        QVERIFY(tools->chooseServer());
        QVERIFY(waitFor(steps));
    }
    QVERIFY(page.session()->isLoaded());
    QVERIFY(lines->topLevelItemCount() > 0);
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->isEnabled());
}

void ServerToolsTest::recentServersFileThatCannotBeUsed()
{
    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("zarvo_kcm_cupsrc"));
    const auto connectAgain = [](CupsConfigurationModule &page) {
        ModalDriver steps({connectTo(TestScheduler::address(QStringLiteral("open")))});
        QVERIFY(page.findChild<ServerTools *>()->chooseServer());
        QVERIFY(waitFor(steps));
        QVERIFY(page.session()->isLoaded());
    };
    {
        // Far larger than ten servers need: neither read nor written, and the page says so.
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write("[Recent Servers]\nServers=printhost:631\n");
        for (int i = 0; i < 20000; ++i) {
            huge.write("# filler line of the recent servers file\n");
        }
        huge.close();
        const QByteArray before = readFile(file);
        QString problem;
        QCOMPARE(ServerChoice::recent(&problem).size(), 0);
        QVERIFY2(problem.contains(file), qPrintable(problem));
        CupsConfigurationModule page;
        page.load();
        connectAgain(page);
        const QStringList warnings = messages(page, KMessageWidget::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("larger than")), qPrintable(warnings.first()));
        QCOMPARE(readFile(file), before);
        QVERIFY(QFile::remove(file));
    }
    {
        // A folder where the file should be: the list cannot be written, and the page says so.
        QVERIFY(QDir().mkpath(file));
        CupsConfigurationModule page;
        page.load();
        connectAgain(page);
        const QStringList warnings = messages(page, KMessageWidget::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("could not be written")) && warnings.first().contains(file), qPrintable(warnings.first()));
        QVERIFY(QDir(file).removeRecursively());
    }
}

void ServerToolsTest::editWholeFile()
{
    const QString open = QStringLiteral("open");
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    // Without edits in the form, the editor starts from the server's own bytes.
    const QByteArray start = page.session()->serverBytes();
    // A wrapper from Apache's files: the scheduler stops at a directive it does not know.
    // After it, a line this scheduler's version (CUPS 2.4) reads only from cups-files.conf.
    const QByteArray wrapper = "<IfModule mod_zarvo.c>\n  MaxJobs 321\n</IfModule>\nSystemGroup lpadmin\n";
    // A directive the form does not show.
    const QByteArray alias = "# typed as text\nServerAlias print.example.com\n";

    QString diff;
    QMap<int, QString> refusedMarks;
    int wrapperLine = 0;
    QString refusedMessage;
    bool stored = false;
    QString storeMessage;
    ModalDriver steps({[&](QWidget *window) {
                           auto editor = qobject_cast<FileEditor *>(window);
                           QVERIFY(editor);
                           LineNumberedEdit *text = editor->editor();
                           text->moveCursor(QTextCursor::End);
                           wrapperLine = text->textCursor().blockNumber() + 1;
                           text->insertPlainText(QString::fromLatin1(wrapper));
                           editor->showChanges();
                           // Refused with its line marked, and nothing stored.
                           QVERIFY(!editor->store());
                           refusedMarks = text->markedLines();
                           refusedMessage = editor->findChild<KMessageWidget *>(QStringLiteral("mwEditor"))->text();
                           shoot(editor, QStringLiteral("file-editor"));
                           text->undo();
                           QCOMPARE(editor->bytes(), start);
                           // What the check said was about the text it saw: it goes with the change.
                           QVERIFY(text->markedLines().isEmpty());
                           QVERIFY(editor->findChild<KMessageWidget *>(QStringLiteral("mwEditor"))->isHidden());
                           text->moveCursor(QTextCursor::End);
                           text->insertPlainText(QString::fromLatin1(alias));
                           stored = editor->store();
                           storeMessage = editor->findChild<KMessageWidget *>(QStringLiteral("mwEditor"))->text();
                       },
                       [&](QWidget *window) {
                           auto changes = qobject_cast<ChangesWindow *>(window);
                           QVERIFY(changes);
                           diff = changes->findChild<QPlainTextEdit *>(QStringLiteral("teChanges"))->toPlainText();
                           changes->reject();
                       }});
    page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->click();
    QVERIFY(waitFor(steps));

    QVERIFY2(diff.contains(QStringLiteral("+<IfModule mod_zarvo.c>\n+  MaxJobs 321\n+</IfModule>")), qPrintable(diff));
    QVERIFY2(refusedMessage.contains(QStringLiteral("does not accept")), qPrintable(refusedMessage));
    QVERIFY2(refusedMarks.value(wrapperLine).contains(QStringLiteral("<IfModule")), qPrintable(QStringList(refusedMarks.values()).join(QLatin1Char('|'))));
    QVERIFY2(refusedMarks.value(wrapperLine + 3).startsWith(QStringLiteral("SystemGroup: CUPS 1.6.2 and later read this only from cups-files.conf")),
             qPrintable(QStringList(refusedMarks.values()).join(QLatin1Char('|'))));
    QVERIFY2(stored, qPrintable(storeMessage));
    QCOMPARE(TestScheduler::serverFile(open), start + alias);
    // The form shows the server's file, with nothing left to apply.
    QCOMPARE(page.session()->serverBytes(), start + alias);
    QVERIFY(page.uploadBytes().contains(alias));
    QVERIFY2(stateLine(page).contains(QStringLiteral("Stored")), qPrintable(stateLine(page)));
}

void ServerToolsTest::editorAsksBeforeClosing()
{
    const QString open = QStringLiteral("open");
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    bool stayedOpen = false;
    bool closed = false;
    ModalDriver steps({[&](QWidget *window) {
                           auto editor = qobject_cast<FileEditor *>(window);
                           QVERIFY(editor);
                           editor->editor()->insertPlainText(QStringLiteral("# typed\n"));
                           // Enter in the find field finds; it neither stores nor closes.
                           auto find = editor->findChild<QLineEdit *>(QStringLiteral("leFind"));
                           find->setText(QStringLiteral("Listen"));
                           find->setFocus();
                           QTest::keyClick(find, Qt::Key_Return);
                           QVERIFY(editor->isVisible());
                           QCOMPARE(editor->editor()->textCursor().selectedText(), QStringLiteral("Listen"));
                           // From the end, the search goes on from the start and says so.
                           editor->editor()->moveCursor(QTextCursor::End);
                           QTest::keyClick(find, Qt::Key_Return);
                           QCOMPARE(editor->editor()->textCursor().selectedText(), QStringLiteral("Listen"));
                           QCOMPARE(editor->findChild<KMessageWidget *>(QStringLiteral("mwEditor"))->text(),
                                    QStringLiteral("The search went on from the start of the text."));
                           // Ctrl+F from the text goes back to the find field.
                           editor->editor()->setFocus();
                           QTest::keySequence(editor->editor(), QKeySequence::Find);
                           QCOMPARE(QApplication::focusWidget(), find);
                           // Escape there ends the search: the field is cleared, the text has
                           // the focus, and nothing asks about closing.
                           QTest::keyClick(find, Qt::Key_Escape);
                           QVERIFY(find->text().isEmpty());
                           QCOMPARE(QApplication::focusWidget(), editor->editor());
                           QVERIFY(editor->isVisible());
                           // From the text, Escape asks before it closes.
                           QTest::keyClick(editor->editor(), Qt::Key_Escape);
                           stayedOpen = editor->isVisible();
                           editor->reject();
                           closed = !editor->isVisible();
                       },
                       answer(QMessageBox::Cancel),
                       answer(QMessageBox::Discard)});
    page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->click();
    QVERIFY(waitFor(steps));
    QVERIFY(stayedOpen);
    QVERIFY(closed);
    QCOMPARE(TestScheduler::serverFile(open), TestScheduler::openServerText());
}

void ServerToolsTest::editorKeepsUntouchedBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    // One comment line for the scheduler, whatever a text widget makes of its characters.
    QTest::newRow("U+2028") << QByteArray("# hidden \xe2\x80\xa8Listen 127.0.0.2:8631\nMaxJobs 5\n");
    QTest::newRow("U+2029") << QByteArray("# hidden \xe2\x80\xa9Listen 127.0.0.2:8631\nMaxJobs 5\n");
    QTest::newRow("U+0085") << QByteArray("# next \xc2\x85Listen 127.0.0.2:8631\nMaxJobs 5\n");
    QTest::newRow("U+FDD0") << QByteArray("# mark \xef\xb7\x90 here\nMaxJobs 5\n");
    QTest::newRow("no-break space") << QByteArray(
        "# a\xc2\xa0"
        "b\nMaxJobs 5\n");
    QTest::newRow("Latin-1 no-break space") << QByteArray(
        "# a\xa0"
        "b\nMaxJobs 5\n");
    QTest::newRow("lines that look alike") << QByteArray("# caf\xe9\n# caf\xc3\xa9\nMaxJobs 5\n");
    QTest::newRow("CR LF blank line") << QByteArray("LogLevel warn\r\n\r\nMaxJobs 5\r\n");
    QTest::newRow("no final line end") << QByteArray("LogLevel warn\nMaxJobs 5");
}

void ServerToolsTest::editorKeepsUntouchedBytes()
{
    QFETCH(QByteArray, file);
    ServerSession session;
    FileEditor editor(file, &session);
    // Nothing typed: nothing to store, the server's bytes as they are.
    QVERIFY(!editor.isEdited());
    QCOMPARE(editor.bytes(), file);
    // A character the text widget would take for a line break or a mark of its own is shown
    // by its name.
    const QString shown = editor.editor()->toPlainText();
    for (const char16_t fragile : {u'\u0085', u'\u2028', u'\u2029', u'\uFDD0'}) {
        QVERIFY2(!shown.contains(QChar(fragile)), qPrintable(QStringLiteral("U+%1 shown as it is").arg(int(fragile), 4, 16, QLatin1Char('0'))));
    }
    // One line typed: that line changes and no other byte does.
    QTextCursor cursor = editor.editor()->document()->find(QStringLiteral("MaxJobs 5"));
    QVERIFY(!cursor.isNull());
    cursor.insertText(QStringLiteral("MaxJobs 6"));
    QVERIFY(editor.isEdited());
    QByteArray expected = file;
    expected.replace("MaxJobs 5", "MaxJobs 6");
    QCOMPARE(editor.bytes(), expected);
}

void ServerToolsTest::editFileKeepsTheServersBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    // The state line once one value is edited in the form, whose writer re-indents and trims
    // what it writes and always writes MaxLogSize; empty: not looked at.
    QTest::addColumn<QString>("state");
    const QByteArray open = TestScheduler::openServerText();
    QTest::newRow("white space only lines, trailing blanks")
        << open + "   \n\t\nMaxCopies 50  \nMaxJobs 5\n"
        << QStringLiteral("your edits change 1 line; 3 more lines only re-indented; 1 line holding a default is written");
    QTest::newRow("mixed line ends") << open + "# dos\r\nMaxCopies 50\r\nMaxJobs 5\n"
                                     << QStringLiteral("your edits change 1 line; 2 more lines only re-indented; 1 line holding a default is written");
    QByteArray crlf = open + "MaxJobs 5\n";
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF") << crlf << QString();
    // The scheduler ends a line at a lone CR too: both halves are comments.
    QTest::newRow("lone CR") << open + "# one\r# two\nMaxJobs 5\n" << QString();
}

void ServerToolsTest::editFileKeepsTheServersBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, state);
    const QString open = QStringLiteral("open");
    QVERIFY(TestScheduler::setServerFile(open, file));
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());

    // Stored without typing: nothing goes to the server.
    QString untyped;
    bool storedUntyped = true;
    ModalDriver unchanged({[&](QWidget *window) {
        auto editor = qobject_cast<FileEditor *>(window);
        QVERIFY(editor);
        storedUntyped = editor->store();
        untyped = editor->findChild<KMessageWidget *>(QStringLiteral("mwEditor"))->text();
        editor->reject();
    }});
    page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->click();
    QVERIFY(waitFor(unchanged));
    QVERIFY(!storedUntyped);
    QCOMPARE(untyped, QStringLiteral("Nothing to store: the text is the server's file as it was loaded."));
    QCOMPARE(TestScheduler::serverFile(open), file);

    // The form's writer re-indents and trims what it writes: those lines are counted apart
    // from the one edit.
    if (!state.isEmpty()) {
        page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(7);
        QTRY_VERIFY2(stateLine(page).endsWith(QStringLiteral("Not stored yet: ") + state), qPrintable(stateLine(page)));
        page.load();
    }

    // One line typed: that line changes and no other byte does.
    bool stored = false;
    ModalDriver typed({[&](QWidget *window) {
        auto editor = qobject_cast<FileEditor *>(window);
        QVERIFY(editor);
        QTextCursor cursor = editor->editor()->document()->find(QStringLiteral("MaxJobs 5"));
        QVERIFY(!cursor.isNull());
        cursor.insertText(QStringLiteral("MaxJobs 6"));
        stored = editor->store();
    }});
    page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->click();
    QVERIFY(waitFor(typed));
    QVERIFY(stored);
    QByteArray expected = file;
    expected.replace("MaxJobs 5", "MaxJobs 6");
    QCOMPARE(TestScheduler::serverFile(open), expected);
}

void ServerToolsTest::editorAsksWhereApplyAsks()
{
    // A server of an older series ignores a directive this computer's scheduler stops on:
    // Store asks, as Apply does, and Cancel stores nothing.
    const QByteArray file = TestScheduler::openServerText("MaxJobs 700\n");
    Responder older([&file](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (request.startsWith("GET /admin/conf/cupsd.conf ")) {
            socket.write("HTTP/1.1 200 OK\r\nServer: CUPS/2.2 IPP/2.1\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(file.size())
                         + "\r\n\r\n" + file);
        } else {
            socket.write("HTTP/1.1 404 Not Found\r\nServer: CUPS/2.2 IPP/2.1\r\nContent-Length: 0\r\n\r\n");
        }
    });
    cupsSetServer(older.address().constData());
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    QCOMPARE(page.session()->serverVersion().version.text(), QStringLiteral("2.2"));
    if (UploadCheck::checkWithScheduler(file, file + "BrowseOrder allow,deny\n").result != UploadCheck::Verdict::Refused) {
        QFAIL("this computer's scheduler is expected to stop on directives it does not know (CUPS 2.4)");
    }
    QString question;
    bool stored = true;
    ModalDriver steps({[&](QWidget *window) {
                           auto editor = qobject_cast<FileEditor *>(window);
                           QVERIFY(editor);
                           editor->editor()->moveCursor(QTextCursor::End);
                           editor->editor()->insertPlainText(QStringLiteral("BrowseOrder allow,deny\n"));
                           stored = editor->store();
                           editor->reject();
                       },
                       [&](QWidget *window) {
                           auto box = qobject_cast<QMessageBox *>(window);
                           QVERIFY(box);
                           question = box->text();
                           box->button(QMessageBox::Cancel)->click();
                       },
                       answer(QMessageBox::Discard)});
    page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->click();
    QVERIFY(waitFor(steps));
    QVERIFY(!stored);
    QVERIFY2(question.contains(QStringLiteral("BrowseOrder (line %1)").arg(file.count('\n') + 1)) && question.contains(QStringLiteral("CUPS 2.2")),
             qPrintable(question));
    QVERIFY(!older.request().contains("PUT "));
}

void ServerToolsTest::startFromTheDefaultFile()
{
    const QString open = QStringLiteral("open");
    // CUPS hands the default file's path to its web interface, whose page is no file.
    {
        ServerTransfer transfer;
        const ServerTransfer::Result fetched = transfer.fetchDefaultFile();
        QVERIFY(!fetched.ok);
        QVERIFY(fetched.data.isEmpty());
        QVERIFY2(fetched.error.contains(QStringLiteral("web page")), qPrintable(fetched.error));
    }
    // A page is known by its type, whatever it starts with; a plain file is taken.
    for (const auto &answer : {qMakePair(QByteArray("text/html; charset=utf-8"), false), qMakePair(QByteArray("text/plain"), true)}) {
        const QByteArray body = "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!-- LogLevel warn -->\n";
        Responder server(Responder::replies(QByteArray(),
                                            "HTTP/1.1 200 OK\r\nContent-Type: " + answer.first + "\r\nContent-Length: " + QByteArray::number(body.size())
                                                + "\r\n\r\n" + body));
        cupsSetServer(server.address().constData());
        ServerTransfer transfer;
        const ServerTransfer::Result fetched = transfer.fetchDefaultFile();
        QCOMPARE(fetched.ok, answer.second);
        QVERIFY2(fetched.ok || fetched.error.contains(QStringLiteral("web page")), qPrintable(fetched.error));
    }
    TestScheduler::use(open);
    // So on this computer the scheduler's installed default file stands in for it.
    QByteArray expected;
    for (const char *path : {"/etc/cups/cupsd.conf.default", "/usr/share/cups/cupsd.conf.default"}) {
        QFile file(QString::fromLatin1(path));
        if (expected.isEmpty() && file.open(QIODevice::ReadOnly)) {
            expected = file.readAll();
        }
    }
    QVERIFY(!expected.isEmpty());
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    const QByteArray start = page.session()->serverBytes();
    QString message;
    QByteArray replaced;
    QByteArray undone;
    ModalDriver steps({[&](QWidget *window) {
        auto editor = qobject_cast<FileEditor *>(window);
        QVERIFY(editor);
        QVERIFY(editor->startFromDefault());
        message = editor->findChild<KMessageWidget *>(QStringLiteral("mwEditor"))->text();
        replaced = editor->bytes();
        editor->editor()->undo();
        undone = editor->bytes();
        editor->reject();
    }});
    page.findChild<QPushButton *>(QStringLiteral("pbEditFile"))->click();
    QVERIFY(waitFor(steps));
    QVERIFY2(message.contains(QStringLiteral("on this computer")), qPrintable(message));
    QCOMPARE(replaced, expected);
    QCOMPARE(undone, start);
    QCOMPARE(TestScheduler::serverFile(open), TestScheduler::openServerText());
}

void ServerToolsTest::logsShowWhatIsThere()
{
    LogView view(true);
    static const char withNul[] =
        "E [13/Dec/2026:05:10:11 +0000] before\0after\n"
        "E [13/Dec/2026:05:10:12 +0000] \xe2\x80\xae reversed\r\n";
    const QByteArray longLine = "E [13/Dec/2026:05:10:13 +0000] " + QByteArray(100000, 'x') + "\n";
    view.setLog(QByteArray(withNul, sizeof(withNul) - 1) + longLine);
    const QStringList shown = view.textView()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 3);
    // The NUL is a visible mark and the text after it is there; a bidi control cannot turn
    // the line round; a very long line is cut with a note.
    QVERIFY2(shown.at(0).endsWith(QStringLiteral("before") + QChar(0x2400) + QStringLiteral("after")), qPrintable(shown.at(0)));
    QVERIFY2(shown.at(1).endsWith(QStringLiteral("<U+202E> reversed")), qPrintable(shown.at(1)));
    QVERIFY(shown.at(2).size() < 5000);
    QVERIFY2(shown.at(2).endsWith(QStringLiteral("more characters of this line not shown]")) && shown.at(2).contains(QStringLiteral("[… 96")),
             qPrintable(shown.at(2).right(80)));
    // The whole line is there on demand.
    QCOMPARE(view.wholeLine(2), QStringLiteral("E [13/Dec/2026:05:10:13 +0000] ") + QString(100000, QLatin1Char('x')));
    QCOMPARE(view.wholeLine(0), shown.at(0));

    // A large log is filtered off the window's thread, and the view holds its newest lines.
    QByteArray large;
    const int count = LogView::s_shownLineLimit + 10000;
    for (int i = 0; i < count; ++i) {
        large += "I [13/Dec/2026:05:10:11 +0000] line " + QByteArray::number(i) + (i % 2 ? " odd\n" : " even\n");
    }
    view.setLog(large);
    QTRY_VERIFY(!view.isFiltering());
    QCOMPARE(view.textView()->blockCount(), LogView::s_shownLineLimit);
    QVERIFY(view.textView()->toPlainText().endsWith(QStringLiteral("line %1 odd").arg(count - 1)));
    QVERIFY2(view.findChild<QLabel *>(QStringLiteral("lLogNote"))->text().contains(QStringLiteral("%1").arg(QLocale().toString(count))),
             qPrintable(view.findChild<QLabel *>(QStringLiteral("lLogNote"))->text()));
    QSignalSpy shownSpy(&view, &LogView::linesShown);
    view.filterField()->setText(QStringLiteral("even"));
    QVERIFY(view.isFiltering());
    QVERIFY(shownSpy.wait(10000));
    QCOMPARE(view.textView()->blockCount(), count / 2);
    QVERIFY(!view.textView()->toPlainText().contains(QStringLiteral("odd")));
}

void ServerToolsTest::readLogs()
{
    const QString open = QStringLiteral("open");
    CupsConfigurationModule page;
    page.load();
    QVERIFY(page.session()->isLoaded());
    auto tools = page.findChild<ServerTools *>();
    page.findChild<QPushButton *>(QStringLiteral("pbLogs"))->click();
    LogsWindow *window = tools->logsWindow();
    QVERIFY(window);
    QTRY_VERIFY(!window->isRefreshing());
    const auto reloads = [window] {
        return window->view(LogsWindow::ErrorLog)->textView()->toPlainText().count(QStringLiteral("No JobPrivateValues defined in policy "));
    };
    const int before = reloads();

    // A reload of the scheduler writes its lines, which Refresh brings.
    QFile pidFile(QDir(TestScheduler::directory(open)).filePath(QStringLiteral("pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    QCOMPARE(::kill(pid_t(pidFile.readAll().trimmed().toInt()), SIGHUP), 0);
    QVERIFY(TestScheduler::waitUntilServing(open));
    QVERIFY(QTest::qWaitFor(
        [&] {
            window->findChild<QPushButton *>(QStringLiteral("pbRefresh"))->click();
            QSignalSpy refreshed(window, &LogsWindow::refreshed);
            return refreshed.wait(5000) && reloads() > before;
        },
        10000));

    // The newest lines are in view; the filter and the levels narrow them.
    LogView *errors = window->view(LogsWindow::ErrorLog);
    QPlainTextEdit *text = errors->textView();
    QCOMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
    QVERIFY(text->toPlainText().contains(QStringLiteral("W [")));
    errors->filterField()->setText(QStringLiteral("jobprivatevalues"));
    const QStringList filtered = text->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(filtered.size(), reloads());
    errors->filterField()->clear();
    errors->levelBox(LogView::Warnings)->setChecked(false);
    QVERIFY(!text->toPlainText().contains(QStringLiteral("W [")));
    QVERIFY(text->toPlainText().contains(QStringLiteral("E [")));
    errors->levelBox(LogView::Warnings)->setChecked(true);
    shoot(window, QStringLiteral("logs-window"));

    // No job has been printed: the page log is not there, and the window says why.
    window->tabs()->setCurrentIndex(LogsWindow::PageLog);
    const QString note = window->view(LogsWindow::PageLog)->findChild<QLabel *>(QStringLiteral("lLogNote"))->text();
    QVERIFY2(note.contains(QStringLiteral("has no such log file")), qPrintable(note));
    window->close();
}

QTEST_MAIN(ServerToolsTest)

#include "servertoolstest.moc"
