// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Loads every real cupsd.conf of the corpus into a page and stores it, through the
// round-trip tool, and checks that nothing the page does not show is lost and that the
// scheduler still accepts the result.

#include "config/confignode.h"
#include "page/cups_configuration_module.h"
#include "testhelpers.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Walks the tree depth first and appends the comment of every descendant in file order; the root's
// own comment is not taken, and a comment that occurs twice is listed twice, so pageMode can match
// them one for one.
void collectComments(const ConfigNode &node, QStringList &comments)
{
    for (const ConfigNode &child : node.childNodes()) {
        if (!child.comment().isEmpty()) {
            comments << child.comment();
        }
        collectComments(child, comments);
    }
}

// Renders a node and all its descendants as "name value" lines, one per node, with no comment;
// e.g. a Location /x holding Order allow,deny gives "Location /x\nOrder allow,deny". Comments are
// compared apart, so here only the directives count.
QString describe(const ConfigNode &node)
{
    ConfigNode copy = node;
    copy.setComment(QString());
    QString text = copy.name() + QLatin1Char(' ') + copy.value();
    for (const ConfigNode &child : copy.childNodes()) {
        text += QLatin1Char('\n') + describe(child);
    }
    return text;
}

// The directives whose lines the page writes itself.
QSet<QString> pageKeys()
{
    // Written here rather than read from the page's widgets, so that a directive the page
    // drops without binding it is not exempted by the page itself.
    QSet<QString> keys{QStringLiteral("listen"),
                       QStringLiteral("port"),
                       QStringLiteral("ssllisten"),
                       QStringLiteral("sslport"),
                       QStringLiteral("limitrequestbody"),
                       QStringLiteral("maxlogsize"),
                       QStringLiteral("browselocalprotocols"),
                       QStringLiteral("ssloptions")};
    for (const char *name : {"ServerName",        "ServerAdmin",
                             "DefaultPolicy",     "DefaultLanguage",
                             "DefaultPaperSize",  "DirtyCleanInterval",
                             "IdleExitTimeout",   "StrictConformance",
                             "ServerTokens",      "HostNameLookups",
                             "KeepAlive",         "Timeout",
                             "GSSServiceName",    "WebInterface",
                             "MaxClients",        "MaxClientsPerHost",
                             "DefaultAuthType",   "DefaultEncryption",
                             "DefaultShared",     "LogLevel",
                             "AccessLogLevel",    "LogDebugHistory",
                             "PageLogFormat",     "PreserveJobHistory",
                             "PreserveJobFiles",  "AutoPurgeJobs",
                             "MyJobsAccessOnly",  "MaxJobs",
                             "MaxJobsPerPrinter", "MaxJobsPerUser",
                             "MaxJobTime",        "MaxCopies",
                             "MaxHoldTime",       "JobRetryLimit",
                             "JobRetryInterval",  "JobKillDelay",
                             "ReloadTimeout",     "MultipleOperationTimeout",
                             "ErrorPolicy",       "FilterLimit",
                             "FilterNice",        "Browsing",
                             "BrowseWebIf",       "MacEnable",
                             "MacJournal",        "MacDuplicate",
                             "MacDuplex",         "MacConvertToPDF",
                             "MacHighIntAdmin",   "MacSelectFont",
                             "MacEnableDizerav",  "MacAudit",
                             "MacMarkZeroLabel"}) {
        // Lowered because pageMode lowers the file's names too before the lookup, so "ServerName"
        // and "servername" both count as bound.
        keys.insert(QString::fromLatin1(name).toLower());
    }
    return keys;
}

// cupsd's own check; its files are the null device, so only cupsd.conf is checked.
bool schedulerAccepts(const QString &file, QString *output = nullptr)
{
    QProcess cupsd;
    cupsd.setProcessChannelMode(QProcess::MergedChannels);
    cupsd.start(QStringLiteral("/usr/sbin/cupsd"), {QStringLiteral("-t"), QStringLiteral("-c"), file, QStringLiteral("-s"), QStringLiteral("/dev/null")});
    // After 20 s the file counts as rejected, and `output` is left as it was.
    if (!cupsd.waitForFinished(20000)) {
        return false;
    }
    if (output) {
        *output = QString::fromLocal8Bit(cupsd.readAll());
    }
    // A crash leaves no exit code worth reading, so both a normal exit and the code 0 are
    // required.
    return cupsd.exitStatus() == QProcess::NormalExit && cupsd.exitCode() == 0;
}
}

class RoundTripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void pageMode_data();
    void pageMode();
    void dialogMode_data();
    void dialogMode();
    void codecMode();
    void badArguments();
};

void RoundTripTest::pageMode_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(CORPUS_DIR));
    // Sorted by name, so the rows run in the same order everywhere; each row is named after its
    // file, so a failure names the file.
    const QStringList files = dir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
    }
}

// The tool must exit with 0 within 30 s; three checks follow, on comments, on directives the page
// does not write, and the scheduler's own check.
void RoundTripTest::pageMode()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    // cupsd reads its configuration as its own user would; keep the copy readable.
    const QString out = dir.filePath(QStringLiteral("cupsd.conf"));
    QProcess tool;
    tool.start(QStringLiteral(ROUNDTRIP_PATH), {path, out});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);

    // Both files go through the same parser, so they are compared as trees, not as bytes, and
    // neither check below looks at order.
    const ConfigNode in = ConfigNode::fromFile(path);
    const ConfigNode stored = ConfigNode::fromFile(out);
    // An empty result would pass the later checks for an input whose every line is bound to the
    // page and carries no comment.
    QVERIFY(!stored.isEmpty());

    QStringList inComments;
    QStringList outComments;
    collectComments(in, inComments);
    collectComments(stored, outComments);
    // removeOne takes one match per input comment, so a comment the input has twice must come out
    // twice; comments the result has beyond those are allowed.
    for (const QString &comment : qAsConst(inComments)) {
        QVERIFY2(outComments.removeOne(comment), qPrintable(comment));
    }

    const QSet<QString> bound = pageKeys();
    QStringList kept;
    // Only the result's top-level nodes are described; the children of a block are part of its
    // description.
    for (const ConfigNode &node : stored.childNodes()) {
        kept << describe(node);
    }
    for (const ConfigNode &node : in.childNodes()) {
        // Nodes without a name and directives the page writes itself are skipped: their lines may
        // come out in another form or not at all.
        if (node.name().isEmpty() || bound.contains(node.name().toLower())) {
            continue;
        }
        // A block with any changed child fails as a whole, and the message is the input block's
        // full description.
        QVERIFY2(kept.removeOne(describe(node)), qPrintable(describe(node)));
    }

    QString output;
    // A corpus file cupsd rejects as it stands says nothing about the page, so the result is
    // checked only when the input passed; `output` is filled by the second call only.
    if (schedulerAccepts(path)) {
        QVERIFY2(schedulerAccepts(out, &output), qPrintable(output));
    }
}

void RoundTripTest::dialogMode_data()
{
    // The same corpus rows, plus one file from the test data.
    pageMode_data();
    // Each block of a name the file has twice opens and takes OK itself.
    QTest::newRow("two blocks of one name") << QStringLiteral(TEST_DATA_DIR "/two-blocks-of-one-name.conf");
}

// Opening every location, policy and limit in its dialog and pressing OK changes nothing.
void RoundTripTest::dialogMode()
{
    // Runs the tool twice on the same input, once plain and once with --accept-dialogs, and
    // requires both results to match line for line.
    QFETCH(QString, path);
    QTemporaryDir dir;
    QByteArray outputs[2];
    const QStringList modes{QString(), QStringLiteral("--accept-dialogs")};
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.filePath(QStringLiteral("out%1.conf").arg(i));
        QProcess tool;
        QStringList arguments{path, out};
        if (!modes.at(i).isEmpty()) {
            arguments.prepend(modes.at(i));
        }
        tool.start(QStringLiteral(ROUNDTRIP_PATH), arguments);
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        outputs[i] = file.readAll();
        // Only the run with --accept-dialogs prints how many dialogs it accepted, so the count is
        // checked after that run alone.
        if (i == 1) {
            int expected = 0;
            const ConfigNode in = ConfigNode::fromFile(path);
            // Counts each top-level Location and Policy and each Limit or LimitExcept directly
            // inside one; e.g. one Policy with two Limit blocks and one Location with none give 1
            // + 2 + 1 = 4.
            for (const ConfigNode &node : in.childNodes()) {
                if (node.name() == QLatin1String("Location") || node.name() == QLatin1String("Policy")) {
                    ++expected;
                    for (const ConfigNode &child : node.childNodes()) {
                        expected += child.name() == QLatin1String("Limit") || child.name() == QLatin1String("LimitExcept");
                    }
                }
            }
            QCOMPARE(tool.readAllStandardOutput().trimmed(), QByteArray("dialogs accepted: ") + QByteArray::number(expected));
        }
    }
    // Split into lines, so that a difference is reported by the line it is in.
    QCOMPARE(QString::fromLatin1(outputs[1]).split(QLatin1Char('\n')), QString::fromLatin1(outputs[0]).split(QLatin1Char('\n')));
}

void RoundTripTest::codecMode()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.conf"));
    const QString out = dir.filePath(QStringLiteral("out.conf"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A comment after a directive, a Location line that is never closed, and one plain directive.
    file.write("LogLevel warn # why\n<Location /x\nMaxJobs 5\n");
    file.close();

    QProcess tool;
    tool.start(QStringLiteral(ROUNDTRIP_PATH), {QStringLiteral("--codec"), in, out});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    // The broken line is named on standard error, yet the tool still exits with 0.
    QVERIFY(tool.readAllStandardError().contains("Invalid lines:\n<Location /x"));
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The trailing comment comes out as a line of its own above its directive, the broken line is
    // left out, and MaxJobs is kept.
    QCOMPARE(written.readAll(), QByteArray("# why\nLogLevel warn\nMaxJobs 5\n"));
}

void RoundTripTest::badArguments()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.conf"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Each call must fail: an empty input with and without --codec, an input that does not exist,
    // an output in a directory that does not exist (the input is a real corpus file, so only the
    // output can fail), and an unknown option.
    const QList<QStringList> calls{
        {QStringLiteral("--codec"), empty, dir.filePath(QStringLiteral("out"))},
        {empty, dir.filePath(QStringLiteral("out"))},
        {QStringLiteral("--codec"), dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("out"))},
        {QStringLiteral("--codec"), QStringLiteral(CORPUS_DIR "/044-freegeek-one-line.conf"), dir.filePath(QStringLiteral("no/such/dir"))},
        {QStringLiteral("--bogus")}};
    for (const QStringList &arguments : calls) {
        QProcess tool;
        tool.start(QStringLiteral(ROUNDTRIP_PATH), arguments);
        QVERIFY(tool.waitForFinished(30000));
        QVERIFY2(tool.exitCode() != 0, qPrintable(arguments.join(QLatin1Char(' '))));
    }
}

QTEST_MAIN(RoundTripTest)

#include "roundtriptest.moc"
