// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/filetext.h"

#include <QByteArrayList>
#include <QHash>
#include <QStringList>
#include <QTextCodec>

#include <dtl/dtl.hpp>

#include <algorithm>

QString shownText(const QString &fileText)
{
    const bool ascii = std::all_of(fileText.cbegin(), fileText.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    if (ascii) {
        return fileText;
    }
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray bytes = fileText.toLatin1();
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? decoded : fileText;
}

QString fileText(const QString &shown, const QString &original)
{
    if (!original.isNull() && shownText(original) == shown) {
        return original;
    }
    return QString::fromLatin1(shown.toUtf8());
}

namespace
{
// A line of the file with the bytes that end it: LF, CR LF or a lone CR, as the scheduler
// ends its lines; the last line may have none.
struct RawLine {
    QByteArray content;
    QByteArray end;
};

QList<RawLine> rawLines(const QByteArray &bytes)
{
    QList<RawLine> lines;
    int at = 0;
    while (at < bytes.size()) {
        int stop = at;
        while (stop < bytes.size() && bytes.at(stop) != '\n' && bytes.at(stop) != '\r') {
            ++stop;
        }
        RawLine line{bytes.mid(at, stop - at), QByteArray()};
        if (stop < bytes.size()) {
            const int length = bytes.at(stop) == '\r' && stop + 1 < bytes.size() && bytes.at(stop + 1) == '\n' ? 2 : 1;
            line.end = bytes.mid(stop, length);
            stop += length;
        }
        lines << line;
        at = stop;
    }
    // A file that ends with a line end (or has no bytes) ends with an empty line.
    if (lines.isEmpty() || !lines.constLast().end.isEmpty()) {
        lines << RawLine();
    }
    return lines;
}

// Characters a text widget does not give back as they were: it takes U+2029 for a line
// break, reads U+2028 and U+0085 as breaks, uses U+FDD0 to U+FDEF for its own marks, and
// keeps no NUL. They are shown as a visible name that cannot be mistaken for them.
bool isFragile(QChar c)
{
    const ushort u = c.unicode();
    return u == 0 || u == 0x2028 || u == 0x2029 || u == 0x0085 || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFC;
}

QString shownLine(const QByteArray &line)
{
    const QString text = shownText(QString::fromLatin1(line));
    if (std::none_of(text.cbegin(), text.cend(), isFragile)) {
        return text;
    }
    QString shown;
    for (const QChar c : text) {
        shown += isFragile(c) ? QStringLiteral("<U+%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))) : QString(c);
    }
    return shown;
}
}

QString shownFile(const QByteArray &bytes)
{
    QStringList lines;
    const QList<RawLine> raw = rawLines(bytes);
    for (const RawLine &line : raw) {
        lines << shownLine(line.content);
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray editedFile(const QString &edited, const QByteArray &original)
{
    if (edited == shownFile(original)) {
        return original;
    }
    // Lines are matched by their place in the file, not by how they read: a diff of the line
    // sequences says which edited lines are the original's, and those keep their bytes and
    // their line ends; lines that look alike never share their bytes.
    const QList<RawLine> raw = rawLines(original);
    std::vector<std::string> before;
    before.reserve(size_t(raw.size()));
    for (const RawLine &line : raw) {
        before.push_back(shownLine(line.content).toStdString());
    }
    const QStringList after = edited.split(QLatin1Char('\n'));
    std::vector<std::string> typed;
    typed.reserve(size_t(after.size()));
    for (const QString &line : after) {
        typed.push_back(line.toStdString());
    }
    dtl::Diff<std::string> diff(before, typed);
    diff.compose();
    QByteArray bytes;
    int index = 0;
    const int last = after.size() - 1;
    // A typed line in place of a removed one ends as that one did (CR LF stays CR LF).
    QList<QByteArray> replacedEnds;
    for (const auto &step : diff.getSes().getSequence()) {
        if (step.second.type == dtl::SES_DELETE) {
            replacedEnds << raw.at(int(step.second.beforeIdx - 1)).end;
            continue;
        }
        QByteArray end = "\n";
        if (step.second.type == dtl::SES_COMMON) {
            replacedEnds.clear();
            const RawLine &line = raw.at(int(step.second.beforeIdx - 1));
            bytes += line.content;
            end = line.end.isEmpty() ? end : line.end;
        } else {
            bytes += after.at(index).toUtf8();
            if (!replacedEnds.isEmpty()) {
                const QByteArray replaced = replacedEnds.takeFirst();
                end = replaced.isEmpty() ? end : replaced;
            }
        }
        if (index < last) {
            bytes += end;
        }
        ++index;
    }
    return bytes;
}

QString visibleText(const QString &text)
{
    const auto needsCare = [](QChar c) {
        const ushort u = c.unicode();
        return (u < 0x20 && u != '\t') || u == 0x7f || u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x2028 || u == 0x2029;
    };
    if (std::none_of(text.cbegin(), text.cend(), needsCare)) {
        return text;
    }
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!needsCare(c)) {
            shown += c;
        } else if (u < 0x20) {
            shown += QChar(0x2400 + u);
        } else if (u == 0x7f) {
            shown += QChar(0x2421);
        } else {
            shown += QStringLiteral("<U+%1>").arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        }
    }
    return shown;
}
