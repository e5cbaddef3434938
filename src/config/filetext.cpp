// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "filetext.h"

#include <QByteArrayList>
#include <QHash>
#include <QStringList>
#include <QTextCodec>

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
QList<QByteArray> rawLines(const QByteArray &bytes)
{
    return bytes.split('\n');
}

QString shownLine(QByteArray line)
{
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return shownText(QString::fromLatin1(line));
}
}

QString shownFile(const QByteArray &bytes)
{
    QStringList lines;
    for (const QByteArray &line : rawLines(bytes)) {
        lines << shownLine(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray editedFile(const QString &edited, const QByteArray &original)
{
    if (edited == shownFile(original)) {
        return original;
    }
    QHash<QString, QByteArray> kept;
    for (const QByteArray &line : rawLines(original)) {
        kept.insert(shownLine(line), line);
    }
    QByteArrayList lines;
    for (const QString &line : edited.split(QLatin1Char('\n'))) {
        const auto known = kept.constFind(line);
        lines << (known != kept.cend() ? *known : line.toUtf8());
    }
    return lines.join('\n');
}
