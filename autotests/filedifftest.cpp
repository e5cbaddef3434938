// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/filediff.h"
#include "config/changedparts.h"

#include <QTest>

// The line diff behind "Show Changes...", the state line's count and the restore preview.
class FileDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each diff_data row runs once through diff, so the unified text, the changed-line count and
    // the removed-line list are all checked against the same pair of files.
    void diff_data();
    void diff();
    void changedParts_data();
    void changedParts();
};

void FileDiffTest::diff_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("unified");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QStringList>("removed");

    // Identical bytes give an empty string with no headers, a count of 0 and no removed lines.
    QTest::newRow("same bytes") << QByteArray("A 1\nB 2\n") << QByteArray("A 1\nB 2\n") << QString() << 0 << QStringList();
    // One line replaced: the hunk shows all three lines, with A 1 and C 3 as context around -B
    // 2/+B 5. The count is 1, and only the old text, without its LF, is listed as removed.
    QTest::newRow("one line edited") << QByteArray("A 1\nB 2\nC 3\n") << QByteArray("A 1\nB 5\nC 3\n")
                                     << QStringLiteral("--- old\n+++ new\n@@ -1,3 +1,3 @@\n A 1\n-B 2\n+B 5\n C 3\n") << 1
                                     << QStringList{QStringLiteral("B 2")};
    // A pure addition counts 1 and removes nothing. The header -1,1 +1,2 grows only the new side.
    QTest::newRow("line added") << QByteArray("A\n") << QByteArray("A\nB\n") << QStringLiteral("--- old\n+++ new\n@@ -1,1 +1,2 @@\n A\n+B\n") << 1
                                << QStringList();
    // An edited run counts its longer side once: two lines became one.
    QTest::newRow("two lines become one") << QByteArray("A\nB\nC\nD\n") << QByteArray("A\nX\nD\n")
                                          << QStringLiteral("--- old\n+++ new\n@@ -1,4 +1,3 @@\n A\n-B\n-C\n+X\n D\n") << 2
                                          << QStringList{QStringLiteral("B"), QStringLiteral("C")};
    // The files differ only by the trailing LF, so there is no hunk: a sentence follows the
    // headers instead, and the count is still 1.
    QTest::newRow("only the final newline") << QByteArray("A") << QByteArray("A\n")
                                            << QStringLiteral("--- old\n+++ new\n(a newline is added at the end of the file)\n") << 1 << QStringList();
    // Bytes that are not UTF-8 are shown as Latin-1, as the page shows the file.
    QTest::newRow("Latin-1 line") << QByteArray("Info \xe9t\xe9\n") << QByteArray("Info x\n")
                                  << QString::fromUtf8("--- old\n+++ new\n@@ -1,1 +1,1 @@\n-Info \xc3\xa9t\xc3\xa9\n+Info x\n") << 1
                                  << QStringList{QString::fromUtf8("Info \xc3\xa9t\xc3\xa9")};
    // The file's lines end at LF; no line follows a final LF.
    QTest::newRow("empty to one line") << QByteArray() << QByteArray("A\n") << QStringLiteral("--- old\n+++ new\n@@ -0,0 +1,1 @@\n+A\n") << 1 << QStringList();
    // Removing the only line gives a new-side range of 0,0 and a count of 1, and lists A as
    // removed.
    QTest::newRow("one line to empty") << QByteArray("A\n") << QByteArray() << QStringLiteral("--- old\n+++ new\n@@ -1,1 +0,0 @@\n-A\n") << 1
                                       << QStringList{QStringLiteral("A")};
}

void FileDiffTest::diff()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, unified);
    QFETCH(int, changed);
    QFETCH(QStringList, removed);
    // The labels old and new become the names in the --- and +++ headers of every expected text
    // above.
    QCOMPARE(FileDiff::unified(from, to, QStringLiteral("old"), QStringLiteral("new")), unified);
    QCOMPARE(FileDiff::changedLines(from, to), changed);
    QCOMPARE(FileDiff::removedLines(from, to), removed);
}

// What a backup's note says its store changed.
void FileDiffTest::changedParts_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("changed");

    // policy is used both unchanged and edited, so each row differs only in the part it means to
    // test.
    const QByteArray policy = "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    QTest::newRow("nothing") << QByteArray("MaxJobs 5\n" + policy) << QByteArray("MaxJobs 5\n" + policy) << QStringList();
    // Comments, blank lines, the letter case of a directive name and runs of spaces alone are not
    // changes, so the list stays empty.
    QTest::newRow("comments, blank lines and case") << QByteArray("# old\nMaxJobs 5\n") << QByteArray("\n# new\nmaxjobs   5\n") << QStringList();
    // The list is compared as a whole and in order: the changed directive MaxJobs, then the added
    // Policy default, then the removed Location /admin. A block is named by its tag and its value.
    QTest::newRow("a value, a block added, one removed")
        << QByteArray("MaxJobs 5\nLogLevel warn\n<Location /admin>\n  Order allow,deny\n</Location>\n") << QByteArray("MaxJobs 6\nLogLevel warn\n" + policy)
        << QStringList{QStringLiteral("MaxJobs"), QStringLiteral("Policy default"), QStringLiteral("Location /admin")};
    // An edit to a line inside a block names the enclosing block, not the Order directive that
    // changed.
    QTest::newRow("inside a block") << QByteArray(policy) << QByteArray(policy).replace("deny,allow", "allow,deny")
                                    << QStringList{QStringLiteral("Policy default")};
    // Blocks are told apart by their value: one location of two changed.
    QTest::newRow("one of two locations") << QByteArray("<Location />\n  Order allow,deny\n</Location>\n<Location /admin>\n  Order allow,deny\n</Location>\n")
                                          << QByteArray("<Location />\n  Order allow,deny\n</Location>\n<Location /admin>\n  Order deny,allow\n</Location>\n")
                                          << QStringList{QStringLiteral("Location /admin")};
    // Dropping one of two same-named lines reports the directive name once.
    QTest::newRow("a repeated directive") << QByteArray("Listen a:631\nListen b:631\n") << QByteArray("Listen a:631\n")
                                          << QStringList{QStringLiteral("Listen")};
}

void FileDiffTest::changedParts()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, changed);
    // The result must equal the expected list exactly, so both the order and the absence of
    // duplicates are checked.
    QCOMPARE(ChangedParts::between(before, after), changed);
}

// The GUI-less main is enough because these tests build no widgets.
QTEST_GUILESS_MAIN(FileDiffTest)

#include "filedifftest.moc"
