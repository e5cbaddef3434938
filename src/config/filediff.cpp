// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/filediff.h"

#include "config/filetext.h"

#include <KLocalizedString>

#include <dtl/dtl.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Splits at LF only, so a CR before an LF stays in that line's bytes; an empty file gives no lines
// at all rather than one empty line.
std::vector<std::string> splitLines(const QByteArray &bytes)
{
    std::vector<std::string> lines;
    if (bytes.isEmpty()) {
        return lines;
    }
    const QList<QByteArray> parts = bytes.split('\n');
    lines.reserve(size_t(parts.size()));
    for (const QByteArray &part : parts) {
        lines.emplace_back(part.constData(), size_t(part.size()));
    }
    // A file that ends with a newline has no line after it.
    if (bytes.endsWith('\n')) {
        // For "a\nb\n" the split gives "a", "b" and "", and dropping the last leaves two lines.
        lines.pop_back();
    }
    return lines;
}

QString shownLine(const std::string &line)
{
    // Each byte becomes one Latin-1 character first, so that shownText can decode the line as
    // UTF-8 where it is valid.
    return shownText(QString::fromLatin1(line.data(), int(line.size())));
}
}

namespace FileDiff
{
// Counts lines by the rule splitLines uses, so a caller numbers lines as the diff does.
QList<QByteArray> lines(const QByteArray &bytes)
{
    QList<QByteArray> parts = bytes.isEmpty() ? QList<QByteArray>() : bytes.split('\n');
    // A file that ends with a newline has no line after it.
    if (bytes.endsWith('\n')) {
        parts.removeLast();
    }
    return parts;
}

QString unified(const QByteArray &from, const QByteArray &to, const QString &fromName, const QString &toName)
{
    // Equal bytes give an empty string, which is how a caller can tell there is nothing to show.
    if (from == to) {
        return QString();
    }
    const std::vector<std::string> a = splitLines(from);
    const std::vector<std::string> b = splitLines(to);
    dtl::Diff<std::string> diff(a, b);
    // The unified hunks are built from the edit sequence that compose() makes, so compose() has to
    // run first.
    diff.compose();
    diff.composeUnifiedHunks();

    QString text = QStringLiteral("--- %1\n+++ %2\n").arg(fromName, toName);
    for (const auto &hunk : diff.getUniHunks()) {
        // An empty side names the line before it, as diff(1) does: "-0,0" for an empty file.
        const auto start = [](long long line, long long count) {
            return count == 0 ? std::max(line - 1, 0LL) : line;
        };
        text += QStringLiteral("@@ -%1,%2 +%3,%4 @@\n").arg(start(hunk.a, hunk.b)).arg(hunk.b).arg(start(hunk.c, hunk.d)).arg(hunk.d);
        const auto add = [&text](const auto &lines) {
            for (const auto &line : lines) {
                // Lines common to both files get a space, as context lines do in a unified diff.
                const QChar mark = line.second.type == dtl::SES_ADD ? QLatin1Char('+')
                    : line.second.type == dtl::SES_DELETE           ? QLatin1Char('-')
                                                                    : QLatin1Char(' ');
                text += mark + shownLine(line.first) + QLatin1Char('\n');
            }
        };
        // Leading context, then the changes, then trailing context, the order in which a unified
        // diff lists a hunk.
        add(hunk.common[0]);
        add(hunk.change);
        add(hunk.common[1]);
    }
    // Only the bytes at the very end differ (a final newline): say so.
    if (from.endsWith('\n') != to.endsWith('\n') && diff.getUniHunks().empty()) {
        text += to.endsWith('\n') ? i18n("(a newline is added at the end of the file)\n") : i18n("(the newline at the end of the file is removed)\n");
    }
    return text;
}

QStringList removedLines(const QByteArray &from, const QByteArray &to)
{
    QStringList lines;
    if (from == to) {
        return lines;
    }
    dtl::Diff<std::string> diff(splitLines(from), splitLines(to));
    diff.compose();
    // Only deletions in the edit sequence are kept; each is trimmed for showing.
    for (const auto &step : diff.getSes().getSequence()) {
        if (step.second.type == dtl::SES_DELETE) {
            lines << shownLine(step.first).trimmed();
        }
    }
    return lines;
}

int changedLines(const QByteArray &from, const QByteArray &to)
{
    if (from == to) {
        return 0;
    }
    dtl::Diff<std::string> diff(splitLines(from), splitLines(to));
    diff.compose();
    int changed = 0;
    int removed = 0;
    int added = 0;
    for (const auto &step : diff.getSes().getSequence()) {
        if (step.second.type == dtl::SES_DELETE) {
            ++removed;
        } else if (step.second.type == dtl::SES_ADD) {
            ++added;
        } else {
            // A common line closes a run of changes, which counts the larger of its removed and
            // added lines: two lines replaced by three count 3.
            changed += std::max(removed, added);
            removed = added = 0;
        }
    }
    // The last run has no common line after it to close it, so it is counted here.
    changed += std::max(removed, added);
    // Only a final newline differs: that is a change of the last line.
    return std::max(changed, 1);
}
}
