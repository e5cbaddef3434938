// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The five switches against libcups' own cupsAdminSetServerSettings: the same file, the same
// switch, and the scheduler must read the same settings from both results, while the page
// keeps every comment. libcups talks to a loopback responder that serves the file and keeps
// what is uploaded.

#include "config/commonsettings.h"
#include "config/accessrules.h"
#include "config/confignode.h"
#include "loadedpage.h"
#include "modaldriver.h"
#include "page/cups_configuration_module.h"
#include "responder.h"
#include "server/serversession.h"
#include "testhelpers.h"
#include "testscheduler.h"

#include <KMessageWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <cups/adminutil.h>
#include <cups/cups.h>

namespace
{
using TestHelpers::corpus;

QByteArray dechunk(const QByteArray &body)
{
    QByteArray result;
    int at = 0;
    while (at < body.size()) {
        const int lineEnd = body.indexOf("\r\n", at);
        if (lineEnd < 0) {
            break;
        }
        const int size = body.mid(at, lineEnd - at).trimmed().toInt(nullptr, 16);
        if (size == 0) {
            break;
        }
        result += body.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return result;
}

// Serves `file` for GET and keeps the body of a PUT in `uploaded`.
Responder::Handler fileServer(const QByteArray &file, QByteArray *uploaded)
{
    return [file, uploaded](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (request.startsWith("GET ")) {
            socket.write(Responder::fileAnswer(file));
            return;
        }
        if (!request.startsWith("PUT ")) {
            socket.write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        socket.write("HTTP/1.1 100 Continue\r\n\r\n");
        QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        while (!body.contains("\r\n0\r\n") && !body.startsWith("0\r\n") && socket.waitForReadyRead(2000)) {
            body += socket.readAll();
        }
        *uploaded = dechunk(body);
        socket.write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
    };
}

http_t *connectTo(const Responder &responder)
{
    const QByteArray address = responder.address();
    return httpConnect2("127.0.0.1", address.mid(address.lastIndexOf(':') + 1).toInt(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 3000, nullptr);
}

// What libcups reads from a file: the five settings.
QMap<QString, QString> cupsRead(const QByteArray &file)
{
    QByteArray unused;
    const Responder responder(fileServer(file, &unused));
    http_t *http = connectTo(responder);
    int count = 0;
    cups_option_t *options = nullptr;
    QMap<QString, QString> settings;
    if (http && cupsAdminGetServerSettings(http, &count, &options)) {
        for (const char *name :
             {CUPS_SERVER_SHARE_PRINTERS, CUPS_SERVER_REMOTE_ANY, CUPS_SERVER_REMOTE_ADMIN, CUPS_SERVER_USER_CANCEL_ANY, CUPS_SERVER_DEBUG_LOGGING}) {
            settings.insert(QString::fromLatin1(name), QString::fromLatin1(cupsGetOption(name, count, options)));
        }
    }
    cupsFreeOptions(count, options);
    httpClose(http);
    return settings;
}

// What libcups' own function uploads for some switches.
QByteArray cupsWrite(const QByteArray &file, const QList<const char *> &names, bool on)
{
    QByteArray uploaded;
    {
        const Responder responder(fileServer(file, &uploaded));
        http_t *http = connectTo(responder);
        cups_option_t *options = nullptr;
        int count = 0;
        for (const char *name : names) {
            count = cupsAddOption(name, on ? "1" : "0", count, &options);
        }
        cupsAdminSetServerSettings(http, count, options);
        cupsFreeOptions(count, options);
        httpClose(http);
    }
    return uploaded;
}

// The rule of a location as the scheduler applies it: its Allow values beyond this machine.
QStringList allows(const QByteArray &file, const QString &path)
{
    QStringList values;
    const ConfigNode root = ConfigNode::fromFileData(file);
    for (const ConfigNode &block : root.childNodes()) {
        if (block.name().compare(QLatin1String("Location"), Qt::CaseInsensitive) != 0 || block.value() != path) {
            continue;
        }
        for (const ConfigNode &line : block.childNodes()) {
            const QString value = line.value().toLower();
            if (line.name().compare(QLatin1String("Allow"), Qt::CaseInsensitive) == 0 && value != QLatin1String("localhost")
                && value != QLatin1String("127.0.0.1")) {
                values << value;
            }
        }
    }
    values.sort();
    return values;
}

QStringList comments(const QByteArray &file)
{
    QStringList lines;
    for (const QByteArray &line : file.split('\n')) {
        if (line.trimmed().startsWith('#')) {
            lines << QString::fromLatin1(line.trimmed());
        }
    }
    return lines;
}

const char *cupsName(CommonSettings::Switch which)
{
    switch (which) {
    case CommonSettings::SharePrinters:
        return CUPS_SERVER_SHARE_PRINTERS;
    case CommonSettings::RemoteAny:
        return CUPS_SERVER_REMOTE_ANY;
    case CommonSettings::RemoteAdmin:
        return CUPS_SERVER_REMOTE_ADMIN;
    case CommonSettings::UserCancelAny:
        return CUPS_SERVER_USER_CANCEL_ANY;
    case CommonSettings::DebugLogging:
        return CUPS_SERVER_DEBUG_LOGGING;
    }
    return "";
}

const char *boxName(CommonSettings::Switch which)
{
    switch (which) {
    case CommonSettings::SharePrinters:
        return "chbSharePrinters";
    case CommonSettings::RemoteAny:
        return "chbRemoteAnyCheckBox";
    case CommonSettings::RemoteAdmin:
        return "chbRemoteAdmin";
    case CommonSettings::UserCancelAny:
        return "chbUserCancelAny";
    case CommonSettings::DebugLogging:
        return "chbDebugLogging";
    }
    return "";
}
}

Q_DECLARE_METATYPE(CommonSettings::Switch)

class CommonSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void likeLibcups_data();
    void likeLibcups();
    void likeCupsctlOnTheStockFile();
    void endToEnd();
    void partialStateIsLeftAlone();
    void widgetsAndSwitchesAgree();
    void noDefaultPolicyAsksFirst();
    void partlyCheckedSwitchAnswersEveryClick();
    void summaryReadsEveryRule_data();
    void summaryReadsEveryRule();
    void internetBoxFollowsTheRootLocation_data();
    void internetBoxFollowsTheRootLocation();
    void listRowsSayWhoMay();
    void summariesReadTheLinesAsTheSchedulerDoes_data();
    void summariesReadTheLinesAsTheSchedulerDoes();
};

void CommonSettingsTest::likeLibcups_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<CommonSettings::Switch>("which");
    const QList<QPair<const char *, CommonSettings::Switch>> switches{
        {"share", CommonSettings::SharePrinters},
        {"admin", CommonSettings::RemoteAdmin},
        {"cancel", CommonSettings::UserCancelAny},
        {"debug", CommonSettings::DebugLogging},
        {"any", CommonSettings::RemoteAny},
    };
    // Rows libcups cannot be compared with:
    // - 007 names particular networks for "/" and "/admin": sharing and remote administration
    //   are partly checked there, which libcups has no word for;
    // - 019 has "Allow all" in /admin/conf, which libcups counts as printing from the
    //   Internet while the page's box reads the location "/" alone.
    const QSet<QString> apart{QStringLiteral("share 007-alpine-docker-commented-limit.conf"),
                              QStringLiteral("admin 007-alpine-docker-commented-limit.conf"),
                              QStringLiteral("any 019-rpi-remote-admin-allow-all.conf")};
    for (const char *file : {"001-openprinting-stock-sample.conf",
                             "017-mint-cupsctl-remote-admin-comments.conf",
                             "019-rpi-remote-admin-allow-all.conf",
                             "007-alpine-docker-commented-limit.conf"}) {
        for (const auto &which : switches) {
            const QString row = QStringLiteral("%1 %2").arg(QLatin1String(which.first), QLatin1String(file));
            if (!apart.contains(row)) {
                QTest::newRow(qPrintable(row)) << corpus(file) << which.second;
            }
        }
    }
    // Sharing on and off again where no location has a rule of its own: off narrows the
    // listening and closes "/" again, as libcups does.
    QTest::newRow("share, a file without locations") << QByteArray("Listen localhost:631\nListen /run/cups/cups.sock\nBrowsing No\n")
                                                     << CommonSettings::SharePrinters;
}

void CommonSettingsTest::likeLibcups()
{
    QFETCH(QByteArray, file);
    QFETCH(CommonSettings::Switch, which);
    QVERIFY(!file.isEmpty());
    // libcups' own function uses the client's port when it opens remote access.
    ippSetPort(631);

    // Both ways: from the file's state to the other one and back again.
    QByteArray current = file;
    for (int round = 0; round < 2; ++round) {
        CupsConfigurationModule page;
        page.setOptions(ConfigNode::fromFileData(current));
        auto box = page.findChild<QCheckBox *>(QLatin1String(boxName(which)));
        QVERIFY(box);
        QVERIFY2(box->checkState() != Qt::PartiallyChecked, "a partly checked switch has no libcups reading to compare with");
        const bool on = !box->isChecked();
        box->click();
        QCOMPARE(box->isChecked(), on);
        const QByteArray ours = page.getOptions(true).toData();
        const QByteArray theirs = cupsWrite(current, {cupsName(which)}, on);
        QVERIFY(!theirs.isEmpty());

        const QMap<QString, QString> ourSettings = cupsRead(ours);
        const QMap<QString, QString> theirSettings = cupsRead(theirs);
        const QString name = QLatin1String(cupsName(which));
        QCOMPARE(ourSettings.value(name), on ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(theirSettings.value(name), ourSettings.value(name));
        // The other switches read as libcups leaves them, except where libcups changes
        // one as a side effect (turning remote administration off also stops sharing):
        // there they keep their state.
        const QMap<QString, QString> before = cupsRead(current);
        for (auto it = ourSettings.constBegin(); it != ourSettings.constEnd(); ++it) {
            QVERIFY2(
                it.value() == theirSettings.value(it.key()) || it.value() == before.value(it.key()),
                qPrintable(
                    QStringLiteral("%1: ours %2, libcups %3, before %4").arg(it.key(), it.value(), theirSettings.value(it.key()), before.value(it.key()))));
        }
        // Every comment of the file is still there.
        const QStringList kept = comments(ours);
        for (const QString &comment : comments(current)) {
            QVERIFY2(kept.contains(comment), qPrintable(comment));
        }
        // The rules of the locations are libcups' too: every one where both agree on every
        // switch, and otherwise those of the switch clicked (libcups' side effect changed
        // the others).
        QList<const char *> paths{"/", "/admin", "/admin/conf"};
        if (ourSettings != theirSettings) {
            paths = which == CommonSettings::RemoteAdmin                                       ? QList<const char *>{"/admin", "/admin/conf"}
                : which == CommonSettings::SharePrinters || which == CommonSettings::RemoteAny ? QList<const char *>{"/"}
                                                                                               : QList<const char *>{};
        }
        // Three differences are the page's own: "Allow all" is added after the rules it
        // overrides (libcups drops them; everyone may, either way) and taken back alone, and a
        // "/" another switch still needs stays as it was, which the summary says.
        const QString summary = page.findChild<QLabel *>(QStringLiteral("lAccessSummary"))->text();
        for (const char *path : paths) {
            const QStringList ourAllows = allows(ours, QLatin1String(path));
            const QStringList theirAllows = allows(theirs, QLatin1String(path));
            const bool everyone = ourAllows.contains(QStringLiteral("all")) && theirAllows.contains(QStringLiteral("all"));
            const bool keptForAnother =
                ourAllows == allows(current, QLatin1String(path)) && summary.contains(QStringLiteral("other computers can still print"));
            // The Internet box takes back only its own "Allow all": "/" is as the file had it.
            const bool ownLineOnly = which == CommonSettings::RemoteAny && round == 1 && ourAllows == allows(file, QLatin1String(path));
            QVERIFY2(ourAllows == theirAllows || everyone || keptForAnother || ownLineOnly,
                     qPrintable(QStringLiteral("round %1, %2: ours %3, libcups %4; %5")
                                    .arg(round)
                                    .arg(QLatin1String(path), ourAllows.join(QLatin1Char(' ')), theirAllows.join(QLatin1Char(' ')), summary)));
        }
        current = ours;
    }
}

void CommonSettingsTest::likeCupsctlOnTheStockFile()
{
    // cupsctl --share-printers --remote-admin --user-cancel-any --debug-logging
    ippSetPort(631);
    const QByteArray stock = corpus("001-openprinting-stock-sample.conf");
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData(stock));
    for (const char *name : {"chbSharePrinters", "chbRemoteAdmin", "chbUserCancelAny", "chbDebugLogging"}) {
        auto box = page.findChild<QCheckBox *>(QLatin1String(name));
        QVERIFY(!box->isChecked());
        box->click();
    }
    const QByteArray ours = page.getOptions(true).toData();
    const QByteArray theirs =
        cupsWrite(stock, {CUPS_SERVER_SHARE_PRINTERS, CUPS_SERVER_REMOTE_ADMIN, CUPS_SERVER_USER_CANCEL_ANY, CUPS_SERVER_DEBUG_LOGGING}, true);
    QCOMPARE(cupsRead(ours), cupsRead(theirs));
    for (const char *path : {"/", "/admin", "/admin/conf"}) {
        QCOMPARE(allows(ours, QLatin1String(path)), allows(theirs, QLatin1String(path)));
    }
    // libcups keeps 7 of the file's comment lines; the page keeps all.
    QCOMPARE(comments(ours), comments(stock));
    qInfo() << "comment lines: file" << comments(stock).size() << "page" << comments(ours).size() << "libcups" << comments(theirs).size();
}

void CommonSettingsTest::endToEnd()
{
    // The switches through a real store: the scheduler's check accepts the file, and the
    // restarted scheduler serves it. The file has its /admin/conf location already, so that
    // no password is needed to read it back (a new one would require one).
    TestScheduler::use(QStringLiteral("open"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    const QByteArray listen = TestScheduler::listenLine(QStringLiteral("open"));
    LoadedPage page(listen
                                             + "# sharing\nBrowsing No\nLogLevel info\n<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                               "<Location /admin/conf>\n  Order allow,deny\n</Location>\n<Policy default>\n  # cancelling\n  <Limit "
                                               "Cancel-Job>\n    Require user @OWNER @SYSTEM\n  </Limit>\n"
                                               "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    QVERIFY(page.isLoaded());
    QVERIFY(page.session()->isLoaded());
    for (const char *name : {"chbSharePrinters", "chbRemoteAdmin", "chbUserCancelAny", "chbDebugLogging"}) {
        page.findChild<QCheckBox *>(QLatin1String(name))->click();
    }
    // The test scheduler stays on loopback: its address goes back to what it was.
    auto addresses = page.findChild<QTreeWidget *>(QStringLiteral("twListen"));
    QCOMPARE(addresses->topLevelItemCount(), 1);
    addresses->topLevelItem(0)->setText(0, QString::fromLatin1(TestScheduler::address(QStringLiteral("open"))));
    page.change();
    QCOMPARE(page.messagesManager()->messages().size(), 0);
    // Debugging was switched on: the state line says where its output goes.
    QVERIFY2(page.findChild<QLabel *>(QStringLiteral("lbState"))
                 ->text()
                 .endsWith(QStringLiteral("Stored; the server is running with the new configuration. The debugging information goes to the server's "
                                          "error log; Logs... shows it.")),
             qPrintable(page.findChild<QLabel *>(QStringLiteral("lbState"))->text()));
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    for (const QByteArray &part : {QByteArray("# sharing\nBrowsing Yes\n"),
                                   QByteArray("LogLevel debug\n"),
                                   QByteArray("<Location /admin/conf>\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n"),
                                   QByteArray("<Location /admin>\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n"),
                                   QByteArray("<Policy default>\n  # cancelling\n  <Limit All>\n")}) {
        QVERIFY2(stored.contains(part), stored.constData());
    }
    QVERIFY(!stored.contains("Cancel-Job"));
}

void CommonSettingsTest::partialStateIsLeftAlone()
{
    const QByteArray file =
        "Listen *:631\nBrowsing Yes\n# office only\n<Location />\n  Order allow,deny\n  Allow 192.168.1.0/24\n</Location>\n"
        "<Location /admin>\n  Order allow,deny\n  Allow 192.168.1.7\n</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  "
        "</Limit>\n</Policy>\n";
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData(file));
    auto share = page.findChild<QCheckBox *>(QStringLiteral("chbSharePrinters"));
    auto any = page.findChild<QCheckBox *>(QStringLiteral("chbRemoteAnyCheckBox"));
    auto admin = page.findChild<QCheckBox *>(QStringLiteral("chbRemoteAdmin"));
    QCOMPARE(share->checkState(), Qt::PartiallyChecked);
    QVERIFY2(share->toolTip().startsWith(QStringLiteral("The rules for printing also name 192.168.1.0/24;")), qPrintable(share->toolTip()));
    QCOMPARE(admin->checkState(), Qt::PartiallyChecked);
    QVERIFY2(admin->toolTip().startsWith(QStringLiteral("The rules for administration name particular networks or hosts (192.168.1.7);")),
             qPrintable(admin->toolTip()));
    // The Internet box reads "Allow all" in "/" and nothing else: none there.
    QCOMPARE(any->checkState(), Qt::Unchecked);
    const QByteArray untouched = page.getOptions(true).toData();
    QVERIFY(untouched.contains("  Allow 192.168.1.0/24\n"));

    // Debug logging changes LogLevel only.
    page.findChild<QCheckBox *>(QStringLiteral("chbDebugLogging"))->click();
    const QByteArray debug = page.getOptions(true).toData();
    QCOMPARE(QString::fromLatin1(debug).remove(QStringLiteral("LogLevel debug\n")), QString::fromLatin1(untouched));

    // A click decides: remote administration from the local network only.
    admin->click();
    QCOMPARE(admin->checkState(), Qt::Checked);
    const QByteArray decided = page.getOptions(true).toData();
    QVERIFY(decided.contains("<Location /admin>\n  Order allow,deny\n  Allow @LOCAL\n</Location>"));
    // The rule of "/" names particular networks, and no click asked to change it.
    QVERIFY(decided.contains("# office only\n<Location />\n  Order allow,deny\n  Allow 192.168.1.0/24\n</Location>"));
}

void CommonSettingsTest::widgetsAndSwitchesAgree()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData(corpus("001-openprinting-stock-sample.conf")));
    auto debug = page.findChild<QCheckBox *>(QStringLiteral("chbDebugLogging"));
    auto logLevel = page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"));
    QVERIFY(!debug->isChecked());
    // The switch moves the log level and back to where it was.
    logLevel->setCurrentIndex(logLevel->findData(QStringLiteral("error")));
    debug->click();
    QCOMPARE(logLevel->currentData().toString(), QStringLiteral("debug"));
    debug->click();
    QCOMPARE(logLevel->currentData().toString(), QStringLiteral("error"));
    // The log level moves the switch.
    logLevel->setCurrentIndex(logLevel->findData(QStringLiteral("debug2")));
    QVERIFY(debug->isChecked());

    // Sharing opens the listen list to every address and ticks browsing; the list moves the
    // switch back.
    auto share = page.findChild<QCheckBox *>(QStringLiteral("chbSharePrinters"));
    auto listen = page.findChild<QTreeWidget *>(QStringLiteral("twListen"));
    QVERIFY(!share->isChecked());
    share->click();
    QVERIFY(page.findChild<QCheckBox *>(QStringLiteral("cbBrowsing"))->isChecked());
    QCOMPARE(listen->topLevelItem(0)->text(0), QStringLiteral("*:631"));
    QCOMPARE(listen->topLevelItem(1)->text(0), QStringLiteral("/run/cups/cups.sock"));
    listen->topLevelItem(0)->setText(0, QStringLiteral("localhost:631"));
    QVERIFY(!share->isChecked());
}

void CommonSettingsTest::noDefaultPolicyAsksFirst()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData("Listen localhost:631\n<Policy other>\n  <Limit All>\n  </Limit>\n</Policy>\n"));
    auto cancel = page.findChild<QCheckBox *>(QStringLiteral("chbUserCancelAny"));
    QCOMPARE(cancel->checkState(), Qt::PartiallyChecked);
    const QByteArray before = page.getOptions(true).toData();
    whenShown<QMessageBox>([](QMessageBox *box) {
        box->reject();
    });
    cancel->click();
    QCOMPARE(page.getOptions(true).toData(), before);
    QCOMPARE(cancel->checkState(), Qt::PartiallyChecked);

    whenShown<QMessageBox>([](QMessageBox *box) {
        box->button(QMessageBox::Yes)->click();
    });
    cancel->click();
    const QByteArray after = page.getOptions(true).toData();
    QVERIFY(after.contains("<Policy default>\n"));
    QVERIFY(cancel->checkState() != Qt::PartiallyChecked);
}

QTEST_MAIN(CommonSettingsTest)

#include "commonsettingstest.moc"

void CommonSettingsTest::partlyCheckedSwitchAnswersEveryClick()
{
    // A colleague's subnet beside the local network: sharing is "partly" on. (The second
    // address counts as a remote one and stays on loopback.)
    TestScheduler::use(QStringLiteral("open"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
    const QByteArray listen = TestScheduler::listenLine(QStringLiteral("open"));
    LoadedPage page(listen + "Listen 127.0.0.2:" + QByteArray::number(TestScheduler::port(QStringLiteral("open")))
                                             + "\nBrowsing Yes\n<Location />\n  Order allow,deny\n  Allow @LOCAL\n  Allow 10.20.30.0/24\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    QVERIFY(page.isLoaded());
    QVERIFY(page.session()->isLoaded());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto share = page.findChild<QCheckBox *>(QStringLiteral("chbSharePrinters"));
    auto summary = page.findChild<QLabel *>(QStringLiteral("lAccessSummary"));
    QCOMPARE(share->checkState(), Qt::PartiallyChecked);
    // The line under the switches says why, without a tooltip.
    // 127.0.0.2 is this computer's loopback too: nobody else can connect yet.
    QCOMPARE(summary->text(),
             QStringLiteral("Printing allowed from: this computer only. Administration: this computer only. \"Share printers connected to this system\" is "
                            "partly checked: The rules for printing also allow 10.20.30.0/24, but the server listens on this computer only."));
    QVERIFY(summary->isVisible());

    // On, off, on: every click changes the switch, and the file follows what it says.
    for (const Qt::CheckState expected : {Qt::Checked, Qt::Unchecked, Qt::Checked}) {
        QTest::mouseClick(share, Qt::LeftButton, Qt::NoModifier, QPoint(8, share->height() / 2));
        QCOMPARE(share->checkState(), expected);
        const QByteArray now = page.uploadBytes();
        QCOMPARE(now.contains("Browsing Yes\n"), expected == Qt::Checked);
        QCOMPARE(now.contains("Browsing No\n"), expected == Qt::Unchecked);
        // The colleague's subnet is no switch's business.
        QVERIFY(now.contains("  Allow 10.20.30.0/24\n"));
    }
    // Stored once, still on loopback: the subnet is still there, and the local network is allowed.
    auto addresses = page.findChild<QTreeWidget *>(QStringLiteral("twListen"));
    addresses->topLevelItem(0)->setText(0, QString::fromLatin1(TestScheduler::address(QStringLiteral("open"))));
    page.change();
    QCOMPARE(page.messagesManager()->messages().size(), 0);
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    QVERIFY2(stored.contains("Browsing Yes\n") && stored.contains("  Allow @LOCAL\n") && stored.contains("  Allow 10.20.30.0/24\n"), stored.constData());
    // A new load reads the file again: partly checked, as it says.
    page.access();
    QCOMPARE(share->checkState(), Qt::PartiallyChecked);
}

void CommonSettingsTest::summaryReadsEveryRule_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("summary");
    // Sharing reads as libcups reads it: browsing on and listening beyond this computer; the
    // summary says who may print.
    QTest::addColumn<Qt::CheckState>("share");
    QTest::addColumn<Qt::CheckState>("admin");
    const QByteArray open = "Listen *:631\nBrowsing Yes\n";
    QTest::newRow("admin narrowed, configuration and logs still open")
        << open + "<Location />\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n<Location /admin>\n  Order allow,deny\n  Allow 192.168.1.0/24\n</Location>\n"
                  "<Location /admin/conf>\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n<Location /admin/log>\n  Order allow,deny\n  Allow @LOCAL\n"
                  "</Location>\n"
        << QStringLiteral("Printing allowed from: this computer and the local network. Administration: this computer and 192.168.1.0/24; the configuration "
                          "and the logs: this computer and the local network. \"Allow remote administration\" is partly checked: The rules for "
                          "administration name particular networks or hosts (192.168.1.0/24); this switch cannot show that.")
        << Qt::Checked << Qt::PartiallyChecked;
    // No /admin/conf location: the configuration follows /admin, whose rule is the switch's.
    QTest::newRow("configuration follows /admin")
        << open + "<Location />\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n<Location /admin>\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n"
        << QStringLiteral("Printing allowed from: this computer and the local network. Administration: this computer and the local network.") << Qt::Checked
        << Qt::Checked;
    QTest::newRow("only the configuration is open")
        << open + "<Location />\n  Order allow,deny\n</Location>\n<Location /admin>\n  Order allow,deny\n</Location>\n"
                  "<Location /admin/conf>\n  Order allow,deny\n  Allow all\n</Location>\n"
        << QStringLiteral("Printing allowed from: this computer only. Administration: this computer only; the configuration: everywhere. \"Allow remote "
                          "administration\" is partly checked: Some administrative locations let other computers in and some do not.")
        << Qt::Checked << Qt::PartiallyChecked;
    // Printing goes to /printers, whose own rule lets everyone in; "/" stays closed.
    QTest::newRow("Allow all only in /printers")
        << open + "<Location />\n  Order allow,deny\n</Location>\n<Location /printers>\n  Order allow,deny\n  Allow all\n</Location>\n"
        << QStringLiteral(
               "Printing allowed from: everywhere; classes: this computer only; the printer lists and web pages: this computer only. "
               "Administration: this computer only.")
        << Qt::Checked << Qt::Unchecked;
    // The scheduler's own default order is "deny,allow": without an Order line, everyone.
    QTest::newRow("no Order line") << open + "<Location />\n</Location>\n<Location /admin>\n  Order allow,deny\n</Location>\n"
                                   << QStringLiteral("Printing allowed from: everywhere. Administration: this computer only.") << Qt::Checked << Qt::Unchecked;
    // The scheduler splits a directive at a tab as at a space.
    QTest::newRow("a tab after Allow") << open
            + "<Location />\n  Order allow,deny\n  Allow\tall\n</Location>\n<Location /admin>\n  Order allow,deny\n</Location>\n"
                                       << QStringLiteral("Printing allowed from: everywhere. Administration: this computer only.") << Qt::Checked
                                       << Qt::Unchecked;
    QTest::newRow("a queue of its own and a Deny")
        << open
            + "<Location />\n  Order deny,allow\n  Deny 10.0.0.0/8\n</Location>\n<Location /printers/office>\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n"
        << QStringLiteral(
               "Printing allowed from: everywhere except 10.0.0.0/8; /printers/office: this computer and the local network. "
               "Administration: everywhere except 10.0.0.0/8. \"Share printers connected to this system\" is partly checked: The rules for printing "
               "also name not 10.0.0.0/8; this switch cannot show that. \"Allow remote administration\" is partly checked: The rules for "
               "administration name particular networks or hosts (not 10.0.0.0/8); this switch cannot show that.")
        << Qt::PartiallyChecked << Qt::PartiallyChecked;
    // localhost is this computer, however it is written.
    QTest::newRow("Allow localhost in / and /admin") << open
            + "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n<Location /admin>\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                                                     << QStringLiteral("Printing allowed from: this computer only. Administration: this computer only.")
                                                     << Qt::Checked << Qt::Unchecked;
    // The click lets other computers administer: a Deny it kept would leave it partly checked.
    QTest::newRow("a Deny in /admin")
        << open + "<Location />\n  Order allow,deny\n</Location>\n<Location /admin>\n  Order allow,deny\n  Allow @LOCAL\n  Deny 10.0.0.0/8\n</Location>\n"
        << QStringLiteral(
               "Printing allowed from: this computer only. Administration: this computer and the local network, except 10.0.0.0/8. \"Allow "
               "remote administration\" is partly checked: The rules for administration name particular networks or hosts (not 10.0.0.0/8); this "
               "switch cannot show that.")
        << Qt::Checked << Qt::PartiallyChecked;
    // A <Limit> of a location is a rule of its own for its methods: here storing the file.
    QTest::newRow("a limit for storing the configuration")
        << open + "<Location />\n  Order allow,deny\n</Location>\n<Location /admin/conf>\n  Order allow,deny\n  <Limit PUT>\n    Allow @LOCAL\n  </Limit>\n"
                  "</Location>\n"
        << QStringLiteral("Printing allowed from: this computer only. Administration: this computer only; changing the configuration: this computer and the "
                          "local network. \"Allow remote administration\" is partly checked: Some administrative locations let other computers in and "
                          "some do not.")
        << Qt::Checked << Qt::PartiallyChecked;
}

void CommonSettingsTest::summaryReadsEveryRule()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, summary);
    QFETCH(Qt::CheckState, share);
    QFETCH(Qt::CheckState, admin);
    CupsConfigurationModule page;
    // A default policy, so that the cancelling switch has nothing to say.
    file += "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    page.setOptions(ConfigNode::fromFileData(file));
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("lAccessSummary"))->text(), summary);
    QCOMPARE(page.findChild<QCheckBox *>(QStringLiteral("chbSharePrinters"))->checkState(), share);
    auto adminBox = page.findChild<QCheckBox *>(QStringLiteral("chbRemoteAdmin"));
    QCOMPARE(adminBox->checkState(), admin);
    if (admin == Qt::Checked) {
        return;
    }
    // A click opens every administrative location the way the switch writes it, so that the
    // next load reads the switch as the click left it.
    adminBox->click();
    QCOMPARE(adminBox->checkState(), Qt::Checked);
    CupsConfigurationModule reloaded;
    reloaded.setOptions(ConfigNode::fromFileData(page.uploadBytes()));
    QCOMPARE(reloaded.findChild<QCheckBox *>(QStringLiteral("chbRemoteAdmin"))->checkState(), Qt::Checked);
}

void CommonSettingsTest::internetBoxFollowsTheRootLocation_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("checked");
    QTest::newRow("Allow all only in /printers") << QByteArray(
        "Listen *:631\n<Location />\n  Order allow,deny\n</Location>\n<Location /printers>\n"
        "  Order allow,deny\n  Allow all\n</Location>\n")
                                                 << false;
    QTest::newRow("a network in /") << QByteArray("Listen *:631\n<Location />\n  Order allow,deny\n  Allow 10.20.30.0/24\n</Location>\n") << false;
    QTest::newRow("Allow all in /") << QByteArray("Listen *:631\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n") << true;
    // As the scheduler reads the line.
    QTest::newRow("a tab after Allow") << QByteArray("Listen\t*:631\n<Location />\n  Order allow,deny\n  Allow\tall\n</Location>\n") << true;
    QTest::newRow("all among other values") << QByteArray("Listen *:631\n<Location />\n  Order allow,deny\n  Allow 10.1.1.1 all\n</Location>\n") << true;
    QTest::newRow("Allow *") << QByteArray("Listen *:631\n<Location />\n  Order allow,deny\n  Allow *\n</Location>\n") << false;
}

void CommonSettingsTest::internetBoxFollowsTheRootLocation()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, checked);
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData(file));
    auto box = page.findChild<QCheckBox *>(QStringLiteral("chbRemoteAnyCheckBox"));
    QCOMPARE(box->checkState(), checked ? Qt::Checked : Qt::Unchecked);
    // Other switches and widgets leave it alone.
    page.findChild<QCheckBox *>(QStringLiteral("chbDebugLogging"))->click();
    auto logLevel = page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"));
    logLevel->setCurrentIndex(logLevel->findData(QStringLiteral("info")));
    QCOMPARE(box->checkState(), checked ? Qt::Checked : Qt::Unchecked);
    // Every click changes "/" the way the box now shows.
    for (int round = 0; round < 2; ++round) {
        box->click();
        checked = !checked;
        QCOMPARE(box->checkState(), checked ? Qt::Checked : Qt::Unchecked);
        const ConfigNode root = ConfigNode::fromFileData(page.uploadBytes());
        bool allowAll = false;
        for (const ConfigNode &block : root.childNodes()) {
            if (block.value() == QLatin1String("/")) {
                for (const ConfigNode &line : block.childNodes()) {
                    allowAll = allowAll || (line.name() == QLatin1String("Allow") && line.value() == QLatin1String("all"));
                }
            }
        }
        QCOMPARE(allowAll, checked);
    }
}

void CommonSettingsTest::listRowsSayWhoMay()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData(corpus("001-openprinting-stock-sample.conf")));
    const auto rows = [&page](const char *name) {
        QStringList texts;
        auto list = page.findChild<QTreeWidget *>(QLatin1String(name));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // The words are the last column (the policies count their queues before them).
            texts << list->topLevelItem(i)->text(0) + QStringLiteral(": ") + list->topLevelItem(i)->text(list->columnCount() - 1);
        }
        return texts;
    };
    QCOMPARE(rows("twLocation"),
             QStringList({QStringLiteral("/: this computer only"),
                          QStringLiteral("/admin: this computer only; @SYSTEM"),
                          QStringLiteral("/admin/conf: this computer only; @SYSTEM"),
                          QStringLiteral("/admin/log: this computer only; @SYSTEM")}));
    // "authenticated" asks for a password to print through its AuthType alone.
    QCOMPARE(rows("twPolicy"),
             QStringList({QStringLiteral("default: printing: anyone; administration: @SYSTEM"),
                          QStringLiteral("authenticated: printing: any user with a password; administration: @SYSTEM"),
                          QStringLiteral("kerberos: printing: any user with a password, with a Kerberos ticket; administration: @SYSTEM")}));
}

void CommonSettingsTest::summariesReadTheLinesAsTheSchedulerDoes_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("summary");
    // Each row is a case where the scheduler (CUPS 2.4, asked by real clients) does something
    // the lines do not say at first sight.
    QTest::newRow("Require without AuthType asks nobody")
        << QByteArray("<Location /admin/log>\nRequire valid-user\n</Location>\n") << QStringLiteral("everywhere");
    QTest::newRow("Satisfy any: an address or a sign-in")
        << QByteArray("<Location /admin/conf>\nAuthType Default\nRequire user @SYSTEM\nSatisfy any\nOrder allow,deny\n</Location>\n")
        << QStringLiteral("this computer only without signing in; from anywhere: @SYSTEM");
    QTest::newRow("Allow fromall") << QByteArray("<Location />\nOrder allow,deny\nAllow fromall\n</Location>\n") << QStringLiteral("everywhere");
    QTest::newRow("every value of a line counts") << QByteArray("<Location />\nOrder allow,deny\nAllow 10.1.1.1 all\n</Location>\n")
                                                  << QStringLiteral("everywhere");
    QTest::newRow("a tab after Allow") << QByteArray("<Location />\nOrder allow,deny\nAllow\t@LOCAL\n</Location>\n")
                                       << QStringLiteral("this computer and the local network");
    QTest::newRow("a later Allow lets a part back in") << QByteArray("<Location />\nOrder deny,allow\nDeny 192.0.2.0/24\nAllow 192.0.2.10\n</Location>\n")
                                                       << QStringLiteral("everywhere except 192.0.2.0/24, but 192.0.2.10 again");
    QTest::newRow("Allow * names no host") << QByteArray("<Location />\nOrder allow,deny\nAllow *\n</Location>\n") << QStringLiteral("this computer only");
    QTest::newRow("one limit: every other operation fails")
        << QByteArray("<Policy one>\n<Limit Cancel-Job>\nAuthType Default\nRequire user @OWNER @SYSTEM\n</Limit>\n</Policy>\n")
        << QStringLiteral("printing: nobody (no limit names it); administration: nobody (no limit names it)");
    QTest::newRow("a user name without AuthType is taken as given")
        << QByteArray("<Policy named>\n<Limit All>\nRequire user @OWNER @SYSTEM\nOrder deny,allow\n</Limit>\n</Policy>\n")
        << QStringLiteral(
               "printing: the job's owner or @SYSTEM, by the user name a request gives, without a password; administration: the job's owner or @SYSTEM, by the "
               "user name a request gives, without a password");
    QTest::newRow("Negotiate wants Kerberos")
        << QByteArray("<Policy kerberos>\n<Limit All>\nAuthType Negotiate\nOrder deny,allow\n</Limit>\n</Policy>\n")
        << QStringLiteral("printing: any user with a password, with a Kerberos ticket; administration: any user with a password, with a Kerberos ticket");
}

void CommonSettingsTest::summariesReadTheLinesAsTheSchedulerDoes()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, summary);
    const ConfigNode root = ConfigNode::fromFileData(block);
    QCOMPARE(root.childNodes().size(), 1);
    const ConfigNode &node = root.childNodes().first();
    QCOMPARE(node.name() == QLatin1String("Policy") ? AccessRules::policySummary(node) : AccessRules::locationSummary(node), summary);
}
