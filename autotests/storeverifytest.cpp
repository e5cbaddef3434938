// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What the administrator sees around a store: the preview of the upload, the server's file,
// the check that the server came back with it, and the backups that undo a store.

#include "config/confignode.h"
#include "config/filediff.h"
#include "loadedpage.h"
#include "modaldriver.h"
#include "page/changeswindow.h"
#include "page/cups_configuration_module.h"
#include "page/restoredialog.h"
#include "pagemessages.h"
#include "renamenote.h"
#include "responder.h"
#include "server/backups.h"
#include "server/serversession.h"
#include "server/servertransfer.h"
#include "server/storesequence.h"
#include "server/uploadcheck.h"
#include "testhelpers.h"
#include "testscheduler.h"

#include <KMessageWidget>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cups/cups.h>

namespace
{
// The preview's texts, read from the window the page opens.
struct Preview {
    QString summary;
    QString changes;
    QString serverFile;
    int marked = 0;
};

Preview preview(CupsConfigurationModule &page)
{
    Preview seen;
    whenShown<ChangesWindow>([&seen](ChangesWindow *window) {
        seen.summary = window->findChild<QLabel *>(QStringLiteral("lChangesSummary"))->text();
        seen.changes = window->findChild<QPlainTextEdit *>(QStringLiteral("teChanges"))->toPlainText();
        auto file = window->findChild<QPlainTextEdit *>(QStringLiteral("teServerFile"));
        seen.serverFile = file->toPlainText();
        seen.marked = file->extraSelections().size();
        // ZARVO_PREVIEW_SHOT=FILE.png keeps a picture of the window (the README's).
        if (qEnvironmentVariableIsSet("ZARVO_PREVIEW_SHOT") && !seen.changes.isEmpty()) {
            window->grab().save(qEnvironmentVariable("ZARVO_PREVIEW_SHOT"));
        }
        window->reject();
    });
    page.findChild<QPushButton *>(QStringLiteral("pbShowChanges"))->click();
    return seen;
}

// The lines a unified diff adds and removes, without its head and hunk lines.
QStringList changedLines(const QString &diff)
{
    QStringList lines;
    const QStringList all = diff.split(QLatin1Char('\n'));
    for (const QString &line : all) {
        if ((line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-'))) && !line.startsWith(QLatin1String("+++"))
            && !line.startsWith(QLatin1String("---"))) {
            lines << line;
        }
    }
    return lines;
}
}

class StoreVerifyTest : public QObject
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
    void previewIsTheStore();
    void nothingToStore();
    void restoreUndoesAStore();
    void defaultsAreNamedApart();
    void backupsArePruned();
    void restoreOfManyQueues();
    void backupsFollowTheServer();
    void serverThatDoesNotComeBack();
    void serverThatNoLongerLetsUsRead();
    void storeThatCutsThePageOff();
    void ignoredLinesAreTold();
    void portOutOfRange_data();
    void portOutOfRange();
    void complaintsInLog();
    void complaintsOfALongLog();
    void olderServerIgnoresANewLine();
    void stricterHereThanThere_data();
    void stricterHereThanThere();
    void reloadKnown_data();
    void reloadKnown();

private:
    QTemporaryDir m_dataHome;
};

void StoreVerifyTest::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    QVERIFY(TestScheduler::port(QStringLiteral("open")) > 0);
}

void StoreVerifyTest::init()
{
    TestScheduler::use(QStringLiteral("open"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

void StoreVerifyTest::previewIsTheStore()
{
    // A default the store drops, an edit, and a comment that stays.
    const QByteArray loaded = TestScheduler::openServerText("MaxJobs 700\nKeepAlive Yes\n");
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), loaded));
    CupsConfigurationModule page;
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("pbShowChanges"))->isEnabled());
    page.access();
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("pbShowChanges"))->isEnabled());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(800);

    const Preview seen = preview(page);
    QVERIFY2(seen.summary.startsWith(QStringLiteral("Apply would make these changes")), qPrintable(seen.summary));
    QCOMPARE(seen.serverFile + QLatin1Char('\n'), QString::fromLatin1(loaded));
    QCOMPARE(seen.marked, 0);

    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY2(page.findChild<QLabel *>(QStringLiteral("lbState"))->text().endsWith(QStringLiteral("Stored; the server is running with the new configuration")),
             qPrintable(page.findChild<QLabel *>(QStringLiteral("lbState"))->text()));
    // The preview showed exactly what the server holds now: the edit, the default left out and
    // the log size the page writes.
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), TestScheduler::openServerText("MaxJobs 800\nMaxLogSize 1m\n"));
    QCOMPARE(changedLines(seen.changes),
             QStringList({QStringLiteral("-MaxJobs 700"), QStringLiteral("-KeepAlive Yes"), QStringLiteral("+MaxJobs 800"), QStringLiteral("+MaxLogSize 1m")}));

    // The file the server held before is the newest backup, byte for byte.
    const QList<Backups::Entry> backups = Backups::list(ServerTransfer::currentServerName());
    QVERIFY(!backups.isEmpty());
    QFile backup(backups.first().path);
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), loaded);
}

void StoreVerifyTest::nothingToStore()
{
    LoadedPage page(TestScheduler::openServerText("MaxJobs 700\nMaxLogSize 2m\n"));
    QVERIFY(page.isLoaded());
    Preview seen = preview(page);
    QCOMPARE(seen.changes, QString());
    QVERIFY2(seen.summary.startsWith(QStringLiteral("Nothing to store")), qPrintable(seen.summary));

    // A line the reader cannot understand is marked in the server's file, and the preview
    // shows that a store would not keep it.
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), TestScheduler::openServerText("MaxJobs 700\nMaxLogSize 2m\n</Nothing>\n")));
    page.access();
    seen = preview(page);
    QCOMPARE(seen.marked, 1);
    QVERIFY(seen.serverFile.contains(QStringLiteral("</Nothing>")));
    QCOMPARE(changedLines(seen.changes), QStringList{QStringLiteral("-</Nothing>")});
}

void StoreVerifyTest::defaultsAreNamedApart()
{
    // The page leaves out a loaded line that holds the scheduler's default once anything is
    // stored; the state line and the preview say so apart from the edit.
    LoadedPage page(TestScheduler::openServerText("MaxJobs 500\nMaxCopies 100\n"));
    QVERIFY(page.isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(12);
    auto state = page.findChild<QLabel *>(QStringLiteral("lbState"));
    // The page also writes the scheduler's default log size, which the file does not name.
    QTRY_VERIFY2(state->text().endsWith(QStringLiteral("Not stored yet: your edits change 1 line; 1 more line holds a default and is left out; 1 line "
                                                       "holding a default is written")),
                 qPrintable(state->text()));
    const Preview seen = preview(page);
    QVERIFY2(seen.summary.endsWith(QStringLiteral(" 1 line is left out because it holds the scheduler's default: MaxJobs 500. 1 line is written that "
                                                  "holds the scheduler's default: MaxLogSize 1m.")),
             qPrintable(seen.summary));
    QCOMPARE(
        changedLines(seen.changes),
        QStringList({QStringLiteral("-MaxJobs 500"), QStringLiteral("-MaxCopies 100"), QStringLiteral("+MaxCopies 12"), QStringLiteral("+MaxLogSize 1m")}));
}

void StoreVerifyTest::restoreUndoesAStore()
{
    // A file the page writes back as it is, so that nothing is pending after the load.
    LoadedPage page(TestScheduler::openServerText("MaxJobs 700\n"));
    QVERIFY(page.isLoaded());
    const QByteArray before = page.uploadBytes();
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
    page.access();
    QCOMPARE(page.session()->serverBytes(), before);
    auto state = page.findChild<QLabel *>(QStringLiteral("lbState"));
    const QString loaded = state->text();
    // The state line follows the edits as Show Changes would, and goes back when they are undone.
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(900);
    QTRY_VERIFY2(state->text().endsWith(QStringLiteral("Not stored yet: 1 line would change")), qPrintable(state->text()));
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(12);
    QTRY_VERIFY2(state->text().endsWith(QStringLiteral("Not stored yet: 2 lines would change")), qPrintable(state->text()));
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(9999);
    QTRY_VERIFY2(state->text().endsWith(QStringLiteral("Not stored yet: 1 line would change")), qPrintable(state->text()));
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(700);
    QTRY_COMPARE(state->text(), loaded);
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(900);
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\nMaxJobs 900\n"));
    QTRY_VERIFY2(state->text().endsWith(QStringLiteral("Stored; the server is running with the new configuration")), qPrintable(state->text()));

    // The newest backup is offered first, with what restoring it would change.
    QString summary;
    QString changes;
    QDateTime saved;
    whenShown<RestoreDialog>([&](RestoreDialog *dialog) {
        saved = dialog->chosenTime();
        summary = dialog->findChild<QLabel *>(QStringLiteral("lRestoreSummary"))->text();
        changes = dialog->findChild<QPlainTextEdit *>(QStringLiteral("teRestoreChanges"))->toPlainText();
        dialog->findChild<QPushButton *>(QStringLiteral("pbRestoreChosen"))->click();
    });
    page.findChild<QPushButton *>(QStringLiteral("pbRestore"))->click();
    QCOMPARE(summary, QStringLiteral("Restoring this backup would make these changes:"));
    QVERIFY(changedLines(changes).contains(QStringLiteral("-MaxJobs 900")));
    QVERIFY(changedLines(changes).contains(QStringLiteral("+MaxJobs 700")));

    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
    // It says which backup came back, by its local time.
    QVERIFY(saved.isValid() && qAbs(saved.secsTo(QDateTime::currentDateTime())) < 60);
    QTRY_VERIFY2(state->text().endsWith(QStringLiteral("Restored the backup of %1. Stored; the server is running with the new configuration")
                                            .arg(QLocale().toString(saved, QLocale::ShortFormat))),
                 qPrintable(state->text()));
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->value(), 700);
    QCOMPARE(page.session()->serverBytes(), before);
}

void StoreVerifyTest::backupsArePruned()
{
    const QString server = QStringLiteral("prune.example:631");
    QString error;
    for (int i = 0; i < Backups::keptPerServer + 5; ++i) {
        QVERIFY(!Backups::save(server, "Listen *:" + QByteArray::number(i) + "\n", &error).isEmpty());
    }
    const QList<Backups::Entry> kept = Backups::list(server);
    QCOMPARE(kept.size(), Backups::keptPerServer);
    QFile newest(kept.first().path);
    QVERIFY(newest.open(QIODevice::ReadOnly));
    QCOMPARE(newest.readAll(), QByteArray("Listen *:24\n"));
    // The oldest kept is the one the newer ones left: by its bytes, not only its size.
    QFile oldest(kept.last().path);
    QVERIFY(oldest.open(QIODevice::ReadOnly));
    QCOMPARE(oldest.readAll(), "Listen *:" + QByteArray::number(24 - Backups::keptPerServer + 1) + "\n");
    // Another server's backups live apart.
    QVERIFY(Backups::folder(server) != Backups::folder(QStringLiteral("other:631")));
}

void StoreVerifyTest::restoreOfManyQueues()
{
    // A policy rename moved 3,000 queues: Restore... stays within a small screen, with its
    // buttons in reach, and says how many queues it gives back.
    const QString server = QStringLiteral("many-queues.example:631");
    const Backups::Note note = renameNote(server, 3000);
    QString error;
    QVERIFY2(!Backups::save(server, "Listen *:631\n", &error, note).isEmpty(), qPrintable(error));
    RestoreDialog dialog(server, "Listen *:631\nMaxJobs 5\n");
    dialog.show();
    auto list = dialog.findChild<QTreeWidget *>(QStringLiteral("twBackups"));
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("chbRestoreQueues"))->text().remove(QLatin1Char('&')),
             QStringLiteral("Also give the 3,000 queues back their earlier policies:"));
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("lwRestoreQueues"))->count(), 3000);
    QVERIFY2(dialog.minimumSizeHint().height() <= 600 && dialog.sizeHint().height() <= 768, qPrintable(QString::number(dialog.sizeHint().height())));
    dialog.resize(800, 600);
    QTest::qWait(10);
    auto restore = dialog.findChild<QPushButton *>(QStringLiteral("pbRestoreChosen"));
    QVERIFY(restore->isVisible());
    QVERIFY(dialog.rect().contains(QRect(restore->mapTo(&dialog, QPoint(0, 0)), restore->size())));
}

void StoreVerifyTest::backupsFollowTheServer()
{
    // A store moves a scheduler of its own to another address: its backups are found from
    // there, with the address they were taken at, and every server's on request.
    const QString name = QStringLiteral("moving");
    const TestScheduler::Own scheduler(name);
    QVERIFY(scheduler.started());
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    const QByteArray moved = "127.0.0.2:" + QByteArray::number(probe.serverPort());
    probe.close();
    const QString before = QString::fromLatin1(TestScheduler::address(name));
    const QByteArray rest =
        "<Location />\n  Order allow,deny\n  Allow 127.0.0.0/8\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QByteArray first = TestScheduler::listenLine(name) + rest;
    QVERIFY(TestScheduler::setServerFile(name, first));
    const QByteArray second = "Listen " + moved + "\n" + rest;
    StoreSequence sequence;
    sequence.setTarget(ServerTransfer::Target{"127.0.0.1", TestScheduler::port(name), 0, QByteArray()});
    const StoreSequence::Outcome outcome = sequence.run(first, ConfigNode::fromData(second), second);
    QVERIFY(outcome.stored);
    QCOMPARE(TestScheduler::serverFile(name), second);

    RestoreDialog dialog(QString::fromLatin1(moved), second);
    auto list = dialog.findChild<QTreeWidget *>(QStringLiteral("twBackups"));
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(3), before);
    QCOMPARE(dialog.chosenBytes(), first);
    // Another server's backups come only on request.
    QString error;
    QVERIFY2(!Backups::save(QStringLiteral("elsewhere.example:631"), "Listen *:631\n", &error).isEmpty(), qPrintable(error));
    QCOMPARE(list->topLevelItemCount(), 1);
    dialog.findChild<QCheckBox *>(QStringLiteral("chbAllServers"))->setChecked(true);
    QVERIFY(list->topLevelItemCount() >= 2);
}

void StoreVerifyTest::serverThatDoesNotComeBack()
{
    // Takes the upload and then closes every connection unanswered: it may be still busy,
    // so the page waits the server's ReloadTimeout and a margin, and advises no rollback.
    const QByteArray file = "Listen 127.0.0.1:631\nReloadTimeout 2\nMaxJobs 700\n";
    QAtomicInt stored;
    Responder responder([&file, &stored](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (stored.loadRelaxed()) {
            socket.close();
        } else if (request.startsWith("GET ")) {
            socket.write(Responder::fileAnswer(file));
        } else if (request.startsWith("PUT ")) {
            socket.write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
            stored.storeRelaxed(1);
        }
    });
    cupsSetServer(responder.address().constData());
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(800);
    QElapsedTimer timer;
    timer.start();
    page.change();
    const qint64 took = timer.elapsed();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    const QStringList warnings = messages(page, KMessageWidget::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("did not answer within 45 seconds afterwards")), qPrintable(warnings.first()));
    QVERIFY2(warnings.first().contains(Backups::folder(QString::fromLatin1(responder.address()))), qPrintable(warnings.first()));
    QVERIFY2(!warnings.first().contains(QStringLiteral("cupsd.conf.O")), qPrintable(warnings.first()));
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("lbState"))->text().endsWith(QStringLiteral("Stored; the server has not answered since")));
    qInfo() << "gave up after" << took << "ms";
    QVERIFY(took >= 45000 && took < 45000 + StoreSequence::s_requestLimit);
}

void StoreVerifyTest::storeThatCutsThePageOff()
{
    // A scheduler of its own: the stored file makes it listen where nobody reaches it.
    const QString name = QStringLiteral("cutoff");
    const TestScheduler::Own scheduler(name);
    QVERIFY(scheduler.started());
    TestScheduler::use(name);
    const QByteArray before = TestScheduler::listenLine(name) + "<Location />\n  Order allow,deny\n</Location>\n"
                                                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    QVERIFY(TestScheduler::setServerFile(name, before));
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    auto listen = page.findChild<QTreeWidget *>(QStringLiteral("twListen"));
    QCOMPARE(listen->topLevelItemCount(), 1);
    listen->topLevelItem(0)->setText(0, QStringLiteral("10.99.99.99:%1").arg(TestScheduler::port(name)));

    // Cancel, the default answer, stores nothing.
    QString question;
    whenShown<QMessageBox>([&question](QMessageBox *box) {
        question = box->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    page.change();
    QVERIFY2(question.startsWith(QStringLiteral("The new configuration no longer listens on %1,").arg(QString::fromLatin1(TestScheduler::address(name)))),
             qPrintable(question));
    QCOMPARE(TestScheduler::serverFile(name), before);
    QVERIFY(page.uploadBytes().contains("Listen 10.99.99.99:"));

    // Stored anyway: the server is gone for this page, and the message says how to recover.
    whenShown<QMessageBox>([](QMessageBox *box) {
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
                button->click();
            }
        }
    });
    page.change();
    QVERIFY(TestScheduler::serverFile(name).contains("Listen 10.99.99.99:"));
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("cupsd.conf.O beside cupsd.conf) over cupsd.conf and restart the scheduler"))
                 && errors.first().contains(Backups::folder(QString::fromLatin1(TestScheduler::address(name)))),
             qPrintable(errors.first()));
    // A later failure adds to that message instead of replacing it.
    const QString recovery = errors.first();
    page.access();
    const QStringList later = messages(page, KMessageWidget::Error);
    QCOMPARE(later.size(), 2);
    QCOMPARE(later.first(), recovery);
}

void StoreVerifyTest::serverThatNoLongerLetsUsRead()
{
    // A scheduler of its own, since the stored file locks its configuration behind a password.
    const QString name = QStringLiteral("locked");
    const TestScheduler::Own scheduler(name);
    QVERIFY(scheduler.started());
    TestScheduler::use(name);
    QVERIFY(TestScheduler::setServerFile(name,
                                         TestScheduler::listenLine(name)
                                             + "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"));
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    auto locations = page.findChild<QTreeWidget *>(QStringLiteral("twLocation"));
    const ConfigNode locked = ConfigNode::fromData("<Location /admin/conf>\n  AuthType Basic\n  Require user @SYSTEM\n</Location>").childNodes().first();
    auto row = new QTreeWidgetItem(locations, {locked.value()});
    row->setData(0, Qt::UserRole, locked.toVariant());

    // The read-back asks for a password once; cancelling it ends the wait at once.
    int prompts = 0;
    const std::function<void(QDialog *)> cancel = [&prompts](QDialog *prompt) {
        ++prompts;
        prompt->reject();
    };
    whenShown<QDialog>(cancel);
    QElapsedTimer timer;
    timer.start();
    page.change();
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(prompts, 1);
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    const QStringList warnings = messages(page, KMessageWidget::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("did not let this page read the configuration back")), qPrintable(warnings.first()));
    QVERIFY(TestScheduler::serverFile(name).contains("<Location /admin/conf>\n  AuthType Basic\n"));
}

QTEST_MAIN(StoreVerifyTest)

#include "storeverifytest.moc"

void StoreVerifyTest::portOutOfRange_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("problem");
    QTest::newRow("listen") << QByteArray("Listen *:70001\n") << QStringLiteral("Listen *:70001: the port 70001 is out of range");
    QTest::newRow("IPv6") << QByteArray("Listen [::1]:0\n") << QStringLiteral("Listen [::1]:0: the port 0 is out of range");
    QTest::newRow("port") << QByteArray("Port 65536\n") << QStringLiteral("Port 65536: the port 65536 is out of range");
    // Other directives with a number are none of this check's business.
    QTest::newRow("not a port") << QByteArray("MaxLogSize 0\nListen *:70001\n") << QStringLiteral("Listen *:70001: the port 70001 is out of range");
    // Known to stop the scheduler, refused even where no scheduler could check it.
    QTest::newRow("host in a network") << QByteArray("<Location /x>\n  Allow 192.168.1.5/24\n</Location>\n")
                                       << QStringLiteral("Allow 192.168.1.5/24: 192.168.1.5/24 names a host, not a network");
    QTest::newRow("unknown block") << QByteArray("<IfModule mod_ssl>\n</IfModule>\n") << QStringLiteral("<IfModule>: the scheduler knows no such block");
}

void StoreVerifyTest::portOutOfRange()
{
    // cupsd -t accepts these, and the scheduler then listens on the port modulo 65536.
    QFETCH(QByteArray, line);
    QFETCH(QString, problem);
    const QByteArray before = TestScheduler::openServerText();
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
    const QByteArray after = before + line;
    StoreSequence sequence;
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(!outcome.stored);
    QCOMPARE(outcome.messages.size(), 1);
    QVERIFY2(outcome.messages.first().text.contains(problem), qPrintable(outcome.messages.first().text));
    QVERIFY(outcome.messages.first().text.count(QStringLiteral("out of range")) <= 1);
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
}

void StoreVerifyTest::ignoredLinesAreTold()
{
    // The scheduler starts from this file ("is OK") but without the listen address it
    // cannot read: the store goes on, and says so, line by line.
    const QByteArray before = TestScheduler::openServerText("MaxJobs 700\n");
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
    const QByteArray after = before + "Listen 999.1.2.3:631\n";
    const int line = after.count('\n');
    StoreSequence sequence;
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(outcome.stored);
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), after);
    QCOMPARE(outcome.messages.size(), 1);
    QCOMPARE(outcome.messages.first().severity, StoreSequence::Message::Warning);
    const QString expected = QStringLiteral("The scheduler will ignore line %1: Bad Listen address 999.1.2.3:631").arg(line);
    QVERIFY2(outcome.messages.first().text.endsWith(QLatin1Char('\n') + expected), qPrintable(outcome.messages.first().text));
    QCOMPARE(outcome.state, QStringLiteral("Stored; the server ignores 1 line of it"));
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
}

void StoreVerifyTest::olderServerIgnoresANewLine()
{
    // This computer's scheduler accepts ReadyPaperSizes; a CUPS 2.2 server does not know it:
    // the store goes on (2.2 ignores such a line) and says so.
    const QByteArray before = TestScheduler::openServerText("MaxJobs 700\n");
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
    const QByteArray after = before + "ReadyPaperSizes A4,Letter\n";
    StoreSequence sequence;
    sequence.setServerVersion(CupsVersions::Version::parse(QStringLiteral("2.2")));
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(outcome.stored);
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    QCOMPARE(outcome.messages.size(), 1);
    QCOMPARE(outcome.messages.first().severity, StoreSequence::Message::Warning);
    QCOMPARE(outcome.messages.first().text,
             QStringLiteral("The server (CUPS 2.2) will ignore line %1: ReadyPaperSizes: new in CUPS 2.4.0; the server's CUPS 2.2 does not know it.")
                 .arg(after.count('\n')));
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
}

void StoreVerifyTest::stricterHereThanThere_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("asked");
    const QString unknown = QStringLiteral("Unknown directive BrowseOrder on line 7 of /tmp/x/cupsd.conf.");
    const QString summary = QStringLiteral("\"/tmp/x/cupsd.conf\" contains errors.");
    QTest::newRow("2.2 ignores it") << QStringList{unknown, summary} << QStringLiteral("2.2") << true;
    QTest::newRow("2.4.16 ignores it") << QStringList{unknown, summary} << QStringLiteral("2.4.16") << true;
    // Debian 12's 2.4.2 stops on it, as this computer's does.
    QTest::newRow("a 2.4.2 may stop") << QStringList{unknown, summary} << QStringLiteral("2.4.2") << false;
    QTest::newRow("a 2.4 may stop") << QStringList{unknown, summary} << QStringLiteral("2.4") << false;
    QTest::newRow("version unknown") << QStringList{unknown, summary} << QString() << false;
    QTest::newRow("another fault too") << QStringList{unknown, QStringLiteral("Bad integer value \"abc\" on line 8 of /tmp/x/cupsd.conf."), summary}
                                       << QStringLiteral("2.2") << false;
}

void StoreVerifyTest::stricterHereThanThere()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, server);
    QFETCH(bool, asked);
    const QString question = StoreSequence::strictnessOnly(lines, CupsVersions::Version::parse(server));
    QCOMPARE(!question.isEmpty(), asked);
    if (asked) {
        QVERIFY2(question.contains(QStringLiteral("BrowseOrder (line 7)")) && question.contains(QStringLiteral("CUPS %1").arg(server)), qPrintable(question));
        return;
    }
    if (server != QLatin1String("2.4.2")) {
        return;
    }
    // Through the store: this computer refuses BrowseOrder; for a 2.2 server it asks, and
    // an answer of no stores nothing.
    const QByteArray before = TestScheduler::openServerText("MaxJobs 700\n");
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), before));
    const QByteArray after = before + "BrowseOrder allow,deny\n";
    if (UploadCheck::checkWithScheduler(before, after).result != UploadCheck::Verdict::Refused) {
        QSKIP("this computer's scheduler does not stop on directives it does not know");
    }
    QStringList questions;
    StoreSequence sequence;
    sequence.setServerVersion(CupsVersions::Version::parse(QStringLiteral("2.2")));
    sequence.setAskToStoreAnyway([&questions](const QString &text) {
        questions << text;
        return false;
    });
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(!outcome.stored);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(QStringLiteral("BrowseOrder (line %1)").arg(after.count('\n'))), qPrintable(questions.first()));
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
    // For a server that may stop on it as well, nobody is asked.
    StoreSequence strict;
    strict.setServerVersion(CupsVersions::Version::parse(QStringLiteral("2.4.2")));
    strict.setAskToStoreAnyway([&questions](const QString &text) {
        questions << text;
        return true;
    });
    QVERIFY(!strict.run(before, ConfigNode::fromData(after), after).stored);
    QCOMPARE(questions.size(), 1);
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
}

void StoreVerifyTest::reloadKnown_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QByteArray>("logLine");
    QTest::newRow("partial reload in the log") << QByteArray("LogLevel info\n") << true << QByteArray("] Partial reload complete.");
    // Another port: the scheduler closes its listeners and opens them anew (a full reload
    // here only follows a changed server root or remote port, which a private scheduler on
    // loopback does not have).
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QByteArray port = QByteArray::number(probe.serverPort());
    probe.close();
    QTest::newRow("another listen port") << QByteArray("LogLevel info\nListen 127.0.0.1:" + port + "\n") << true
                                         << QByteArray("] Listening to 127.0.0.1:" + port + " on fd ");
    // The log does not record reloads, or it is not for this page to read: the answer of a
    // new connection is the sign.
    QTest::newRow("log at warn") << QByteArray("LogLevel warn\n") << false << QByteArray();
    QTest::newRow("log refused") << QByteArray("LogLevel info\n<Location /admin/log>\n  AuthType Basic\n  Require user nobody-at-all\n</Location>\n") << false
                                 << QByteArray();
}

void StoreVerifyTest::reloadKnown()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, logged);
    QFETCH(QByteArray, logLine);
    const QString open = QStringLiteral("open");
    const QByteArray before = TestScheduler::openServerText("MaxJobs 700\n");
    QVERIFY(TestScheduler::setServerFile(open, before));
    const QByteArray after = before + extra;
    QFile errorLog(QDir(TestScheduler::directory(open)).filePath(QStringLiteral("log/error_log")));
    const qint64 logSize = QFileInfo(errorLog).size();
    StoreSequence sequence;
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(outcome.stored);
    QCOMPARE(outcome.serverBytes, after);
    QCOMPARE(outcome.reloadLogged, logged);
    QCOMPARE(outcome.state, QStringLiteral("Stored; the server is running with the new configuration"));
    if (!logLine.isEmpty()) {
        QVERIFY(errorLog.open(QIODevice::ReadOnly));
        QVERIFY(errorLog.seek(logSize));
        QVERIFY(errorLog.readAll().contains(logLine));
    }
    // Back to the small file, so that the scheduler listens where it did.
    QVERIFY(sequence.run(after, ConfigNode::fromData(before), before).stored);
}

void StoreVerifyTest::complaintsOfALongLog()
{
    // A log longer than the page reads (its newest 16 MiB) that already holds a complaint the
    // clock does not tell apart from this store's (stamped an hour ahead): only what the
    // scheduler logs after the upload counts. (The scheduler rotates such a log as it reloads:
    // it reads the file with its default MaxLogSize of 1 MiB.)
    const QString open = QStringLiteral("open");
    const QByteArray before = TestScheduler::openServerText("MaxLogSize 0\n");
    // The scheduler runs a file under which it never rotates its log.
    StoreSequence sequence;
    QVERIFY(TestScheduler::setServerFile(open, TestScheduler::openServerText()));
    QVERIFY(sequence.run(TestScheduler::openServerText(), ConfigNode::fromData(before), before).stored);
    QFile errorLog(QDir(TestScheduler::directory(open)).filePath(QStringLiteral("log/error_log")));
    const qint64 logSize = QFileInfo(errorLog).size();
    const auto shorten = qScopeGuard([&errorLog, logSize] {
        errorLog.resize(logSize);
    });
    QVERIFY(errorLog.open(QIODevice::WriteOnly | QIODevice::Append));
    const QByteArray padding = "I [13/Dec/2026:05:10:09 +0000] " + QByteArray(200, 'x') + '\n';
    for (qint64 written = 0; written < 17 * 1024 * 1024; written += padding.size()) {
        QVERIFY(errorLog.write(padding) == padding.size());
    }
    const QString ahead = QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(3600), QStringLiteral("dd/MMM/yyyy:HH:mm:ss"));
    errorLog.write("E [" + ahead.toLatin1() + " +0000] Unknown directive Bogus on line 3 of /etc/cups/cupsd.conf.\n");
    errorLog.close();

    const QByteArray after = before + "MaxJobs 701\n";
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(outcome.stored);
    QCOMPARE(outcome.state, QStringLiteral("Stored; the server is running with the new configuration"));
    for (const StoreSequence::Message &message : outcome.messages) {
        QVERIFY2(!message.text.contains(QStringLiteral("Bogus")), qPrintable(message.text));
    }
    QVERIFY(sequence.run(after, ConfigNode::fromData(before), before).stored);
}

void StoreVerifyTest::complaintsInLog()
{
    const QByteArray log =
        "I [13/Dec/2026:05:10:09 +0000] Listening on 127.0.0.1:631.\n"
        "E [13/Dec/2026:05:10:09 +0000] Bad Listen address old:631 at line 3.\n"
        "I [13/Dec/2026:05:10:11 +0000] Scheduler shutting down due to SIGHUP.\n"
        "E [13/Dec/2026:06:10:11 +0100] Bad Listen address 999.1.2.3:631 at line 12.\n"
        "E [13/Dec/2026:05:10:11.123456 +0000] Unknown directive Bogus on line 14 of /etc/cups/cupsd.conf.\n"
        "E [13/Dec/2026:05:10:12 +0000] Unknown directive Bogus on line 14 of /etc/cups/cupsd.conf.\n"
        "W [13/Dec/2026:05:10:12 +0000] cupsdLoadBanners: Unable to open banner directory \"/usr/share/cups/banners\" at line 1.\n"
        "E [13/Dec/2026:05:10:12 +0000] Unable to open \"/dev/null\": nothing to do with a line\n"
        "E [13/Dec/2026:05:10:12 +0000] Unable to open listen socket for address 127.0.0.1:41001 - Address already in use.\n"
        "I [13/Dec/2026:05:10:12 +0000] Unable to open listen socket for address [v1.::1]:41001 - Address family not supported by protocol.\n";
    const QList<UploadCheck::Complaint> found = UploadCheck::complaintsInLog(log, QDateTime(QDate(2026, 12, 13), QTime(5, 10, 11), Qt::UTC));
    QCOMPARE(found.size(), 3);
    QCOMPARE(UploadCheck::describe(found.at(0)), QStringLiteral("The scheduler will ignore line 12: Bad Listen address 999.1.2.3:631"));
    QCOMPARE(UploadCheck::describe(found.at(1)), QStringLiteral("The scheduler will ignore line 14: Unknown directive Bogus"));
    // A listener it could not open names no line, and the server does not run as the file says.
    QCOMPARE(UploadCheck::describe(found.at(2)), QStringLiteral("The server does not listen on 127.0.0.1:41001: Address already in use"));
}
