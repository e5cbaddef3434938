// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "filetext.h"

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
