// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What a store says happened is what the real scheduler did, whatever happens on the way:
// answers lost or late, a request that never arrives, a slow server, a queue deleted
// meanwhile, a listener that cannot open, a reload the scheduler puts off.

#include "config/confignode.h"
#include "relay.h"
#include "server/backups.h"
#include "server/storesequence.h"
#include "testscheduler.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

namespace
{
const QString s_open = QStringLiteral("open");

// An administrative IPP request straight to the open scheduler; true when it succeeded.
bool queueRequest(ipp_op_t operation, const char *policy = nullptr)
{
    http_t *http = httpConnect2("127.0.0.1", TestScheduler::port(s_open), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return false;
    }
    ipp_t *request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/office");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    if (operation == IPP_OP_CUPS_ADD_MODIFY_PRINTER) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "ipp://127.0.0.1:1/ipp/print");
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, policy);
    }
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    httpClose(http);
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The operation policy of the queue "office", or an empty string when there is none.
QString officePolicy()
{
    http_t *http = httpConnect2("127.0.0.1", TestScheduler::port(s_open), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return QStringLiteral("(no connection)");
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/office");
    ipp_t *response = cupsDoRequest(http, request, "/");
    ipp_attribute_t *attribute = response ? ippFindAttribute(response, "printer-op-policy", IPP_TAG_NAME) : nullptr;
    const QString policy = attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)) : QString();
    ippDelete(response);
    httpClose(http);
    return policy;
}

QByteArray baseFile()
{
    return TestScheduler::openServerText("<Policy strict>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
}

enum Fault {
    PutAnswerLost,
    PutAnswerLate,
    PutNeverArrives,
    PutBodyLate,
    SlowServer,
    QueueAnswerLost,
    QueueGoneBeforeItsChange,
    QueueGoneAtItsChange,
    BusyPort,
    DeferredReload,
};
}

class StoreOutcomeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void logSince_data();
    void logSince();

private:
    QTemporaryDir m_dataHome;
};

void StoreOutcomeTest::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    QVERIFY(TestScheduler::port(s_open) > 0);
    TestScheduler::use(s_open);
}

void StoreOutcomeTest::outcomes_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("stored");
    // The end of the state line, and a text one of the messages holds (none when empty).
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    // The queue change "office: default -> strict": -1 none asked, 0 not made, 1 made.
    QTest::addColumn<int>("queueTook");
    QTest::addColumn<QString>("queueError");
    // What office follows on the server afterwards; empty when it does not exist.
    QTest::addColumn<QString>("officeAfter");

    const QString running = QStringLiteral("Stored; the server is running with the new configuration");
    QTest::newRow("upload answer lost, file taken") << int(PutAnswerLost) << true << running << QString() << -1 << QString() << QString();
    QTest::newRow("upload answer 12 s late") << int(PutAnswerLate) << true << running << QString() << -1 << QString() << QString();
    QTest::newRow("upload never arrives") << int(PutNeverArrives) << false << QString()
                                          << QStringLiteral("The server still has its previous configuration: nothing was stored.") << -1 << QString()
                                          << QString();
    // The scheduler takes a chunked body whose next piece is a second late as complete, and
    // stops on the empty file it installs; a body of declared length it drops instead.
    QTest::newRow("upload body 2 s late") << int(PutBodyLate) << false << QString()
                                          << QStringLiteral("The server still has its previous configuration: nothing was stored.") << -1 << QString()
                                          << QString();
    QTest::newRow("every answer 3 s late") << int(SlowServer) << true << running << QString() << -1 << QString() << QString();
    QTest::newRow("queue change answer lost") << int(QueueAnswerLost) << true << QStringLiteral("; 1 queue changed") << QString() << 1 << QString()
                                              << QStringLiteral("strict");
    QTest::newRow("queue deleted before its change") << int(QueueGoneBeforeItsChange) << true << QStringLiteral("1 queue change refused")
                                                     << QStringLiteral("The queue office of 127.0.0.1:") << 0
                                                     << QStringLiteral("The server no longer has this queue.") << QString();
    QTest::newRow("queue deleted at its change") << int(QueueGoneAtItsChange) << true << QStringLiteral("1 queue change refused")
                                                 << QStringLiteral("Delete that queue on the server (lpadmin -x office) unless it is wanted.") << 0
                                                 << QStringLiteral("the change made a new, empty queue of that name") << QStringLiteral("strict");
    QTest::newRow("new listener's port in use") << int(BusyPort) << true << QStringLiteral("Stored; the server reported problems with it")
                                                << QStringLiteral("The server does not listen on 127.0.0.1:%1: Address already in use") << -1 << QString()
                                                << QString();
    QTest::newRow("reload put off by a client") << int(DeferredReload) << true << running << QString() << -1 << QString() << QString();
}

void StoreOutcomeTest::outcomes()
{
    QFETCH(int, fault);
    QFETCH(bool, stored);
    QFETCH(QString, state);
    QFETCH(QString, message);
    QFETCH(int, queueTook);
    QFETCH(QString, queueError);
    QFETCH(QString, officeAfter);

    QVERIFY(TestScheduler::waitUntilServing(s_open));
    QByteArray before = baseFile();
    QVERIFY(TestScheduler::setServerFile(s_open, before));
    QByteArray after = before + "MaxJobs 800\n";
    const bool withQueue = queueTook >= 0;
    queueRequest(IPP_OP_CUPS_DELETE_PRINTER);
    if (withQueue) {
        // The running file has the policy the queue moves to.
        QVERIFY2(queueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "default"), cupsLastErrorString());
    }
    const auto deleteOffice = [] {
        queueRequest(IPP_OP_CUPS_DELETE_PRINTER);
    };
    QTcpServer busy;
    std::unique_ptr<QTcpSocket> halfSent;
    if (fault == BusyPort) {
        QVERIFY(busy.listen(QHostAddress::LocalHost));
        after += "Listen 127.0.0.1:" + QByteArray::number(busy.serverPort()) + "\n";
        message = message.arg(busy.serverPort());
    }
    if (fault == DeferredReload) {
        // A client in the middle of a request puts the reload off: the scheduler waits its
        // ReloadTimeout (30 s) and sleeps until it listens again, longer than the page used
        // to wait.
        halfSent = std::make_unique<QTcpSocket>();
        halfSent->connectToHost(QHostAddress::LocalHost, quint16(TestScheduler::port(s_open)));
        QVERIFY(halfSent->waitForConnected(3000));
        halfSent->write("GET /admin/conf/cupsd.conf HTTP/1.1\r\nHost: localhost\r\n");
        QVERIFY(halfSent->waitForBytesWritten(3000));
    }

    Relay relay(quint16(TestScheduler::port(s_open)), [fault, &deleteOffice](const QByteArray &head) {
        Relay::Rule rule;
        const bool put = head.startsWith("PUT ");
        const bool change = head.startsWith("POST /admin/");
        if ((fault == PutAnswerLost && put) || (fault == QueueAnswerLost && change)) {
            rule.answer = Relay::Rule::Drop;
        } else if (fault == PutAnswerLate && put) {
            rule.answer = Relay::Rule::Delay;
            rule.delay = 12000;
        } else if (fault == SlowServer) {
            rule.answer = Relay::Rule::Delay;
            rule.delay = 3000;
        } else if (fault == PutBodyLate && put) {
            rule.bodyDelay = 2000;
        } else if (fault == PutNeverArrives && put) {
            rule.answer = Relay::Rule::Swallow;
        } else if ((fault == QueueGoneBeforeItsChange && put) || (fault == QueueGoneAtItsChange && change)) {
            rule.before = deleteOffice;
        }
        return rule;
    });

    StoreSequence sequence;
    sequence.setTarget(ServerTransfer::Target{"127.0.0.1", relay.port(), 0, QByteArray()});
    if (withQueue) {
        sequence.setQueueChanges({QueueChange{QStringLiteral("office"),
                                              false,
                                              QStringLiteral("default"),
                                              QStringLiteral("strict"),
                                              QStringLiteral("retry-job"),
                                              QStringLiteral("retry-job")}});
    }
    QElapsedTimer timer;
    timer.start();
    const StoreSequence::Outcome outcome = sequence.run(before, ConfigNode::fromData(after), after);
    QStringList texts;
    for (const StoreSequence::Message &each : outcome.messages) {
        texts << each.text;
    }
    const QString all = texts.join(QLatin1Char('\n'));
    qInfo() << "took" << timer.elapsed() << "ms:" << outcome.state << all;

    QCOMPARE(outcome.stored, stored);
    QCOMPARE(TestScheduler::serverFile(s_open), stored ? after : before);
    QVERIFY(TestScheduler::waitUntilServing(s_open));
    QVERIFY2(outcome.state.endsWith(state), qPrintable(outcome.state));
    if (message.isEmpty()) {
        QVERIFY2(texts.isEmpty(), qPrintable(all));
    } else {
        QVERIFY2(all.contains(message), qPrintable(all));
    }
    QVERIFY(!all.contains(QStringLiteral("cupsd.conf.O")));
    // A backup tells of a store that happened, and only of one.
    QCOMPARE(Backups::list(QStringLiteral("127.0.0.1:%1").arg(relay.port())).size(), stored || withQueue ? 1 : 0);
    if (withQueue) {
        QCOMPARE(outcome.queues.size(), 1);
        QCOMPARE(outcome.queues.first().took, queueTook == 1);
        QVERIFY2(outcome.queues.first().error.contains(queueError), qPrintable(outcome.queues.first().error));
        QCOMPARE(officePolicy(), officeAfter);
        // The backup's note holds what the server did, so that Restore... gives back only that.
        const QList<Backups::Entry> backups = Backups::list(QStringLiteral("127.0.0.1:%1").arg(relay.port()));
        QVERIFY(!backups.isEmpty());
        QCOMPARE(backups.first().note.queues.size(), queueTook == 1 ? 1 : 0);
        deleteOffice();
    }
    if (fault == DeferredReload) {
        QVERIFY2(timer.elapsed() >= 25000, "the reload was put off");
        halfSent->abort();
    }
    // The next row starts from the base file, running.
    if (stored) {
        StoreSequence back;
        const StoreSequence::Outcome undone = back.run(after, ConfigNode::fromData(baseFile()), baseFile());
        QVERIFY2(undone.stored, qPrintable(undone.messages.value(0).text));
    }
}

void StoreOutcomeTest::logSince_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<qint64>("before");
    QTest::addColumn<QByteArray>("since");
    QTest::newRow("whole log") << QByteArray("old\nnew\n") << qint64(0) << qint64(4) << QByteArray("new\n");
    // The fetch left out the oldest 1,000 bytes: the log stood at byte 1,004 before.
    QTest::newRow("newest part of a long log") << QByteArray("old\nnew\n") << qint64(1000) << qint64(1004) << QByteArray("new\n");
    QTest::newRow("nothing new") << QByteArray("old\n") << qint64(1000) << qint64(1004) << QByteArray();
    // Shorter than it stood: rotated meanwhile, all of it is new.
    QTest::newRow("rotated") << QByteArray("new\n") << qint64(0) << qint64(5000) << QByteArray("new\n");
}

void StoreOutcomeTest::logSince()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, skipped);
    QFETCH(qint64, before);
    QFETCH(QByteArray, since);
    ServerTransfer::Result log;
    log.ok = true;
    log.data = data;
    log.skipped = skipped;
    QCOMPARE(StoreSequence::logSince(log, before), since);
}

QTEST_GUILESS_MAIN(StoreOutcomeTest)

#include "storeoutcometest.moc"
