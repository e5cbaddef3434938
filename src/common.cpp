// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "common.h"

#include "kcm_cups_debug.h"

#include <KLocalizedString>
#include <KPasswordDialog>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTextCodec>
#include <QVBoxLayout>

#include <cups/cups.h>

#include <algorithm>

// Accepts any text without white space or "#", the empty text included;
// QRegularExpressionValidator anchors the pattern to the whole input, so "a b" is invalid. The
// pattern is built once and shared, and each validator belongs to parent.
QValidator *singleWordValidator(QObject *parent)
{
    static const QRegularExpression pattern(QStringLiteral("[^\\s#]*"));
    return new QRegularExpressionValidator(pattern, parent);
}

// Stacks fields, an optional sunken rule and an OK/Cancel box into a new layout and installs it on
// dialog; OK accepts the dialog and Cancel rejects it. The box is returned so the caller can reach
// its buttons.
QDialogButtonBox *layOutDialog(QDialog *dialog, QLayout *fields, bool separator)
{
    auto layout = new QVBoxLayout;
    layout->addLayout(fields);
    if (separator) {
        auto line = new QFrame(dialog);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
    }
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setLayout(layout);
    return buttons;
}

// Text read as Latin-1 holds one character per file byte. When those bytes form valid UTF-8 they
// are shown decoded, otherwise as they stand. Example: the characters U+00C3 U+00A9 are bytes C3
// A9 and show as "é".
QString shownText(const QString &fileText)
{
    const bool ascii = std::all_of(fileText.cbegin(), fileText.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    if (ascii) {
        return fileText;
    }
    // ConvertInvalidToNull makes invalidChars count bad sequences, and remainingChars catches a
    // sequence cut off at the end.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray bytes = fileText.toLatin1();
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? decoded : fileText;
}

// Inverse of shownText. While the shown text still equals what original shows, the original bytes
// come back unchanged, so bytes that are not UTF-8 survive an untouched edit; otherwise the shown
// text is stored as UTF-8 bytes, one Latin-1 character each.
QString fileText(const QString &shown, const QString &original)
{
    if (!original.isNull() && shownText(original) == shown) {
        return original;
    }
    return QString::fromLatin1(shown.toUtf8());
}

namespace
{
// Kept for the life of the process, across prompts.
QString &rememberedUser()
{
    static QString user;
    return user;
}

QByteArray &rememberedPassword()
{
    static QByteArray password;
    return password;
}
}

const char *cupsPasswordCallback(const char *prompt, http_t *http, const char *method, const char *resource, void *userData)
{
    Q_UNUSED(userData)
    qCDebug(KCM_CUPS) << "begin authentication";
    const QString currentUser = QString::fromLocal8Bit(cupsUser());
    qCDebug(KCM_CUPS) << "prompt =" << QString::fromLocal8Bit(prompt);
    qCDebug(KCM_CUPS) << "current user =" << currentUser;
    qCDebug(KCM_CUPS) << "last error string =" << QString::fromLocal8Bit(cupsLastErrorString());
    qCDebug(KCM_CUPS) << "last error =" << int(cupsLastError());
    qCDebug(KCM_CUPS) << "status =" << int(httpGetStatus(http));
    qCDebug(KCM_CUPS) << "method =" << QString::fromUtf8(method);
    qCDebug(KCM_CUPS) << "resource =" << QString::fromUtf8(resource);

    // The first prompt offers the libcups user; later prompts offer the name typed last.
    if (rememberedUser().isEmpty()) {
        rememberedUser() = currentUser;
    }

    // Paired with the restoreOverrideCursor call made after the dialog is gone.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The dialog may outlive a nested event loop's parent; a guarded pointer tells.
    QPointer<KPasswordDialog> dialog = new KPasswordDialog(QApplication::activeWindow(), KPasswordDialog::ShowUsernameLine);
    dialog->setWindowTitle(i18n("CUPS Authentication"));
    dialog->setPrompt(QString::fromLocal8Bit(prompt));
    dialog->setUsername(rememberedUser());
    // exec runs first; the guarded pointer is then null if the dialog was destroyed meanwhile, and
    // that counts as a cancel.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (accepted) {
        const QString user = dialog->username();
        if (user != currentUser) {
            cupsSetUser(user.toLocal8Bit().constData());
        }
        rememberedUser() = user;
        // The password lives in this static buffer, so the pointer returned below stays valid
        // after this call returns.
        rememberedPassword() = dialog->password().toLocal8Bit();
    }
    delete dialog;
    QApplication::restoreOverrideCursor();
    qCDebug(KCM_CUPS) << "end of authentication";
    return accepted ? rememberedPassword().constData() : nullptr;
}
