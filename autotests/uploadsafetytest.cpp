// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A store must never leave the server broken or unreachable, nor overwrite a change that
// someone else made since the page loaded the file.

#include "dialogs/acladddialog.h"
#include "dialogs/aclwidget.h"
#include "dialogs/locationdialog.h"
#include "modaldriver.h"
#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "server/serversession.h"
#include "server/storesequence.h"
#include "server/uploadcheck.h"
#include "testhelpers.h"
#include "testscheduler.h"
#include "widgets/addeditdeltreewidget.h"

#include <KMessageWidget>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// As root, this test runs in a mount namespace of its own (set up before main(), while the
// process has one thread), so that it can lay throwaway folders over the machine's CUPS
// folders and mount a tiny file system without touching anything outside.
const bool s_privateMounts = []() {
    return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

QString describe(const QString &path)
{
    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("missing");
    }
    return QStringLiteral("%1 %2:%3 %4")
        .arg(info.st_mode & 07777, 0, 8)
        .arg(info.st_uid)
        .arg(info.st_gid)
        .arg(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(',')));
}

QByteArray serverText(const QString &name, const QByteArray &extra = QByteArray())
{
    return "# Test server\n" + TestScheduler::listenLine(name)
        + "Browsing No\nWebInterface No\n<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
        + "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" + extra;
}

// Another client's upload: a plain libcups PUT.
bool putFile(const QString &name, const QByteArray &text)
{
    QTemporaryFile file;
    if (!file.open() || file.write(text) != text.size()) {
        return false;
    }
    file.close();
    http_t *http = httpConnect2("127.0.0.1", TestScheduler::port(name), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return false;
    }
    const http_status_t status = cupsPutFile(http, "/admin/conf/cupsd.conf", QFile::encodeName(file.fileName()).constData());
    httpClose(http);
    return status == HTTP_STATUS_CREATED;
}
}

class UploadSafetyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void init();
    void unreachable();
    void badNetmaskThroughTheDialogs();
    void somebodyElsesChange();
    void twoStoresInARow();
    void fileThatAlreadyFailsHere();
    void newFaultInAFileThatFails();
    void checkTouchesNoSystemFolder();
    void temporaryFolderWithHash();
    void checkWithoutVerdict();
    void fullTemporaryFolder();
};

void UploadSafetyTest::init()
{
    TestScheduler::use(QStringLiteral("open"));
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), serverText(QStringLiteral("open"))));
}

void UploadSafetyTest::unreachable()
{
    const QByteArray before = TestScheduler::serverFile(QStringLiteral("open"));
    CupsConfigurationModule page;
    page.access();
    auto listen = page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twListen"));
    listen->setCurrentItem(listen->topLevelItem(0));
    confirmNextRemoval();
    listen->actions().at(2)->trigger();

    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    page.change();
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("no longer be reachable")), qPrintable(errors.first()));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
    QCOMPARE(listen->topLevelItemCount(), 0);
}

void UploadSafetyTest::badNetmaskThroughTheDialogs()
{
    const QByteArray before = TestScheduler::serverFile(QStringLiteral("open"));
    CupsConfigurationModule page;
    page.access();

    // The rule dialog does not take the bad netmask: OK stays off and Enter does nothing.
    bool okWasOff = false;
    bool stayedOpen = false;
    whenShown<LocationDialog>([&okWasOff, &stayedOpen](LocationDialog *dialog) {
        whenShown<AclAddDialog>([&okWasOff, &stayedOpen](AclAddDialog *rule) {
            rule->setResource(QStringLiteral("10.0.0.0/99"));
            okWasOff = !rule->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
            rule->accept();
            stayedOpen = rule->isVisible();
            rule->reject();
        });
        auto rules = dialog->findChild<AclWidget *>()->findChild<AddEditDelTreeWidget *>(QStringLiteral("twACL"));
        rules->actions().at(0)->trigger();
        dialog->accept();
    });
    page.editLocationItem(page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLocation"))->topLevelItem(0));
    QVERIFY(okWasOff && stayedOpen);
    QVERIFY(!page.getOptions(true).toData().contains("10.0.0.0/99"));

    // A file that has one all the same (typed elsewhere) is refused before it reaches the
    // server, by the page's own check, which needs no scheduler on this computer.
    QByteArray bad = page.uploadBytes();
    bad.replace("<Location />\n", "<Location />\n  Allow 10.0.0.0/99\n");
    QVERIFY(bad.contains("Allow 10.0.0.0/99"));
    StoreSequence sequence;
    const StoreSequence::Outcome outcome = sequence.run(page.session()->serverBytes(), ConfigNode::fromData(bad), bad);
    QVERIFY(!outcome.stored);
    QStringList errors;
    for (const StoreSequence::Message &message : outcome.messages) {
        errors << message.text;
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("Allow 10.0.0.0/99: The prefix of 10.0.0.0/99 is above 32.")), qPrintable(errors.first()));
    QVERIFY(!errors.first().contains(QStringLiteral("banner")));
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
    QVERIFY(TestScheduler::isRunning(QStringLiteral("open")));
    QVERIFY(!TestScheduler::fetch(QStringLiteral("open")).isEmpty());
}

void UploadSafetyTest::somebodyElsesChange()
{
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    QVERIFY(putFile(QStringLiteral("open"), serverText(QStringLiteral("open"), "MaxJobs 111\n")));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));

    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(42);
    page.change();
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("changed since it was loaded")), qPrintable(errors.first()));
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("MaxJobs 111\n"));
    QVERIFY(!TestScheduler::serverFile(QStringLiteral("open")).contains("MaxCopies"));

    page.access();
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->value(), 111);
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(42);
    page.change();
    QCOMPARE(page.messagesManager()->messages().size(), 0);
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    QVERIFY(stored.contains("MaxJobs 111\n") && stored.contains("MaxCopies 42\n"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

void UploadSafetyTest::twoStoresInARow()
{
    CupsConfigurationModule page;
    page.access();
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(10);
    page.change();
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(20);
    page.change();
    QCOMPARE(page.messagesManager()->messages().size(), 0);
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("MaxCopies 20\n"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

void UploadSafetyTest::fileThatAlreadyFailsHere()
{
    // A scheduler of its own: the file it is given is one this machine's cupsd rejects.
    const QString name = QStringLiteral("strict");
    const TestScheduler::Own scheduler(name);
    QVERIFY(scheduler.started());
    TestScheduler::use(name);
    QVERIFY(TestScheduler::setServerFile(name, serverText(name, "NotADirectiveHere 1\n")));

    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(7);
    page.change();
    const QStringList warnings = messages(page, KMessageWidget::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("does not accept the configuration as it was loaded")), qPrintable(warnings.first()));
    QVERIFY(TestScheduler::serverFile(name).contains("MaxCopies 7\n"));
    // This scheduler treats the unknown line as fatal when it reloads: it stops, and the
    // page says so instead of reporting success.
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("afterwards nothing accepts connections there any more: the scheduler has stopped")),
             qPrintable(errors.first()));
    QVERIFY(!TestScheduler::isRunning(name));
}

void UploadSafetyTest::newFaultInAFileThatFails()
{
    // The loaded file already fails this machine's check; an edit that adds a fault of its own
    // is refused, one that adds none is let through with a warning.
    const QByteArray loaded = "Listen 127.0.0.1:631\nNotADirectiveHere 1\n";
    const UploadCheck::Verdict same = UploadCheck::checkWithScheduler(loaded, loaded + "MaxCopies 7\n");
    QCOMPARE(same.result, UploadCheck::Verdict::Warned);
    const UploadCheck::Verdict worse = UploadCheck::checkWithScheduler(loaded, "MaxJobs abc\n" + loaded);
    QCOMPARE(worse.result, UploadCheck::Verdict::Refused);
    QVERIFY2(worse.lines.join(QLatin1Char('\n')).contains(QStringLiteral("MaxJobs")), qPrintable(worse.lines.join(QLatin1Char('\n'))));
}

void UploadSafetyTest::checkTouchesNoSystemFolder()
{
    if (!s_privateMounts) {
        QFAIL("the tests run as root, in a private mount namespace of their own (unshare -m)");
    }
    // Throwaway folders, as restrictive as can be, in place of the real ones.
    QStringList folders;
    for (const char *path : {"/var/spool/cups", "/var/cache/cups", "/run/cups", "/etc/cups", "/var/log/cups"}) {
        const QString folder = QString::fromLatin1(path);
        if (QFileInfo(folder).isDir()) {
            QVERIFY(mount("tmpfs", path, "tmpfs", 0, "mode=0700,uid=0,gid=0,size=1m") == 0);
            folders << folder;
        }
    }
    QVERIFY(!folders.isEmpty());
    QStringList before;
    for (const QString &folder : qAsConst(folders)) {
        before << describe(folder);
    }

    const UploadCheck::Verdict verdict = UploadCheck::checkWithScheduler(serverText(QStringLiteral("open")), serverText(QStringLiteral("open"), "MaxJobs 5\n"));
    QCOMPARE(verdict.result, UploadCheck::Verdict::Passed);
    QStringList after;
    for (const QString &folder : qAsConst(folders)) {
        after << describe(folder);
    }
    QCOMPARE(after, before);
    for (const QString &folder : qAsConst(folders)) {
        QVERIFY(umount(QFile::encodeName(folder).constData()) == 0);
    }
}

void UploadSafetyTest::temporaryFolderWithHash()
{
    // A temporary folder whose path holds "#": its scratch cups-files.conf must not name the
    // folder before the "#", which belongs to someone else (as root the check would make it
    // its own).
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString other = top.filePath(QStringLiteral("before"));
    const QString odd = top.filePath(QStringLiteral("before#after"));
    QVERIFY(QDir().mkpath(other) && QDir().mkpath(odd));
    QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (::geteuid() == 0) {
        QCOMPARE(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
    }
    const QFileInfo was(other);
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(odd));
    const UploadCheck::Verdict verdict = UploadCheck::checkWithScheduler(serverText(QStringLiteral("open")), serverText(QStringLiteral("open"), "MaxJobs 5\n"));
    qputenv("TMPDIR", saved);
    QCOMPARE(verdict.result, UploadCheck::Verdict::Passed);
    const QFileInfo now(other);
    QCOMPARE(now.ownerId(), was.ownerId());
    QCOMPARE(now.permissions(), was.permissions());
    QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void UploadSafetyTest::checkWithoutVerdict()
{
    // A check that cannot finish in time gives no verdict, and the store does not go ahead.
    // (A large file, so that even a fast machine cannot check it within the millisecond.)
    QByteArray large = serverText(QStringLiteral("open"));
    for (int i = 0; i < 20000; ++i) {
        large += "# a long file\nMaxJobs 5\n";
    }
    const UploadCheck::Verdict verdict = UploadCheck::checkWithScheduler(large, large, 1);
    QCOMPARE(verdict.result, UploadCheck::Verdict::Unavailable);
    QVERIFY2(verdict.reason.contains(QStringLiteral("too large to check in time")), qPrintable(verdict.reason));
}

void UploadSafetyTest::fullTemporaryFolder()
{
    if (!s_privateMounts) {
        QFAIL("the tests run as root, in a private mount namespace of their own (unshare -m)");
    }
    QTemporaryDir dir;
    QVERIFY(mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=8k") == 0);
    QFile filler(dir.filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(1024, 'x')) > 0 && filler.flush()) { }
    filler.close();
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));

    const QByteArray before = TestScheduler::serverFile(QStringLiteral("open"));
    CupsConfigurationModule page;
    page.access();
    QVERIFY(page.session()->isLoaded());
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxCopies"))->setValue(42);
    page.change();
    qputenv("TMPDIR", oldTmp);
    QVERIFY(umount(QFile::encodeName(dir.path()).constData()) == 0);

    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("could not be checked")) && errors.first().contains(QStringLiteral("Free some space")),
             qPrintable(errors.first()));
    QCOMPARE(TestScheduler::serverFile(QStringLiteral("open")), before);
}

QTEST_MAIN(UploadSafetyTest)

#include "uploadsafetytest.moc"
