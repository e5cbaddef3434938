// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/cupsversions.h"
#include "server/uploadcheck.h"

#include <cups/cups.h>

#include <QStandardPaths>
#include <QTest>

// What schedulers of each version make of a directive, as CUPS's own sources say (the
// expected texts restate those facts, not the table).
class CupsVersionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutEffect_data();
    void withoutEffect();
    void lines();
    void otherVersion();
    void judge_data();
    void judge();
};

// Each row gives a directive, the server version string and the expected note. An empty text means
// no note.
void CupsVersionsTest::withoutEffect_data()
{
    QTest::addColumn<QString>("directive");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("text");
    // %1 takes the directive in its proper spelling and %2 the release from which cups-files.conf
    // alone is read.
    const QString moved = QStringLiteral("%1: CUPS %2 and later read this only from cups-files.conf; here it has no effect");
    QTest::newRow("moved, 2.4") << QStringLiteral("SystemGroup") << QStringLiteral("2.4") << moved.arg(QStringLiteral("SystemGroup"), QStringLiteral("1.6.2"));
    // The name is given in lower case but comes back as SystemGroup, so the lookup ignores case
    // and the note uses the table's spelling.
    QTest::newRow("moved, name in lower case") << QStringLiteral("systemgroup") << QStringLiteral("2.2.13")
                                               << moved.arg(QStringLiteral("SystemGroup"), QStringLiteral("1.6.2"));
    QTest::newRow("not moved yet") << QStringLiteral("SystemGroup") << QStringLiteral("1.5.4") << QString();
    // "1.6" may be 1.6.0 or 1.6.1, which still read it.
    QTest::newRow("series that does not settle it") << QStringLiteral("SystemGroup") << QStringLiteral("1.6") << QString();
    // The move came in 2.2.8, so exactly 2.2.8 gets the note and 2.2.7, in the next row, does not.
    QTest::newRow("moved in 2.2.8") << QStringLiteral("SetEnv") << QStringLiteral("2.2.8") << moved.arg(QStringLiteral("SetEnv"), QStringLiteral("2.2.8"));
    QTest::newRow("before its move") << QStringLiteral("SetEnv") << QStringLiteral("2.2.7") << QString();
    QTest::newRow("browsing of 1.x") << QStringLiteral("BrowseOrder") << QStringLiteral("2.2") << QStringLiteral("BrowseOrder: removed in CUPS 1.6.0");
    // Removed in a x.y.0 release: every server of that series lacks it.
    QTest::newRow("removed in 2.4.0, a 2.4 of any patch level")
        << QStringLiteral("ListenBackLog") << QStringLiteral("2.4") << QStringLiteral("ListenBackLog: removed in CUPS 2.4.0");
    QTest::newRow("browsing on 1.5") << QStringLiteral("BrowseOrder") << QStringLiteral("1.5") << QString();
    // FontPath was both moved and removed. On 2.4.2 the removal note wins; on 2.3 the move note
    // shows instead.
    QTest::newRow("moved, then removed") << QStringLiteral("FontPath") << QStringLiteral("2.4.2") << QStringLiteral("FontPath: removed in CUPS 2.4.0");
    QTest::newRow("moved, not yet removed") << QStringLiteral("FontPath") << QStringLiteral("2.3")
                                            << moved.arg(QStringLiteral("FontPath"), QStringLiteral("1.6.2"));
    // The note for a directive that is too new names the server's own version.
    QTest::newRow("too new") << QStringLiteral("ReadyPaperSizes") << QStringLiteral("2.2.13")
                             << QStringLiteral("ReadyPaperSizes: new in CUPS 2.4.0; the server's CUPS 2.2.13 does not know it");
    QTest::newRow("new enough") << QStringLiteral("ReadyPaperSizes") << QStringLiteral("2.4") << QString();
    // 2.4.19 is at or past 2.4.15, so the note points to cups-files.conf. Older servers get the
    // wording that no CUPS reads it from cupsd.conf.
    QTest::newRow("cups-files.conf only")
        << QStringLiteral("PeerCred") << QStringLiteral("2.4.19")
        << QStringLiteral("PeerCred: CUPS 2.4.15 and later know this only in cups-files.conf; in cupsd.conf the server does not know it");
    // Before 2.4.15 it did not exist at all: unknown in cupsd.conf whatever the patch level.
    QTest::newRow("a 2.4 of any patch level") << QStringLiteral("PeerCred") << QStringLiteral("2.4")
                                              << QStringLiteral("PeerCred: no CUPS reads this from cupsd.conf; the server does not know it");
    QTest::newRow("before it existed") << QStringLiteral("PeerCred") << QStringLiteral("2.2")
                                       << QStringLiteral("PeerCred: no CUPS reads this from cupsd.conf; the server does not know it");
    QTest::newRow("known everywhere") << QStringLiteral("MaxJobs") << QStringLiteral("1.4") << QString();
    // A null string parses to an unknown version, which gives no note for any directive.
    QTest::newRow("version unknown") << QStringLiteral("SystemGroup") << QString() << QString();
}

void CupsVersionsTest::withoutEffect()
{
    QFETCH(QString, directive);
    QFETCH(QString, server);
    QFETCH(QString, text);
    QCOMPARE(CupsVersions::withoutEffect(directive, CupsVersions::Version::parse(server)), text);
}

void CupsVersionsTest::lines()
{
    // Top-level lines only: inside a block the same word is another matter.
    const QByteArray file = "# SetEnv in a comment\n<Location />\n  SetEnv X 1\n</Location>\nSetEnv X 1\nUser lp # the old way\r\nMaxJobs 5\n";
    const QList<CupsVersions::Note> notes = CupsVersions::linesWithoutEffect(file, CupsVersions::Version::parse(QStringLiteral("2.4.2")));
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(0).line, 5);
    QCOMPARE(notes.at(0).directive, QStringLiteral("SetEnv"));
    QCOMPARE(notes.at(1).line, 6);
    QCOMPARE(notes.at(1).directive, QStringLiteral("User"));
    // A default-built Version is unknown, and no line is flagged against it.
    QVERIFY(CupsVersions::linesWithoutEffect(file, CupsVersions::Version()).isEmpty());
}

void CupsVersionsTest::otherVersion()
{
    // Fails instead of skipping, so a machine without cupsd cannot pass this test unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")})
            .isEmpty()) {
        QFAIL("no CUPS scheduler on this computer: the set-up installs one (cups)");
    }
    // This computer's scheduler is the one its libcups came with.
    const QString local = QStringLiteral("%1.%2.%3").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR).arg(CUPS_VERSION_PATCH);
    const auto note = [](const QString &server) {
        return UploadCheck::otherVersionNote(CupsVersions::Version::parse(server));
    };
    QCOMPARE(note(QStringLiteral("2.2")), QStringLiteral("Checked with CUPS %1 on this computer; the server runs CUPS 2.2.").arg(local));
    QCOMPARE(note(QStringLiteral("%1.%2").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR)), QString());
    QCOMPARE(note(local), QString());
    QVERIFY(!note(QStringLiteral("%1.%2.%3").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR).arg(CUPS_VERSION_PATCH + 1)).isEmpty());
    QCOMPARE(note(QString()), QString());
}

// Each row gives the server version, one line appended to the loaded file, and the verdict
// expected for that line.
void CupsVersionsTest::judge_data()
{
    // A line added to a file, judged by what the server's version is known to do with it.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("known line") << QStringLiteral("2.2") << QByteArray("MaxJobs 5") << QStringLiteral("fine");
    QTest::newRow("moved: no effect") << QStringLiteral("2.4.2") << QByteArray("SystemGroup lpadmin") << QStringLiteral("warning");
    QTest::newRow("too new, ignored") << QStringLiteral("2.2.13") << QByteArray("ReadyPaperSizes A4") << QStringLiteral("warning");
    QTest::newRow("removed, ignored") << QStringLiteral("2.3") << QByteArray("BrowseOrder allow,deny") << QStringLiteral("warning");
    // 2.4.15 stops on a directive it does not know; a "2.4" may be such a build.
    QTest::newRow("removed, 2.4.15 stops") << QStringLiteral("2.4.15") << QByteArray("BrowseOrder allow,deny") << QStringLiteral("refusal");
    QTest::newRow("removed, 2.4 may stop") << QStringLiteral("2.4") << QByteArray("BrowseOrder allow,deny") << QStringLiteral("refusal");
    QTest::newRow("removed, a 2.4.2 may stop") << QStringLiteral("2.4.2") << QByteArray("BrowseOrder allow,deny") << QStringLiteral("refusal");
    QTest::newRow("removed, 2.4.16 ignores") << QStringLiteral("2.4.16") << QByteArray("BrowseOrder allow,deny") << QStringLiteral("warning");
    // Digest is refused on 2.2 but fine on 1.7. The Location row shows that this check also looks
    // inside blocks, unlike linesWithoutEffect.
    QTest::newRow("Digest on 2.x") << QStringLiteral("2.2") << QByteArray("DefaultAuthType Digest") << QStringLiteral("refusal");
    QTest::newRow("Digest on 1.7") << QStringLiteral("1.7") << QByteArray("DefaultAuthType Digest") << QStringLiteral("fine");
    QTest::newRow("Digest in a location") << QStringLiteral("2.4.2") << QByteArray("<Location />\n  AuthType BasicDigest\n</Location>")
                                          << QStringLiteral("refusal");
    // With no known version nothing is judged, even for a removed directive.
    QTest::newRow("version unknown") << QString() << QByteArray("BrowseOrder allow,deny") << QStringLiteral("fine");
}

void CupsVersionsTest::judge()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, line);
    QFETCH(QString, verdict);
    // BrowseOrder appears here only inside a comment, so the loaded text holds no directive that
    // the appended line would repeat.
    const QByteArray loaded = "Listen localhost:631\n# BrowseOrder was here once\n";
    // The new text is the loaded text plus the one line, so the verdict reflects only that added
    // line.
    const CupsVersions::Verdict judged = CupsVersions::judge(loaded, loaded + line + '\n', CupsVersions::Version::parse(server));
    // A refusal outranks a warning: any refusal gives "refusal", even when warnings are present
    // too.
    const QString got = !judged.refusals.isEmpty() ? QStringLiteral("refusal")
        : !judged.warnings.isEmpty()               ? QStringLiteral("warning")
                                                   : QStringLiteral("fine");
    QCOMPARE(got, verdict);
    // What the loaded file has already is the server's own business.
    const CupsVersions::Verdict again = CupsVersions::judge(loaded + line + '\n', loaded + line + '\n', CupsVersions::Version::parse(server));
    QVERIFY(again.refusals.isEmpty() && again.warnings.isEmpty());
}

QTEST_GUILESS_MAIN(CupsVersionsTest)

#include "cupsversionstest.moc"
