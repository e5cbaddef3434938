// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/confignode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <atomic>
#include <thread>

namespace
{
// Builds a plain directive with an optional comment. The false third argument leaves isNew()
// false, which is what the lookup and setChildNode checks rely on; exchangeForm shows that passing
// true gives isNew().
ConfigNode node(const QString &name, const QString &value, const QString &comment = QString())
{
    ConfigNode n(name, value, false);
    n.setComment(comment);
    return n;
}

// Sets the block flag explicitly, so an empty children list still yields a block rather than a
// directive.
ConfigNode block(const QString &name, const QString &value, const QList<ConfigNode> &children)
{
    ConfigNode n(name, value, false);
    n.setBlock(true);
    n.setChildNodes(children);
    return n;
}

// A default node with only children: its own name and value stay null, and the tests compare only
// its direct children.
ConfigNode root(const QList<ConfigNode> &children)
{
    ConfigNode n;
    n.setChildNodes(children);
    return n;
}

// Flattens only the direct children into "name=value" pairs joined by ';', without recursing.
// Blank and comment-only nodes show as "=", so a comment followed by LogLevel warn gives
// "=;LogLevel=warn".
QString names(const ConfigNode &parent)
{
    QStringList out;
    for (const ConfigNode &child : parent.childNodes()) {
        out << child.name() + QLatin1Char('=') + child.value();
    }
    return out.join(QLatin1Char(';'));
}

// What the reader makes of a written file: a comment that shared a line with a directive
// stands on a line of its own before it.
ConfigNode canonical(const ConfigNode &source)
{
    // Starts from a copy so the node's own name, value, comment and flags stay as they are. Only
    // the children are rebuilt, recursively.
    ConfigNode out = source;
    QList<ConfigNode> children;
    for (const ConfigNode &child : source.childNodes()) {
        ConfigNode copy = canonical(child);
        // A child with both a name and a comment is split into a nameless comment node followed by
        // the bare directive. For example, Browsing Off with "# legacy" becomes "=;Browsing=Off".
        if (!copy.name().isEmpty() && !copy.comment().isEmpty()) {
            children << node(QString(), QString(), copy.comment());
            copy.setComment(QString());
        }
        children << copy;
    }
    out.setChildNodes(children);
    return out;
}

// Trims only the space character and the ASCII controls from tab through carriage return. Unlike
// QString::trimmed(), it keeps the characters that bytes 0x85 and 0xA0 become under fromLatin1,
// which bytesSurvive expects to survive.
QString asciiTrimmed(const QString &text)
{
    auto space = [](QChar c) {
        return c == QLatin1Char(' ') || (c.unicode() >= '\t' && c.unicode() <= '\r');
    };
    int b = 0;
    int e = text.size();
    while (b < e && space(text.at(b))) {
        ++b;
    }
    // The e > b bound stops at b, so an all-white string gives mid(b, 0), an empty string.
    while (e > b && space(text.at(e - 1))) {
        --e;
    }
    return text.mid(b, e - b);
}

// The lines a read and write of an unedited file should give, worked out from the input
// alone: trimmed and re-indented lines, comments after a directive moved onto a line of
// their own, comments on closing lines dropped, invalid lines dropped, closing lines named
// after their block, trailing blank lines dropped.
QStringList expectedLines(const QByteArray &bytes)
{
    // fromLatin1 maps each byte to exactly one character, so lengths and positions match the raw
    // bytes. Splitting on LF alone leaves any CR inside the line, where asciiTrimmed removes it
    // only at the ends.
    QStringList input = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    for (QString &line : input) {
        // Cuts each line at its first NUL, as in the "NUL ends its line" row. When there is no
        // NUL, indexOf gives -1 and the full size is kept.
        line.truncate(line.indexOf(QChar(0)) < 0 ? line.size() : line.indexOf(QChar(0)));
    }
    QStringList out;
    QStringList open;
    // The indent is two spaces per block still open when the line is emitted. Closing lines pop
    // their block before indenting, so they sit at the parent's depth.
    auto indent = [&open]() {
        return QString(open.size() * 2, QLatin1Char(' '));
    };
    for (const QString &raw : input) {
        QString line = asciiTrimmed(raw);
        QString comment;
        // The comment runs from the first '#' to the end of the already trimmed line. The text
        // before it is trimmed again, so "Browsing Off # legacy" gives "Browsing Off" and "#
        // legacy".
        if (line.contains(QLatin1Char('#'))) {
            comment = line.mid(line.indexOf(QLatin1Char('#')));
            line = asciiTrimmed(line.left(line.indexOf(QLatin1Char('#'))));
        }
        if (line.isEmpty()) {
            // A blank line stays empty with no indent, while a comment-only line takes the current
            // indent.
            out << (comment.isEmpty() ? QString() : indent() + comment);
        } else if (line.startsWith(QLatin1String("</"))) {
            // Any closing line closes the innermost open block and is renamed after it, and its
            // comment is dropped. So "</Policy>" after "<Location />" becomes "</Location>". A
            // closing line with nothing open produces nothing.
            if (!open.isEmpty()) {
                const QString name = open.takeLast();
                out << indent() + QStringLiteral("</%1>").arg(name);
            }
        } else if (line.startsWith(QLatin1Char('<'))) {
            // An opening line counts only if it ends with '>', has text inside and has no space
            // after '<'. So "<>", "< x>" and "<Location /x" (no '>') are dropped, comment
            // included.
            if (line.endsWith(QLatin1Char('>')) && line.size() > 2 && line.at(1) != QLatin1Char(' ')) {
                if (!comment.isEmpty()) {
                    out << indent() + comment;
                }
                // The inner text is kept as is, so "Limit  GET" keeps both spaces. The block name
                // is the text before the first space; with no space, left(-1) returns the whole
                // inner text, e.g. "IfModule".
                const QString inner = line.mid(1, line.size() - 2);
                out << indent() + QLatin1Char('<') + inner + QLatin1Char('>');
                open << inner.left(inner.indexOf(QLatin1Char(' ')));
            }
        } else {
            if (!comment.isEmpty()) {
                out << indent() + comment;
            }
            // A directive without a value: its name followed by one space.
            const bool bare = !line.contains(QLatin1Char(' ')) && !line.contains(QLatin1Char('\t'));
            // A line with neither a space nor a tab gets one trailing space, matching the writer's
            // "PageLogFormat " output. A tab-separated line is not bare, since a tab does not
            // split name from value.
            out << indent() + line + (bare ? QStringLiteral(" ") : QString());
        }
    }
    // Blocks left open at the end of input are closed innermost first, each closing line at its
    // parent's depth.
    while (!open.isEmpty()) {
        const QString name = open.takeLast();
        out << indent() + QStringLiteral("</%1>").arg(name);
    }
    // Only trailing blank lines go. Callers append an empty string because the written text ends
    // with a newline, so its split ends with "".
    while (!out.isEmpty() && out.constLast().isEmpty()) {
        out.removeLast();
    }
    return out;
}
}

// Qt Test runs each private slot as a test; each name_data slot fills the rows that the slot
// without the suffix runs once per row.
class ConfigNodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readLine_data();
    void readLine();
    void readBlocks();
    void readInvalidLines_data();
    void readInvalidLines();
    void readFileTrimsTrailingBlankLines();
    void readsOnTwoThreads();
    void readUnreadableFile();
    void write_data();
    void write();
    void writeFailure();
    void bytesSurvive();
    void lookups();
    void setChildNode_data();
    void setChildNode();
    void setChildNodeList_data();
    void setChildNodeList();
    void updateChildNodes();
    void exchangeForm();
    void dump();
    void corpus_data();
    void corpus();
    void likeLibcups_data();
    void likeLibcups();
};

void ConfigNodeTest::readLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("comment");

    // The rows show that the split is at one space only: a second space stays at the start of the
    // value, and a tab splits nothing, so the whole line becomes the name. Outer tabs and spaces
    // are trimmed.
    QTest::newRow("blank") << QByteArray("   ") << QString() << QString() << QString();
    QTest::newRow("comment only") << QByteArray("   # a remark") << QString() << QString() << QStringLiteral("# a remark");
    QTest::newRow("directive") << QByteArray("Listen localhost:631") << QStringLiteral("Listen") << QStringLiteral("localhost:631") << QString();
    QTest::newRow("two spaces") << QByteArray("Listen  localhost:631") << QStringLiteral("Listen") << QStringLiteral(" localhost:631") << QString();
    QTest::newRow("tab is no separator") << QByteArray("Listen\tlocalhost:631") << QStringLiteral("Listen\tlocalhost:631") << QString() << QString();
    QTest::newRow("trailing comment") << QByteArray("Browsing Off # legacy") << QStringLiteral("Browsing") << QStringLiteral("Off")
                                      << QStringLiteral("# legacy");
    QTest::newRow("no value") << QByteArray("PageLogFormat") << QStringLiteral("PageLogFormat") << QString() << QString();
    QTest::newRow("indented with tabs") << QByteArray("\t  LogLevel warn \t") << QStringLiteral("LogLevel") << QStringLiteral("warn") << QString();
}

void ConfigNodeTest::readLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, comment);

    // One input line must give exactly one child under a nameless root. lastError() is static and
    // expected to be empty after a clean read.
    const ConfigNode root = ConfigNode::fromData(line);
    QCOMPARE(root.childNodes().size(), 1);
    const ConfigNode &n = root.childNodes().first();
    QCOMPARE(n.name(), name);
    QCOMPARE(n.value(), value);
    QCOMPARE(n.comment(), comment);
    QVERIFY(n.childNodes().isEmpty());
    QVERIFY(!n.isNew());
    QVERIFY(ConfigNode::lastError().isEmpty());
}

void ConfigNodeTest::readBlocks()
{
    // The closing "</Policy>" ends the Location block (its name is not checked), "<Limit  GET>"
    // has two spaces, and "<IfModule>" has no value.
    const ConfigNode root = ConfigNode::fromData(
        "<Location /> # top\n"
        "  Order allow,deny\n"
        "  <Limit  GET>\n"
        "  </Limit>\n"
        "</Policy>\n"
        "<IfModule>\n"
        "</IfModule>\n"
        "LogLevel warn");
    QVERIFY(ConfigNode::lastError().isEmpty());
    QCOMPARE(names(root), QStringLiteral("Location=/;IfModule=;LogLevel=warn"));
    const ConfigNode &location = root.childNodes().at(0);
    QCOMPARE(location.comment(), QStringLiteral("# top"));
    // As with directives, only the first space separates, so the Limit block's value keeps a
    // leading space: " GET".
    QCOMPARE(names(location), QStringLiteral("Order=allow,deny;Limit= GET"));
    QVERIFY(location.childNodes().at(1).isBlock());
    QVERIFY(location.childNodes().at(1).childNodes().isEmpty());
    QVERIFY(root.childNodes().at(1).isBlock());
    QVERIFY(!root.childNodes().at(2).isBlock());
}

void ConfigNodeTest::readInvalidLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("invalid");

    // "tree" lists only the root's children, and "invalid" lists the rejected lines.
    // readInvalidLines adds the "Invalid lines:" header to any row that lacks it.
    QTest::newRow("unfinished opening") << QByteArray("A 1\n<Location /x # c\nB 2\n<Policy p>\n<Limit All\n</Policy>\nC 3")
                                        << QStringLiteral("A=1;B=2;Policy=p;C=3") << QStringLiteral("<Location /x\n<Limit All");
    QTest::newRow("unfinished closing") << QByteArray("<Location />\nA 1\n</Location\nB 2") << QStringLiteral("Location=/;B=2") << QStringLiteral("</Location");
    QTest::newRow("stray closing keeps the rest") << QByteArray("A 1\n</Location>\nB 2\n<Policy p>\n</Policy>\nC 3") << QStringLiteral("A=1;B=2;Policy=p;C=3")
                                                  << QStringLiteral("</Location>");
    QTest::newRow("nameless blocks") << QByteArray("<>\n< x>\nA 1") << QStringLiteral("A=1") << QStringLiteral("<>\n< x>");
    // A block that is never closed keeps its contents and reports no error.
    QTest::newRow("never closed") << QByteArray("<Location />\nA 1") << QStringLiteral("Location=/") << QString();
    // As the scheduler reads it: a NUL byte ends its own line only.
    QTest::newRow("NUL ends its line") << QByteArray("# one\n# two \0 </Location> A\0B\nA 1\n<Location /x\nB 2\0\n\0\n<Policy p>\n</Policy>\nC 3", 78)
                                       << QStringLiteral("=;=;A=1;B=2;=;Policy=p;C=3")
                                       << QStringLiteral(
                                              "Invalid lines:\n<Location /x\nLine 2 contains a NUL byte; the text after it was not read.\n"
                                              "Line 5 contains a NUL byte; the text after it was not read.\n"
                                              "Line 6 contains a NUL byte; the text after it was not read.");
}

void ConfigNodeTest::readInvalidLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, tree);
    QFETCH(QString, invalid);

    ConfigNode root = ConfigNode::fromData(text);
    QCOMPARE(names(root), tree);
    // An empty expectation means no error at all; otherwise the header is prefixed unless the row
    // already carries it.
    QCOMPARE(ConfigNode::lastError(),
             invalid.isEmpty() || invalid.startsWith(QLatin1String("Invalid lines:")) ? invalid : QStringLiteral("Invalid lines:\n") + invalid);
}

void ConfigNodeTest::readFileTrimsTrailingBlankLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cupsd.conf"));
    auto read = [&path](const QByteArray &bytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        return ConfigNode::fromFile(path);
    };

    // Trailing blank and white-space-only lines are dropped, leaving just "A 1".
    QCOMPARE(read("A 1\n\n  \n\n").childNodes().size(), 1);
    // A leading blank, an inner blank and a final comment are kept: blank, A 1, blank, # end gives
    // four children.
    QCOMPARE(read("\nA 1\n\n# end\n\n").childNodes().size(), 4);
    QVERIFY(read("").isEmpty());
    QVERIFY(read("\n \n\n").isEmpty());
    // Blank lines inside a block that is never closed are the block's, not trailing ones.
    QCOMPARE(read("<Location />\n\n").childNodes().first().childNodes().size(), 2);
}

void ConfigNodeTest::readUnreadableFile()
{
    // Leaves an "Invalid lines" error behind first, so the checks below show that a failed open
    // replaces it with an I/O message.
    ConfigNode::fromData("<x");
    const ConfigNode root = ConfigNode::fromFile(QStringLiteral("/nonexistent/cupsd.conf"));
    QVERIFY(root.isEmpty());
    QVERIFY(!ConfigNode::lastError().isEmpty());
    QVERIFY(!ConfigNode::lastError().startsWith(QLatin1String("Invalid")));
}

void ConfigNodeTest::write_data()
{
    // Using ConfigNode as a column type requires it to be registered with QMetaType.
    QTest::addColumn<ConfigNode>("tree");
    QTest::addColumn<QByteArray>("text");

    // A default ConfigNode writes as an empty line, top-level lines have no indent, and block
    // children are indented two spaces with a closing line named after the block.
    QTest::newRow("layout") << root({node(QString(), QString(), QStringLiteral("# head")),
                                     ConfigNode(),
                                     node(QStringLiteral("LogLevel"), QStringLiteral("warn")),
                                     block(QStringLiteral("Location"), QStringLiteral("/"), {node(QStringLiteral("Order"), QStringLiteral("allow,deny"))})})
                            << QByteArray("# head\n\nLogLevel warn\n<Location />\n  Order allow,deny\n</Location>\n");
    // The expected text shows the comment moved onto its own line before the directive, with a '#'
    // put in front of a comment that lacks one.
    QTest::newRow("comment with a directive") << root({node(QStringLiteral("Browsing"), QStringLiteral("Off"), QStringLiteral("remark"))})
                                              << QByteArray("#remark\nBrowsing Off\n");
    QTest::newRow("empty value") << root({node(QStringLiteral("PageLogFormat"), QString())}) << QByteArray("PageLogFormat \n");
    QTest::newRow("nested blank and comment") << root(
        {block(QStringLiteral("Policy"),
               QStringLiteral("p"),
               {ConfigNode(), block(QStringLiteral("Limit"), QStringLiteral("All"), {node(QString(), QString(), QStringLiteral("#x"))})})})
                                              << QByteArray("<Policy p>\n\n  <Limit All>\n    #x\n  </Limit>\n</Policy>\n");
    // None of these nodes was marked a block, yet the expected text writes Location, policy (lower
    // case) and LimitExcept as empty blocks while Order stays a directive.
    QTest::newRow("empty blocks built in code")
        << root({ConfigNode(QStringLiteral("Location"), QStringLiteral("/a"), false),
                 ConfigNode(QStringLiteral("policy"), QStringLiteral("p"), false),
                 ConfigNode(QStringLiteral("LimitExcept"), QStringLiteral("GET"), false),
                 ConfigNode(QStringLiteral("Order"), QStringLiteral("deny,allow"), false)})
        << QByteArray("<Location /a>\n</Location>\n<policy p>\n</policy>\n<LimitExcept GET>\n</LimitExcept>\nOrder deny,allow\n");
}

void ConfigNodeTest::write()
{
    QFETCH(ConfigNode, tree);
    QFETCH(QByteArray, text);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.conf"));
    // Leaves a read error set so the comparison below checks that a successful write neither
    // clears nor changes lastError().
    ConfigNode::fromData("<broken");
    const QString before = ConfigNode::lastError();
    QVERIFY(tree.toFile(path));
    QCOMPARE(ConfigNode::lastError(), before);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
    // toData must produce the same bytes that toFile writes.
    QCOMPARE(tree.toData(), text);
}

void ConfigNodeTest::writeFailure()
{
    const ConfigNode tree = root({node(QStringLiteral("LogLevel"), QStringLiteral("warn"))});
    QVERIFY(!tree.toFile(QStringLiteral("/nonexistent/dir/out.conf")));
    // A failed open must set exactly this message.
    QCOMPARE(ConfigNode::lastError(), QStringLiteral("IO error. Unable to open file."));
}

void ConfigNodeTest::bytesSurvive()
{
    // Every byte but NUL and the line ends (LF, CR), in a comment and in a value, and an
    // empty block.
    QByteArray all;
    // Starting at 1 skips NUL. '#' is also left out, since in the value line it would begin a
    // comment.
    for (int b = 1; b < 256; ++b) {
        if (b != '\n' && b != '\r' && b != '#') {
            all.append(char(b));
        }
    }
    // Mixes non-ASCII comment bytes, the full byte run both as a comment and inside a value, an
    // empty block, and a last comment with no newline.
    const QByteArray text = "# caf\xc3\xa9 \xc3\xa0\n# " + all + "\nServerName x" + all + "\n<Location /x>\n</Location>\n# fim \xc3\xa0";
    const ConfigNode tree = ConfigNode::fromData(text);
    const QByteArray written = tree.toData();
    // Only the white space at the line ends of the long lines may go.
    QCOMPARE(QString::fromLatin1(written).split(QLatin1Char('\n')), expectedLines(text) << QString());
    QVERIFY(written.contains("# caf\xc3\xa9 \xc3\xa0\n"));
    QVERIFY(written.contains("<Location /x>\n</Location>\n"));
    QVERIFY(written.endsWith("# fim \xc3\xa0\n"));
    // A 200-byte run from the middle of the byte set must appear unchanged.
    QVERIFY(written.contains(all.mid(32, 200)));
}

void ConfigNodeTest::lookups()
{
    ConfigNode tree = root({node(QStringLiteral("Listen"), QStringLiteral("a")),
                            node(QStringLiteral("LogLevel"), QStringLiteral("warn")),
                            node(QStringLiteral("LogLevel"), QStringLiteral("debug"))});
    // Lookups ignore letter case, and with duplicates the first match wins. A missing name gives a
    // null string and a null pointer.
    QCOMPARE(tree.childValue(QStringLiteral("listen")), QStringLiteral("a"));
    QCOMPARE(tree.childValue(QStringLiteral("LOGLEVEL")), QStringLiteral("warn"));
    QVERIFY(tree.childValue(QStringLiteral("MaxJobs")).isNull());
    QVERIFY(!tree.childNode(QStringLiteral("MaxJobs")));
    // childNode returns a pointer into the tree, so the edit changes the first LogLevel in place
    // and leaves the second alone.
    tree.childNode(QStringLiteral("loglevel"))->setValue(QStringLiteral("info"));
    QCOMPARE(names(tree), QStringLiteral("Listen=a;LogLevel=info;LogLevel=debug"));

    // Removal takes every case-insensitive match, not just the first.
    tree.removeChildNodes(QStringLiteral("LOGlevel"));
    QCOMPARE(names(tree), QStringLiteral("Listen=a"));
    tree.addChildNode(node(QStringLiteral("B"), QStringLiteral("1")));
    QCOMPARE(names(tree), QStringLiteral("Listen=a;B=1"));
    // The third call runs on an empty list; the test expects no failure and an empty tree.
    tree.removeLastChildNode();
    tree.removeLastChildNode();
    tree.removeLastChildNode();
    QVERIFY(tree.isEmpty());

    // A node carrying only the isNew flag still counts as empty. clear() drops children, resets
    // the flag and leaves a null name.
    ConfigNode flagged(QString(), QString(), true);
    QVERIFY(flagged.isEmpty());
    flagged.addChildNode(ConfigNode());
    flagged.clear();
    QVERIFY(flagged.isEmpty() && !flagged.isNew() && flagged.name().isNull());
}

void ConfigNodeTest::setChildNode_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<bool>("warns");

    // The tree starts as "LogLevel=warn;Listen=a;LogLevel=debug;# end".
    QTest::newRow("trimmed string") << QVariant(QStringLiteral("  info  ")) << QStringLiteral("LogLevel=info;Listen=a;LogLevel=debug;=") << false;
    // The removed line's comment stays in its place.
    QTest::newRow("blank string removes the first") << QVariant(QStringLiteral("   ")) << QStringLiteral("=;Listen=a;LogLevel=debug;=") << false;
    QTest::newRow("true") << QVariant(true) << QStringLiteral("LogLevel=Yes;Listen=a;LogLevel=debug;=") << false;
    QTest::newRow("false") << QVariant(false) << QStringLiteral("LogLevel=No;Listen=a;LogLevel=debug;=") << false;
    QTest::newRow("zero") << QVariant(0) << QStringLiteral("LogLevel=0;Listen=a;LogLevel=debug;=") << false;
    QTest::newRow("invalid") << QVariant() << QStringLiteral("LogLevel=warn;Listen=a;LogLevel=debug;=") << true;
    QTest::newRow("double") << QVariant(1.5) << QStringLiteral("LogLevel=warn;Listen=a;LogLevel=debug;=") << true;
    QTest::newRow("unsigned") << QVariant(1u) << QStringLiteral("LogLevel=warn;Listen=a;LogLevel=debug;=") << true;
}

void ConfigNodeTest::setChildNode()
{
    QFETCH(QVariant, value);
    QFETCH(QString, tree);
    QFETCH(bool, warns);

    ConfigNode r = root({node(QStringLiteral("LogLevel"), QStringLiteral("warn"), QStringLiteral("#c")),
                         node(QStringLiteral("Listen"), QStringLiteral("a")),
                         node(QStringLiteral("LogLevel"), QStringLiteral("debug")),
                         node(QString(), QString(), QStringLiteral("# end"))});
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg, "unsupported value of node: \"loglevel\"");
    }
    // Only the first case-insensitive match is changed, and it keeps its own spelling "LogLevel".
    r.setChildNode(QStringLiteral("loglevel"), value);
    QCOMPARE(names(r), tree);
    // This holds for every row except the blank one; the edit happens in place, keeping the
    // comment and the not-new state.
    if (r.childNodes().first().name() == QLatin1String("LogLevel")) {
        QCOMPARE(r.childNodes().first().comment(), QStringLiteral("#c"));
        QVERIFY(!r.childNodes().first().isNew());
    }

    // Missing directives are appended after everything, marked new, unless the text is empty.
    ConfigNode other = root({node(QString(), QString(), QStringLiteral("# end"))});
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg, "unsupported value of node: \"MaxJobs\"");
    }
    other.setChildNode(QStringLiteral("MaxJobs"), value);
    // For example, true gives "true" and 0 gives "0", both non-empty, so MaxJobs is appended.
    // Three spaces trim to empty, so nothing is added.
    const bool adds = !warns && !value.toString().trimmed().isEmpty();
    QCOMPARE(other.childNodes().size(), adds ? 2 : 1);
    if (adds) {
        QCOMPARE(other.childNodes().last().name(), QStringLiteral("MaxJobs"));
        QVERIFY(other.childNodes().last().isNew());
    }
}

void ConfigNodeTest::setChildNodeList_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("tree");

    // The tree starts as "Listen=1;A=x;listen=2;Listen=3".
    QTest::newRow("fewer") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("Listen=a;A=x;listen=b");
    QTest::newRow("more") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral(" d ")}
                          << QStringLiteral("Listen=a;A=x;listen=b;Listen=c;Listen= d ");
    QTest::newRow("none") << QStringList() << QStringLiteral("A=x");
}

void ConfigNodeTest::setChildNodeList()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, tree);

    ConfigNode r = root({node(QStringLiteral("Listen"), QStringLiteral("1")),
                         node(QStringLiteral("A"), QStringLiteral("x")),
                         node(QStringLiteral("listen"), QStringLiteral("2")),
                         node(QStringLiteral("Listen"), QStringLiteral("3"))});
    r.setChildNode(QStringLiteral("Listen"), texts);
    QCOMPARE(names(r), tree);
    for (int i = 0; i < r.childNodes().size(); ++i) {
        // Only appended nodes are new. In the "more" row, index 3 reuses the old "Listen=3" node,
        // and only index 4 is new.
        QCOMPARE(r.childNodes().at(i).isNew(), i >= 4);
    }
}

void ConfigNodeTest::updateChildNodes()
{
    const ConfigNode start = root({block(QStringLiteral("location"), QStringLiteral("/"), {node(QStringLiteral("Allow"), QStringLiteral("all"))}),
                                   node(QStringLiteral("A"), QStringLiteral("x")),
                                   block(QStringLiteral("Location"), QStringLiteral("/admin"), {}),
                                   block(QStringLiteral("Location"), QStringLiteral("/jobs"), {})});
    ConfigNode r = start;
    // The non-const childNodes() gives a modifiable list, so the comment lands on the first child
    // of r only.
    r.childNodes()[0].setComment(QStringLiteral("# old"));

    // The supplied node's name "location" differs from the requested "Location" in letter case, so
    // a warning is expected and the tree stays unchanged.
    QTest::ignoreMessage(QtWarningMsg, "error: config nodes have different names");
    ConfigNode wrongCase = r;
    wrongCase.updateChildNodes(QStringLiteral("Location"), {ConfigNode(QStringLiteral("location"), QStringLiteral("/"), false).toVariant()});
    QCOMPARE(wrongCase, r);

    const ConfigNode first(QStringLiteral("Location"), QStringLiteral("/new"), false);
    // The lowercase "location" child still matches and takes the new node's value. The new node
    // carries no comment or children, while the other two matches are removed.
    r.updateChildNodes(QStringLiteral("Location"), {first.toVariant()});
    QCOMPARE(names(r), QStringLiteral("Location=/new;A=x"));
    QVERIFY(r.childNodes().first().comment().isEmpty());
    QVERIFY(r.childNodes().first().childNodes().isEmpty());
    QVERIFY(r.childNodes().first().isBlock());

    // With more entries than matches, the first replaces the single Location and the rest are
    // appended after "A".
    r.updateChildNodes(QStringLiteral("Location"), {first.toVariant(), first.toVariant(), first.toVariant()});
    QCOMPARE(names(r), QStringLiteral("Location=/new;A=x;Location=/new;Location=/new"));
}

void ConfigNodeTest::exchangeForm()
{
    ConfigNode n = block(QStringLiteral("Policy"),
                         QStringLiteral("default"),
                         {node(QStringLiteral("JobPrivateAccess"), QStringLiteral("default"), QStringLiteral("# who")),
                          block(QStringLiteral("Limit"), QStringLiteral("All"), {}),
                          ConfigNode(QStringLiteral("X"), QStringLiteral("1"), true)});
    n.setComment(QStringLiteral("# policy"));
    const QVariantMap map = n.toVariant().toMap();
    QCOMPARE(map.value(QStringLiteral("name")).toString(), QStringLiteral("Policy"));
    QCOMPARE(map.value(QStringLiteral("comment")).toString(), QStringLiteral("# policy"));
    QCOMPARE(map.value(QStringLiteral("children")).toList().size(), 3);
    // The exchange form is a map of five keys, including name, comment and children.
    QCOMPARE(map.size(), 5);

    // Rebuilding from the variant must give an equal node, keeping the block and isNew flags and
    // the written text.
    const ConfigNode back(n.toVariant());
    QCOMPARE(back, n);
    QVERIFY(back.childNodes().at(1).isBlock());
    QVERIFY(back.childNodes().at(2).isNew());
    QCOMPARE(back.toData(), n.toData());

    // An empty map or a non-map variant gives an empty node. A child entry that is not a map still
    // yields one empty child, so the child count is kept.
    QVERIFY(ConfigNode(QVariantMap()).isEmpty());
    QVERIFY(ConfigNode(QVariant(42)).isEmpty());
    QVariantMap odd;
    odd.insert(QStringLiteral("children"), QVariantList{QVariant(7)});
    QCOMPARE(ConfigNode(odd).childNodes().size(), 1);
    QVERIFY(ConfigNode(odd).childNodes().first().isEmpty());
}

void ConfigNodeTest::dump()
{
    // The expected text indents a lone node four spaces.
    QCOMPARE(node(QStringLiteral("Listen"), QStringLiteral("631")).dump(), QStringLiteral("    <Listen value=\"631\"/>\n"));
    // The "%1" and "/%2" texts check that dump() prints them literally rather than filling them as
    // placeholders. The root's children appear at eight spaces.
    const ConfigNode r = root({node(QString(), QString(), QStringLiteral("# %1")),
                               block(QStringLiteral("Location"), QStringLiteral("/%2"), {node(QStringLiteral("Allow"), QStringLiteral("all"))})});
    QCOMPARE(r.dump(),
             QStringLiteral("        <!-- # %1 -->\n"
                            "        <Location value=\"/%2\">\n"
                            "            <Allow value=\"all\"/>\n"
                            "        </Location>\n"));
    // Repeating the first dump must give the same text, so the nested dump above may not change
    // later output.
    QCOMPARE(node(QStringLiteral("Listen"), QStringLiteral("631")).dump(), QStringLiteral("    <Listen value=\"631\"/>\n"));
}

void ConfigNodeTest::corpus_data()
{
    QTest::addColumn<QString>("path");
    // Rows come from the *.conf files in CORPUS_DIR, sorted by name for a fixed order. An empty
    // directory fails the data slot.
    const QDir dir(QStringLiteral(CORPUS_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString &file : files) {
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
    }
}

void ConfigNodeTest::corpus()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();

    // A corpus file is read, written, compared line by line with expectedLines, read again, and
    // written again.
    const ConfigNode first = ConfigNode::fromFile(path);
    QVERIFY(!first.isEmpty());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.conf"));
    QVERIFY(first.toFile(out));
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();

    QCOMPARE(QString::fromLatin1(text).split(QLatin1Char('\n')), expectedLines(input) << QString());

    const ConfigNode second = ConfigNode::fromFile(out);
    QVERIFY(ConfigNode::lastError().isEmpty());
    // The second read has every comment on its own line, hence the comparison with
    // canonical(first). Writing it again must reproduce the same bytes.
    QCOMPARE(second, canonical(first));
    QCOMPARE(second.toData(), text);
}

namespace
{
// What the scheduler reads from a file: each directive or block line as libcups'
// cupsFileGetConf gives it, with the scheduler's own line buffer of 2,048 bytes.
QStringList libcupsLines(const QString &path)
{
    QStringList lines;
    // encodeName gives the path in the file-system encoding that libcups expects.
    cups_file_t *file = cupsFileOpen(QFile::encodeName(path).constData(), "r");
    if (!file) {
        return {QStringLiteral("cannot open")};
    }
    char line[2048];
    char *value = nullptr;
    int number = 0;
    // cupsFileGetConf skips comments and blank lines, putting the directive name in line and
    // pointing value at its value, or null when there is none. Each line becomes "name|value".
    while (cupsFileGetConf(file, line, sizeof(line), &value, &number)) {
        lines << QString::fromLatin1(line) + QLatin1Char('|') + QString::fromLatin1(value ? value : "");
    }
    cupsFileClose(file);
    return lines;
}

QStringList libcupsLines(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.conf"));
    QFile file(path);
    // A failed or short write returns a marker line, so the comparison fails instead of reading a
    // partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {QStringLiteral("cannot write")};
    }
    file.close();
    return libcupsLines(path);
}
}

void ConfigNodeTest::likeLibcups_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QDir dir(QStringLiteral(CORPUS_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(name)) << file.readAll();
    }
    // The rows cover escaped '#' in values, more than one '#' on a line, a lone CR, CR LF endings,
    // and a comment longer than the buffer.
    QTest::newRow("escaped hash") << QByteArray("ServerAdmin root\\#ops@example.org\nServerName a\\#b # c\nMaxJobs 5 # x # y\n");
    QTest::newRow("lone CR ends a line") << QByteArray("<Location />\n  Order allow,deny # note\r  Allow all\n</Location>\n");
    QTest::newRow("CR LF") << QByteArray("LogLevel warn\r\nMaxJobs 5\r\n");
    QTest::newRow("long comment") << QByteArray("# ") + QByteArray(3000, 'x') + "\nMaxJobs 5\n";
    // "ServerAdmin " is 12 bytes, and 12 + 2035 = 2047 characters, which with the terminator fill
    // the 2048-byte buffer exactly.
    QTest::newRow("long value") << QByteArray("ServerAdmin ") + QByteArray(2035, 'a') + "\n";
    // sizeof minus one keeps the embedded NUL and drops the literal's terminator.
    static const char withNul[] = "MaxJobs 5\0 Listen *:1\rLogLevel info\n";
    QTest::newRow("NUL") << QByteArray(withNul, sizeof(withNul) - 1);
}

void ConfigNodeTest::likeLibcups()
{
    QFETCH(QByteArray, bytes);
    const QStringList scheduler = libcupsLines(bytes);
    QVERIFY(!scheduler.isEmpty());
    // The reader's own lines, named as cupsFileGetConf names them.
    QStringList page;
    // std::function lets the lambda call itself through the captured reference.
    const std::function<void(const ConfigNode &)> walk = [&page, &walk](const ConfigNode &parent) {
        for (const ConfigNode &node : parent.childNodes()) {
            // Blank and comment nodes have no name and no counterpart in cupsFileGetConf output.
            if (node.name().isEmpty()) {
                continue;
            }
            // The reader keeps a value's bytes as they stand: "\#" is the scheduler's "#".
            const QString value = QString(node.value()).replace(QLatin1String("\\#"), QLatin1String("#")).trimmed();
            if (!node.isBlock()) {
                page << node.name() + QLatin1Char('|') + value;
                continue;
            }
            // This mirrors the libcups form: "<Location|/" for a block with a value, "<IfModule>|"
            // for one without, then its children and a closing line.
            page << (value.isEmpty() ? QStringLiteral("<%1>|").arg(node.name()) : QStringLiteral("<%1|%2").arg(node.name(), value));
            walk(node);
            page << QStringLiteral("</%1>|").arg(node.name());
        }
    };
    const ConfigNode tree = ConfigNode::fromFileData(bytes);
    walk(tree);
    // value(i) gives an empty string past either list's end, so a length difference fails at the
    // first extra line.
    for (int i = 0; i < std::max(page.size(), scheduler.size()); ++i) {
        // Closing lines are named after their block; the scheduler reads any letter case.
        const QString ours = page.value(i);
        const QString theirs = scheduler.value(i);
        QVERIFY2(ours == theirs || (ours.startsWith(QLatin1String("</")) && ours.compare(theirs, Qt::CaseInsensitive) == 0),
                 qPrintable(QStringLiteral("line %1: page \"%2\", libcups \"%3\"").arg(i + 1).arg(ours, theirs)));
    }
    // What the page writes back unedited means to the scheduler what the file meant.
    QCOMPARE(libcupsLines(tree.toData()), scheduler);
}

void ConfigNodeTest::readsOnTwoThreads()
{
    // A store reads files on its own thread while the window's thread reads others: each
    // read is whole and its own, its errors included.
    QFile stock(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    QVERIFY(stock.open(QIODevice::ReadOnly));
    const QByteArray good = stock.readAll();
    const QByteArray bad = good + "<Location /x\nNot a line\n";
    // The expected text and error are taken single-threaded first, with lastError() read right
    // after the bad read.
    const QByteArray goodOut = ConfigNode::fromData(good).toData();
    const QByteArray badOut = ConfigNode::fromData(bad).toData();
    const QString badError = ConfigNode::lastError();
    QVERIFY(!badError.isEmpty());
    // The counter is atomic because both threads may increment it at once.
    std::atomic<int> wrong{0};
    const auto reader = [&](const QByteArray &bytes, const QByteArray &out, const QString &error) {
        for (int i = 0; i < 1500; ++i) {
            const ConfigNode root = ConfigNode::fromData(bytes);
            // Each thread compares lastError() after its own read, so the test needs the error to
            // belong to the reading thread.
            if (root.toData() != out || ConfigNode::lastError() != error) {
                ++wrong;
            }
        }
    };
    // std::thread copies its arguments, so each thread works on its own byte arrays and strings.
    std::thread first(reader, good, goodOut, QString());
    std::thread second(reader, bad, badOut, badError);
    first.join();
    second.join();
    QCOMPARE(wrong.load(), 0);
}

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(ConfigNodeTest)

#include "confignodetest.moc"
