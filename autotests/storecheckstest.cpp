// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/storechecks.h"
#include "config/confignode.h"
#include "config/cupsversions.h"

#include <QTest>

// One row per check before a store: a file that this check refuses and every earlier one lets
// through. The local scheduler (Debian 12's CUPS 2.4.2, as the set-up installs it) stops on a
// directive it does not know.
class StoreChecksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachCheckRefuses_data()
    {
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QString>("words");

        const QByteArray plain("Listen localhost:631\nLogLevel warn\n");
        const auto row = [](const char *check, const QByteArray &loaded, const QByteArray &next, const char *words) {
            QTest::newRow(check) << loaded << next << QString::fromLatin1(words);
        };
        row("listens", plain, "LogLevel warn\n", "no Listen or Port address");
        row("ports", plain, "Listen localhost:70000\n", "localhost:70000");
        row("known faults", plain, plain + "<IfModule mod_ssl>\n</IfModule>\n", "<IfModule>");
        row("local scheduler", plain, plain + "BrowseIPPSOnly yes\n", "BrowseIPPSOnly");
        // The loaded file already fails here, so the local scheduler only warns; the server's
        // version stops on Digest authentication.
        row("server's version", plain + "BrowseIPPSOnly yes\n", plain + "BrowseIPPSOnly yes\nDefaultAuthType Digest\n", "Digest");
    }

    // Against a server of this computer's own version, CUPS 2.4.2.
    void eachCheckRefuses()
    {
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, next);
        QFETCH(QString, words);
        const StoreChecks::Result result = StoreChecks::run(
            {loaded, next, ConfigNode::fromFileData(next), CupsVersions::Version::parse(QStringLiteral("2.4.2")), QStringLiteral("printhost")});
        QVERIFY2(!result.passed(), "the file was let through");
        QCOMPARE(result.refusedBy, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(result.refusal.contains(words), qPrintable(result.refusal));
    }

    // A check added to the list gets its row above.
    void everyCheckHasARow()
    {
        QCOMPARE(StoreChecks::names(), QStringLiteral("listens|ports|known faults|local scheduler|server's version").split(QLatin1Char('|')));
    }

    void aFineFilePasses()
    {
        const QByteArray loaded("Listen localhost:631\nLogLevel warn\n");
        const QByteArray next("Listen localhost:631\nLogLevel info\n");
        const StoreChecks::Result result =
            StoreChecks::run({loaded, next, ConfigNode::fromFileData(next), CupsVersions::Version::parse(QStringLiteral("2.4.2")), {}});
        QVERIFY2(result.passed(), qPrintable(result.refusal));
        QCOMPARE(result.local.result, UploadCheck::Verdict::Passed);
    }

    // Only this computer's stricter build refuses what the server's version ignores: the
    // administrator is asked, and the answer decides.
    void strictnessOnlyAsks()
    {
        const QByteArray loaded("Listen localhost:631\n");
        const QByteArray next("Listen localhost:631\nBrowseIPPSOnly yes\n");
        const StoreChecks::Input input{loaded, next, ConfigNode::fromFileData(next), CupsVersions::Version::parse(QStringLiteral("2.3.4")), {}};
        int asked = 0;
        QVERIFY(StoreChecks::run(input, [&asked](const QString &) {
                    ++asked;
                    return true;
                }).passed());
        QVERIFY(!StoreChecks::run(input, [&asked](const QString &) {
                     ++asked;
                     return false;
                 }).passed());
        QCOMPARE(asked, 2);
    }
};

QTEST_GUILESS_MAIN(StoreChecksTest)

#include "storecheckstest.moc"
