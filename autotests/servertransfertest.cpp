// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Nothing is lost between the server and the page: only whole files count, every request
// ends in bounded time, and the messages say what happened to which server.

#include "server/servertransfer.h"
#include "config/confignode.h"
#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "responder.h"
#include "server/backgroundtransfer.h"
#include "server/queues.h"
#include "server/serversession.h"
#include "server/storesequence.h"
#include "testhelpers.h"
#include "testscheduler.h"
#include "widgets/addeditdeltreewidget.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cups/ipp.h>

namespace
{
// Builds a small server file: a remark, the listen line TestScheduler gives for the scheduler
// "open", browsing and web interface off, a root Location that admits only loopback, and a default
// policy. `extra` is appended last, so a directive passed in, such as "MaxJobs 700\n", is the
// file's final line.
QByteArray serverText(const QByteArray &extra = QByteArray())
{
    return "# Test server\n" + TestScheduler::listenLine(QStringLiteral("open"))
        + "Browsing No\nWebInterface No\n<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
        + "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" + extra;
}

int maxJobs(const CupsConfigurationModule &page)
{
    // Looks the spin box up by object name and dereferences the result unchecked, so the page must
    // already have built its form before this is called.
    return page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->value();
}

// Sends the head and half of the body that the head announces, then closes.
Responder::Handler cutAtHalf(const QByteArray &body, bool chunked)
{
    // The handler answers every request except a GET with an empty 201. A store attempt is
    // therefore never what fails; only the file read is cut.
    return [body, chunked](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (!request.startsWith("GET ")) {
            socket.write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // Integer division sets the cut point: a 1001-byte body yields a 500-byte half.
        const QByteArray half = body.left(body.size() / 2);
        if (chunked) {
            // Sends one chunk whose size line matches the half exactly, and no terminating
            // zero-length chunk. The chunk itself is complete; only the end of the body never
            // comes.
            socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(half.size(), 16) + "\r\n" + half + "\r\n");
        } else {
            // Content-Length announces the full size while only half follows. A reader that counts
            // bytes sees, for example, 500 of 1001 before the connection ends.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + half);
        }
        // Waits for the half to be flushed so it reaches the client before the disconnect below.
        socket.waitForBytesWritten(1000);
        socket.disconnectFromHost();
    };
}
}

class ServerTransferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void init();
    void wholeFile();
    void cutShort_data();
    void cutShort();
    void trickle();
    void storeStatus_data();
    void storeStatus();
    void retryClearsOldMessages();
    void nulByteLosesNothing();
    void unreadableAnswers_data();
    void unreadableAnswers();
    void growingBody();
    void largeLogKeepsItsEnd();
    void silentQueueQuery();
    void queuesInPieces();
    void lostPutAnswer();
    void backgroundOwnerOnAnotherThread();
    void firstLoad();
    void queueNames_data();
    void queueNames();
    void serverNames_data();
    void serverNames();
    void serverVersion_data();
    void serverVersion();
};

void ServerTransferTest::init()
{
    // Every test starts on the scheduler "open" with its file reset to MaxJobs 700. A value stored
    // by an earlier test therefore cannot leak in; cutShort relies on the 700.
    TestScheduler::use(QStringLiteral("open"));
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), serverText("MaxJobs 700\n")));
}

void ServerTransferTest::wholeFile()
{
    // The real scheduler, and a chunked answer of a loopback server: both arrive whole.
    ServerTransfer transfer;
    // A default-constructed transfer names the current server by its address, read as Latin-1
    // text.
    QCOMPARE(transfer.serverName(), QString::fromLatin1(TestScheduler::address(QStringLiteral("open"))));
    ServerTransfer::Result result = transfer.fetch();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.data, TestScheduler::serverFile(QStringLiteral("open")));

    const QByteArray body = serverText("MaxJobs 12\n");
    // Splits the body after its first 10 bytes into two chunks and closes with the zero-length
    // chunk. The client must join both chunks for the comparison with `body` to pass.
    Responder chunked([&body](QTcpSocket &socket, const QByteArray &, const std::function<bool()> &) {
        const QByteArray first = body.left(10);
        const QByteArray rest = body.mid(10);
        socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(first.size(), 16) + "\r\n" + first + "\r\n"
                     + QByteArray::number(rest.size(), 16) + "\r\n" + rest + "\r\n0\r\n\r\n");
    });
    // Changes the process-wide default CUPS server, so `other`, which is constructed after this
    // call, fetches from the loopback responder.
    cupsSetServer(chunked.address().constData());
    ServerTransfer other;
    result = other.fetch();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.data, body);
}

void ServerTransferTest::cutShort_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("error");
    // With Content-Length the message can name the announced total (%3). A chunked body announces
    // no total, so its message has only the server and the bytes received.
    QTest::newRow("length") << false << QStringLiteral("CUPS error: The file from the server %1 arrived incomplete (%2 of %3 bytes).");
    QTest::newRow("chunked") << true << QStringLiteral("CUPS error: The file from the server %1 arrived incomplete (%2 bytes, then the connection ended).");
}

void ServerTransferTest::cutShort()
{
    QFETCH(bool, chunked);
    QFETCH(QString, error);

    CupsConfigurationModule page;
    page.access();
    // The 700 comes from init's server file. Raising it to 701 gives the form a change, so
    // page.change() below attempts a store.
    QCOMPARE(maxJobs(page), 700);
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(701);

    // Half of a file in which MaxJobs stands in the second half.
    const QByteArray body = serverText() + QByteArray(400, '#') + "\nMaxJobs 900\n";
    Responder cut(cutAtHalf(body, chunked));
    cupsSetServer(cut.address().constData());
    const QString server = QString::fromLatin1(cut.address());
    // The length form fills three placeholders (server, half, whole) and the chunked form two. For
    // a body of N bytes the half reported is N/2, rounded down.
    const QString expected = chunked ? error.arg(server).arg(body.size() / 2) : error.arg(server).arg(body.size() / 2).arg(body.size());

    // A store's second look at the server is cut: refused, and not as "changed meanwhile".
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList{expected});
    QVERIFY(!cut.request().contains("PUT "));

    // A load that is cut shows nothing of the half file.
    page.access();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList{expected});
    QVERIFY(!page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->isEnabled());
    // Nor anything of the file before it: the form is empty, and nothing can be stored.
    QVERIFY(!page.session()->isLoaded());
    // The spin box must hold 500: neither the 701 typed earlier nor the 700 of the previous load
    // survives a failed load.
    QCOMPARE(maxJobs(page), 500);
}

void ServerTransferTest::trickle()
{
    // One byte every 300 ms keeps every single wait short; only the deadline ends it.
    Responder slow([](QTcpSocket &socket, const QByteArray &, const std::function<bool()> &stopped) {
        // Announces 100000 bytes but sends one '#' every 300 ms. By a 2000 ms deadline only about
        // seven bytes have arrived. Each single read wait ends quickly, so only an overall
        // deadline can stop the fetch.
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // `stopped` lets the Responder end this loop when it shuts down. Otherwise the loop runs
        // for as long as the client keeps the socket open.
        while (!stopped() && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write("#");
            socket.waitForBytesWritten(100);
            QThread::msleep(300);
        }
    });
    cupsSetServer(slow.address().constData());
    ServerTransfer transfer;
    transfer.setDeadline(2000);
    QElapsedTimer timer;
    timer.start();
    const ServerTransfer::Result result = transfer.fetch();
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("CUPS error: The server %1 did not answer in time.").arg(QString::fromLatin1(slow.address())));
    // Allows twice the deadline value as elapsed time, which leaves room for a few trickle
    // intervals after the deadline passes.
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
}

void ServerTransferTest::storeStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");
    // The message names both the status code and its reason phrase. The test expects a 200 to a
    // PUT to be reported like a 500.
    QTest::newRow("200 to a PUT") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                                  << QStringLiteral("CUPS error: The server %1 answered with the unexpected HTTP status 200 (OK).");
    QTest::newRow("500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n")
                         << QStringLiteral("CUPS error: The server %1 answered with the unexpected HTTP status 500 (Internal Server Error).");
    // Garbage after the whole file may follow a store: what the server holds tells.
    QTest::newRow("unreadable answer") << QByteArray("SMTP ready\r\n")
                                       << QStringLiteral(
                                              "CUPS error: No readable answer came from the server %1 after the configuration was sent. The server still "
                                              "has its previous configuration: nothing was stored.");
}

void ServerTransferTest::storeStatus()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);

    CupsConfigurationModule page;
    page.access();
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(701);
    const QByteArray file = Responder::fileAnswer(TestScheduler::serverFile(QStringLiteral("open")));
    // Every GET returns the server's real file. A read after a failed store therefore finds the
    // previous configuration, which the "nothing was stored" message relies on.
    Responder wrong([&answer, &file](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (request.startsWith("GET ")) {
            socket.write(file);
            return;
        }
        // The whole request is read first: a socket closed with unread bytes resets the
        // connection, which can drop the answer before the client reads it.
        const int headEnd = request.indexOf("\r\n\r\n") + 4;
        const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("Content-Length: *(\\d+)"), QRegularExpression::CaseInsensitiveOption)
                                                   .match(QString::fromLatin1(request.left(headEnd)));
        // The bytes still owed equal the announced body length minus the body bytes already in
        // `request`. For example, Content-Length 800 with 300 bytes already read leaves 500.
        // Without the header the result is negative and nothing is drained.
        qint64 missing = (length.hasMatch() ? length.captured(1).toLongLong() : 0) - (request.size() - headEnd);
        // Each wait lasts at most 1000 ms, so a client that stops sending ends the drain early
        // instead of blocking the handler.
        while (missing > 0 && socket.waitForReadyRead(1000)) {
            missing -= socket.readAll().size();
        }
        // After the answer the server hangs up, as one that cannot speak HTTP would.
        socket.write(answer);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromHost();
    });
    cupsSetServer(wrong.address().constData());
    // Records every changed(bool) signal the page emits during the store.
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    page.change();
    QVERIFY2(wrong.request().contains("PUT /admin/conf/cupsd.conf"), wrong.request().constData());
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList{error.arg(QString::fromLatin1(wrong.address()))});
    // Even a failed store must emit changed at least once.
    QVERIFY(!changed.isEmpty());
}

void ServerTransferTest::retryClearsOldMessages()
{
    CupsConfigurationModule page;
    page.access();
    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(701);
    {
        // The responder answers with a 500 and with the server file, so every store here fails the
        // same way.
        Responder failing(Responder::replies("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n",
                                             Responder::fileAnswer(TestScheduler::serverFile(QStringLiteral("open")))));
        cupsSetServer(failing.address().constData());
        page.change();
        // Two failing stores in a row; the list below must still hold a single error.
        page.change();
        // Failures do not pile up: each store shows its own outcome.
        QCOMPARE(messages(page, KMessageWidget::Error).size(), 1);
    }
    // Switches back to the real scheduler. The failing responder was destroyed when the scope
    // ended.
    TestScheduler::use(QStringLiteral("open"));
    page.change();
    // A successful store leaves the manager with no messages of any kind, not just no errors.
    QCOMPARE(page.messagesManager()->messages().size(), 0);
    QVERIFY(TestScheduler::serverFile(QStringLiteral("open")).contains("\nMaxJobs 701\n"));
    // The store rewrote the scheduler's file; the test ends only once TestScheduler reports "open"
    // serving again.
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

void ServerTransferTest::nulByteLosesNothing()
{
    // The scheduler reads on after a NUL byte; so must the page, or a store drops the rest.
    QByteArray text = serverText("MaxJobs 700\n");
    const int line5 = text.indexOf("\n<Location />") + 1;
    QVERIFY(line5 > 0);
    // The explicit length of 29 is needed because the literal holds a NUL. Built from the pointer
    // alone, the array would stop at the NUL and lose " NUL byte\n".
    text.insert(line5, QByteArray("# a remark with a \0 NUL byte\n", 29));
    QVERIFY(TestScheduler::setServerFile(QStringLiteral("open"), text));

    CupsConfigurationModule page;
    page.access();
    const QString warning = QStringLiteral("Line 5 contains a NUL byte; the text after it was not read.");
    QCOMPARE(messages(page, KMessageWidget::Warning), QStringList{warning});
    QCOMPARE(maxJobs(page), 700);
    // One Location item proves that the lines after the NUL line were parsed.
    QCOMPARE(page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLocation"))->topLevelItemCount(), 1);

    page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(701);
    page.change();
    QCOMPARE(messages(page, KMessageWidget::Error), QStringList());
    // The load's warning stays until the next load.
    QCOMPARE(messages(page, KMessageWidget::Warning), QStringList{warning});
    const QByteArray stored = TestScheduler::serverFile(QStringLiteral("open"));
    // The stored remark ends where the NUL was, with the trailing space dropped as well. Every
    // line after it is written back unchanged.
    QVERIFY2(stored.contains("# a remark with a\n<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n<Policy default>\n"), stored.constData());
    QVERIFY(stored.contains("\nMaxJobs 701\n"));
    QVERIFY(TestScheduler::waitUntilServing(QStringLiteral("open")));
}

void ServerTransferTest::serverVersion_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("hidden");
    // Builds a 401 answer with a Basic challenge and an HTML page whose title is `title`. The
    // Content-Length is computed from that page, so the body is always whole.
    const auto unauthorized = [](const QByteArray &server, const QByteArray &title) -> QByteArray {
        const QByteArray page = "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY></BODY></HTML>\n";
        return "HTTP/1.1 401 Unauthorized\r\n" + server + "WWW-Authenticate: Basic realm=\"CUPS\"\r\nContent-Type: text/html; charset=utf-8\r\n"
            "Content-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page;
    };
    const auto file = [](const QByteArray &server) -> QByteArray {
        // A 200 whose Content-Length of 9 matches the 9 bytes of "MaxJobs 5".
        return "HTTP/1.1 200 OK\r\n" + server + "Content-Type: text/plain\r\nContent-Length: 9\r\n\r\nMaxJobs 5";
    };
    // The header of the usual ServerTokens; Full names the patch level.
    QTest::newRow("2.2 header") << file("Server: CUPS/2.2 IPP/2.1\r\n") << QStringLiteral("2.2") << false;
    QTest::newRow("full header") << file("Server: CUPS/2.4.2 (Linux 6.1.0; x86_64) IPP/2.1\r\n") << QStringLiteral("2.4.2") << false;
    // ServerTokens ProductOnly hides it from the header, not from the 401 page's title.
    QTest::newRow("hidden, told by the 401 page") << unauthorized("Server: CUPS IPP\r\n", "Unauthorized - CUPS v2.2.13") << QStringLiteral("2.2.13") << false;
    QTest::newRow("hidden") << file("Server: CUPS IPP\r\n") << QString() << true;
    // 1.4.x and 1.5.0 both say CUPS/1.4; 1.4's error pages carry no version.
    QTest::newRow("1.4 or 1.5.0") << file("Server: CUPS/1.4\r\n") << QString() << false;
    QTest::newRow("1.4 by its page") << unauthorized("Server: CUPS/1.4\r\n", "401 Unauthorized") << QStringLiteral("1.4") << false;
    QTest::newRow("no header") << file(QByteArray()) << QString() << false;
    // A number beyond what the page can hold is no version, nor is a series the 401 page
    // contradicts.
    QTest::newRow("overflowing version") << file("Server: CUPS/99999999999.4.2 IPP/2.1\r\n") << QString() << false;
    QTest::newRow("overflowing title") << unauthorized("Server: CUPS IPP\r\n", "Unauthorized - CUPS v99999999999.4.2") << QString() << false;
    QTest::newRow("header and title disagree") << unauthorized("Server: CUPS/2.2 IPP/2.1\r\n", "Unauthorized - CUPS v2.4.2") << QString() << false;
    // The title may refine the header's series: header 2.4 plus title 2.4.2 gives 2.4.2, while
    // header 2.2 with title 2.4.2 gives nothing.
    QTest::newRow("header and title agree") << unauthorized("Server: CUPS/2.4 IPP/2.1\r\n", "Unauthorized - CUPS v2.4.2") << QStringLiteral("2.4.2") << false;
}

void ServerTransferTest::serverVersion()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, version);
    QFETCH(bool, hidden);
    // Both replies are the same answer, so the outcome does not depend on which request receives
    // which reply.
    Responder responder(Responder::replies(answer, answer));
    const QByteArray address = responder.address();
    // Splits the responder's "host:port" at the last colon, so everything before it stays the host
    // and the text after it becomes the port.
    const ServerTransfer::Target target{address.left(address.lastIndexOf(':')),
                                        address.mid(address.lastIndexOf(':') + 1).toInt(),
                                        ServerTransfer::IfRequested,
                                        {}};
    ServerTransfer transfer(target);
    const ServerTransfer::Result result = transfer.fetch();
    // Only the version is compared; a fetch answered with a 401 is not required to succeed.
    QCOMPARE(result.version.version.text(), version);
    QCOMPARE(result.version.hidden, hidden);
}

QTEST_MAIN(ServerTransferTest)

#include "servertransfertest.moc"

void ServerTransferTest::unreadableAnswers_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("error");
    // Three gigabytes announced: refused at once, nothing allocated for them.
    QTest::newRow("too large") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n# a very large file\n")
                               << QStringLiteral("CUPS error: The file on the server %1 is too large: %2, more than the %3 this page reads.")
                                      .arg(QStringLiteral("%1"), QLocale().formattedDataSize(3000000000LL), QLocale().formattedDataSize(16 * 1024 * 1024));
    // The body is readable as bytes, but a gzip Content-Encoding is refused rather than stored as
    // the file.
    QTest::newRow("compressed") << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n0123456789")
                                << QStringLiteral("CUPS error: The answer of the server %1 could not be read: the server compressed the file (gzip).");
    // Neither Content-Length nor chunked encoding is given, so the end of the body cannot be known
    // and the answer is refused.
    QTest::newRow("no length") << QByteArray("HTTP/1.1 200 OK\r\n\r\n0123456789")
                               << QStringLiteral("CUPS error: The answer of the server %1 could not be read: it does not say how long the file is.");
}

void ServerTransferTest::unreadableAnswers()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, error);
    // Writes only the canned bytes and returns. Each refusal must follow from what those bytes
    // say, not from a timeout.
    Responder odd([&head](QTcpSocket &socket, const QByteArray &, const std::function<bool()> &) {
        socket.write(head);
    });
    cupsSetServer(odd.address().constData());
    QElapsedTimer timer;
    timer.start();
    ServerTransfer transfer;
    const ServerTransfer::Result result = transfer.fetch();
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error.arg(QString::fromLatin1(odd.address())));
    // Under 1000 ms: the refusal comes without waiting for more data or for the deadline.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

void ServerTransferTest::growingBody()
{
    // A chunked body that never ends stops at the size limit, not at the deadline.
    Responder endless([](QTcpSocket &socket, const QByteArray &, const std::function<bool()> &stopped) {
        socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Each chunk carries 0x10000 (65536) '#' bytes under the hex size line "10000". Reaching a
        // 16 MiB limit takes 256 of them.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, '#') + "\r\n";
        while (!stopped() && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(chunk);
            socket.waitForBytesWritten(100);
        }
    });
    cupsSetServer(endless.address().constData());
    ServerTransfer transfer;
    const ServerTransfer::Result result = transfer.fetch();
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("is too large")), qPrintable(result.error));
    // Nothing of the body read before the limit is handed back.
    QVERIFY(result.data.isEmpty());
}

void ServerTransferTest::largeLogKeepsItsEnd()
{
    // 20 MiB of numbered lines: more than a fetch takes.
    QByteArray log;
    // Reserves 21 MiB so the appends do not reallocate. The loop stops at the first line that
    // takes the log past 20 MiB, so the last line is always whole.
    log.reserve(21 * 1024 * 1024);
    for (int i = 0; log.size() < 20 * 1024 * 1024; ++i) {
        log.append("I [13/Dec/2026:05:10:11 +0000] line ").append(QByteArray::number(i)).append(" of a log that has grown past the limit\n");
    }
    Responder large([&log](QTcpSocket &socket, const QByteArray &, const std::function<bool()> &stopped) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(log.size()) + "\r\n\r\n");
        // Sends 1 MiB slices and drains each before writing the next, stopping as soon as the
        // Responder is stopped or the client goes away.
        for (int at = 0; at < log.size() && !stopped() && socket.state() == QAbstractSocket::ConnectedState; at += 1024 * 1024) {
            socket.write(log.mid(at, 1024 * 1024));
            while (socket.bytesToWrite() > 0 && !stopped() && socket.waitForBytesWritten(1000)) { }
        }
    });
    cupsSetServer(large.address().constData());
    ServerTransfer transfer;
    // The file itself is refused whole; a log keeps its newest lines, each of them whole.
    QVERIFY(!transfer.fetch().ok);
    const ServerTransfer::Result result = transfer.fetchLog("error_log");
    QVERIFY2(result.ok, qPrintable(result.error));
    // With a limit L, the tail must lie between 3L/4 − 100 and L bytes. `skipped` counts the bytes
    // dropped before it, so the two add up to the whole log.
    QVERIFY(result.data.size() <= ServerTransfer::s_sizeLimit);
    QVERIFY(result.data.size() >= ServerTransfer::s_sizeLimit * 3 / 4 - 100);
    QCOMPARE(result.skipped + result.data.size(), qint64(log.size()));
    QVERIFY(log.endsWith(result.data));
    // The tail starts at the start of a log line, so the cut fell on a line boundary.
    QVERIFY(result.data.startsWith("I [13/Dec/2026"));
}

void ServerTransferTest::silentQueueQuery()
{
    // The file comes at once; the queue query gets no answer at all.
    const QByteArray file = Responder::fileAnswer(serverText());
    // One reply is empty and never sent, and the other is the file. The test expects the file load
    // to succeed while the queue query hangs.
    Responder silent(Responder::replies(QByteArray(), file));
    cupsSetServer(silent.address().constData());
    CupsConfigurationModule page;
    QElapsedTimer timer;
    timer.start();
    page.access();
    // access() must return within 1000 ms, so the form does not wait on the hanging query.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(page.session()->isLoaded());
    // Takes the page's first QueueQuery child, which must still be running when access() returns.
    auto query = page.findChild<QueueQuery *>();
    QVERIFY(query->isRunning());
    // The form answers meanwhile, and the query ends by its own deadline.
    QTRY_VERIFY_WITH_TIMEOUT(!query->isRunning(), 3000);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(query->printers().isEmpty());
    // The queue query must have gone out as an IPP POST to "/".
    QVERIFY2(silent.request().contains("POST / "), silent.request().constData());
}

namespace
{
// Serves as ippWriteIO's write callback: it appends the bytes to the QByteArray passed as `data`
// and reports all of them written.
ssize_t appendTo(void *data, ipp_uchar_t *buffer, size_t length)
{
    static_cast<QByteArray *>(data)->append(reinterpret_cast<const char *>(buffer), int(length));
    return ssize_t(length);
}

// A CUPS-Get-Printers answer with `count` printers that use the policy "default".
QByteArray printersAnswer(int count)
{
    ipp_t *response = ippNew();
    // The answer starts with IPP version 2.0, status OK, request id 1, and the charset and
    // language attributes of the operation group.
    ippSetVersion(response, 2, 0);
    ippSetStatusCode(response, IPP_STATUS_OK);
    ippSetRequestId(response, 1);
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    for (int i = 0; i < count; ++i) {
        // Adds a separator before every printer but the first, so each printer forms its own
        // attribute group.
        if (i > 0) {
            ippAddSeparator(response);
        }
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, QByteArray("queue-number-" + QByteArray::number(i)).constData());
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", 0);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, "default");
    }
    QByteArray bytes;
    // The blocking flag is 1 and there is no parent, so the whole message is written into `bytes`.
    ippWriteIO(&bytes, appendTo, 1, nullptr, response);
    ippDelete(response);
    return bytes;
}
}

void ServerTransferTest::queuesInPieces()
{
    // The answer comes in small pieces, as through a proxy: the list is read whole.
    const QByteArray body = printersAnswer(40);
    // The body is captured by value, so the handler keeps its own copy.
    Responder server([body](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (!request.startsWith("POST ")) {
            socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        // Sends 50-byte pieces with a 1 ms pause between them. The reader must keep reading until
        // the announced length has arrived.
        for (int at = 0; at < body.size(); at += 50) {
            socket.write(body.mid(at, 50));
            socket.waitForBytesWritten(1000);
            QThread::msleep(1);
        }
    });
    cupsSetServer(server.address().constData());
    ServerTransfer transfer(ServerTransfer::currentTarget());
    const QueueList queues = QueueList::ask(transfer);
    QVERIFY(queues.ok);
    QCOMPARE(queues.printers.size(), 40);
    // byPolicy groups the printers by their op-policy, so all 40 fall under "default".
    QCOMPARE(queues.byPolicy.value(QStringLiteral("default")).size(), 40);
}

void ServerTransferTest::lostPutAnswer()
{
    // The server takes the file and hangs up without a word: the page sends it once, looks
    // at what the server holds and reports the store it made.
    const QByteArray before = serverText("MaxJobs 700\n");
    const QByteArray after = serverText("MaxJobs 800\n");
    // `held` is what GET returns. The mutex guards every read and write of it, so a GET and the
    // PUT handling never touch it at once.
    QMutex mutex;
    QByteArray held = before;
    Responder server([&](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
        if (request.startsWith("GET ")) {
            const QMutexLocker locker(&mutex);
            socket.write(Responder::fileAnswer(held));
            return;
        }
        QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        // Reads until as many bytes as `after` have arrived, or until 2000 ms pass with no new
        // data.
        while (body.size() < after.size() && socket.waitForReadyRead(2000)) {
            body += socket.readAll();
        }
        {
            const QMutexLocker locker(&mutex);
            held = after;
        }
        // Resets the connection without any HTTP answer, so the client gets no status for its PUT
        // even though the file changed.
        socket.abort();
    });
    cupsSetServer(server.address().constData());
    StoreSequence sequence;
    // The test expects the sequence to count this as stored, report the bytes the server now
    // holds, and send exactly one PUT.
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QVERIFY(outcome.stored);
    QCOMPARE(outcome.serverBytes, after);
    QCOMPARE(server.request().count("PUT /admin/conf/cupsd.conf"), 1);
}

void ServerTransferTest::backgroundOwnerOnAnotherThread()
{
    // An owner that lives on a thread of its own hears of the end there, and one gone before
    // the end hears nothing and breaks nothing.
    const QByteArray file = serverText("MaxJobs 3\n");
    Responder server(Responder::replies(QByteArray(), Responder::fileAnswer(file)));
    const QByteArray address = server.address();
    const ServerTransfer::Target target{"127.0.0.1", address.mid(address.lastIndexOf(':') + 1).toInt(), ServerTransfer::IfRequested, {}};
    QThread *heard = nullptr;
    QByteArray fetched;
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        // The work callback holds its own copy of the shared pointer, so `result` stays alive for
        // the work even after the lambda's scope is gone.
        auto result = std::make_shared<ServerTransfer::Result>();
        BackgroundTransfer job(target, ServerTransfer::Prompting::Never);
        QEventLoop loop;
        // `heard` records the thread on which `finished` is delivered. The main thread compares it
        // once the worker thread has been joined.
        QObject::connect(&job, &BackgroundTransfer::finished, &loop, [&]() {
            heard = QThread::currentThread();
            fetched = result->data;
            loop.quit();
        });
        job.start([result](ServerTransfer &transfer) {
            *result = transfer.fetch();
        });
        // A 10-second guard, so the loop ends even if `finished` never comes.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        {
            // `gone` is destroyed at the end of this block, right after start. The qWait below
            // keeps this thread's event loop running for 300 ms so a late delivery to it would
            // show.
            auto gone = std::make_unique<BackgroundTransfer>(target, ServerTransfer::Prompting::Never);
            gone->start([](ServerTransfer &transfer) {
                transfer.fetch();
            });
        }
        QTest::qWait(300);
    }));
    thread->start();
    QVERIFY(thread->wait(20000));
    QCOMPARE(heard, thread.get());
    QCOMPARE(fetched, file);
}

void ServerTransferTest::firstLoad()
{
    // Building the page asks the server nothing; its first show loads the file with one GET.
    const QByteArray file = Responder::fileAnswer(serverText("MaxJobs 9\n"));
    {
        Responder server(Responder::replies(QByteArray(), file));
        cupsSetServer(server.address().constData());
        CupsConfigurationModule page;
        // Runs the event loop for 100 ms without showing the page; the responder must have seen no
        // request.
        QTest::qWait(100);
        QCOMPARE(server.request(), QByteArray());
        page.show();
        QTRY_VERIFY(page.session()->isLoaded());
        QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->value(), 9);
        // Exactly one GET for the file, even after show and the wait for loading.
        QCOMPARE(server.request().count("GET /admin/conf/cupsd.conf"), 1);
    }

    // A server that never answers holds up no window that is closed meanwhile: the load
    // ends, and the window closes, at once.
    Responder silent(Responder::replies(QByteArray()));
    cupsSetServer(silent.address().constData());
    QElapsedTimer timer;
    {
        CupsConfigurationModule page;
        // Closes the page 300 ms after show while its load is still waiting, and starts the timer
        // at the moment of closing.
        QTimer::singleShot(300, &page, [&]() {
            timer.start();
            page.close();
        });
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(timer.isValid() && !page.isVisible(), 8000);
        // The page must be hidden within 2000 ms of close, well before the 8000 ms the wait
        // allows.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(silent.request().contains("GET /admin/conf/cupsd.conf"));
        QVERIFY(!page.session()->isLoaded());
    }
}

void ServerTransferTest::queueNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QByteArray("office-2_A") << true;
    QTest::newRow("UTF-8") << QByteArray("Drucker-Büro") << true;
    QTest::newRow("127 bytes") << QByteArray(127, 'p') << true;
    // 127 bytes pass and 128 fail, which puts the length limit between them; 1000 bytes fail as
    // well.
    QTest::newRow("128 bytes") << QByteArray(128, 'p') << false;
    QTest::newRow("1000 bytes") << QByteArray(1000, 'p') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("space") << QByteArray("my printer") << false;
    QTest::newRow("newline") << QByteArray("new\nline Allow all>") << false;
    QTest::newRow("tab") << QByteArray("a\tb") << false;
    QTest::newRow("DEL") << QByteArray("a\x7f") << false;
    // Each forbidden character gets a row named by the string itself.
    for (const char *bad : {"a/b", "a\\b", "a?b", "a#b", "a'b", "a\"b"}) {
        QTest::newRow(bad) << QByteArray(bad) << false;
    }
    // The scheduler takes these, but in a <Location> line they would end the tag early.
    QTest::newRow("angle brackets") << QByteArray("a<b>") << false;
}

void ServerTransferTest::queueNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(QueueList::isValidQueueName(name), valid);
}

void ServerTransferTest::serverNames_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("host") << QByteArray("print.example.org:8631") << QStringLiteral("print.example.org:8631");
    // The name is shown as set: an IPv6 host keeps its brackets and port, and a socket path is
    // shown unchanged.
    QTest::newRow("IPv6 in brackets") << QByteArray("[::1]:8631") << QStringLiteral("[::1]:8631");
    QTest::newRow("socket") << QByteArray("/run/cups/cups.sock") << QStringLiteral("/run/cups/cups.sock");
}

void ServerTransferTest::serverNames()
{
    QFETCH(QByteArray, server);
    QFETCH(QString, shown);
    cupsSetServer(server.constData());
    QCOMPARE(ServerTransfer::currentServerName(), shown);
    // The static name and the name of a default-constructed transfer must both match what
    // cupsSetServer set.
    QCOMPARE(ServerTransfer().serverName(), shown);
}
