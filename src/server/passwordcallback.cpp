// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/passwordcallback.h"

#include "server/backgroundjob.h"

#include "kcm_cups_debug.h"
#include "server/servertransfer.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QThread>

#include <cups/cups.h>

namespace
{
PasswordAsker *s_asker = nullptr;
// The window's thread, where the asker asks: set with the asker, before any transfer runs.
const BackgroundJob::Messenger *s_windowThread = nullptr;

// What the prompt was last given, for the whole process, touched on the application's thread
// alone: the next prompt offers the same user.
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

// Passwords given during the current transfer; another prompt means the server refused them.
// Each thread runs its own transfer.
thread_local int s_givenPasswords = 0;

// Asks on the application's thread, where the dialog and what it remembers belong.
bool askRemembering(const QString &text, bool refused, const QString &currentUser, QString &user, QByteArray &password)
{
    if (rememberedUser().isEmpty()) {
        rememberedUser() = currentUser;
    }
    user = rememberedUser();
    QString typed;
    if (!s_asker->ask(text, refused, user, typed)) {
        return false;
    }
    rememberedUser() = user;
    rememberedPassword() = typed.toLocal8Bit();
    password = rememberedPassword();
    return true;
}
}

void setPasswordAsker(PasswordAsker *asker)
{
    static const BackgroundJob::Messenger windowThread;
    s_asker = asker;
    s_windowThread = &windowThread;
}

void rememberPasswordUser(const QString &user)
{
    rememberedUser() = user;
}

void beginPasswordRequests()
{
    s_givenPasswords = 0;
}

const char *cupsPasswordCallback(const char *prompt, http_t *http, const char *method, const char *resource, void *transfer)
{
    qCDebug(KCM_CUPS) << "begin authentication";
    const QString currentUser = QString::fromLocal8Bit(cupsUser());
    qCDebug(KCM_CUPS) << "prompt =" << QString::fromLocal8Bit(prompt);
    qCDebug(KCM_CUPS) << "current user =" << currentUser;
    qCDebug(KCM_CUPS) << "last error string =" << cupsLastErrorString();
    qCDebug(KCM_CUPS) << "last error =" << int(cupsLastError());
    qCDebug(KCM_CUPS) << "status =" << int(httpGetStatus(http));
    qCDebug(KCM_CUPS) << "method =" << QString::fromUtf8(method);
    qCDebug(KCM_CUPS) << "resource =" << QString::fromUtf8(resource);
    const auto asking = static_cast<ServerTransfer *>(transfer);
    // A transfer that was cancelled asks no one.
    if (!s_asker || (asking && asking->isCancelled())) {
        qCDebug(KCM_CUPS) << "end of authentication";
        return nullptr;
    }
    // libcups names the host alone ("Password for root on 127.0.0.1?"); the server's port
    // or socket tells two schedulers of one computer apart.
    QString text = QString::fromLocal8Bit(prompt);
    if (asking) {
        text = i18nc("@info password prompt: libcups' question, then the server", "%1\nServer: %2", text.trimmed(), asking->serverName());
    }
    const bool refused = s_givenPasswords > 0;
    QString user;
    // libcups reads the answer from this thread's copy until the next prompt.
    thread_local QByteArray given;
    // Named here: inside the lambda below, `given` would be the copy of the thread running it.
    QByteArray *answer = &given;
    bool accepted = false;
    // The transfer's thread waits while the window's thread asks (at once on that thread).
    if (s_windowThread) {
        s_windowThread->wait([&]() {
            accepted = askRemembering(text, refused, currentUser, user, *answer);
        });
    } else {
        accepted = askRemembering(text, refused, currentUser, user, *answer);
    }
    if (asking) {
        asking->restartClock();
    }
    if (accepted) {
        if (user != currentUser) {
            cupsSetUser(user.toLocal8Bit().constData());
        }
        ++s_givenPasswords;
    }
    qCDebug(KCM_CUPS) << "end of authentication";
    return accepted ? answer->constData() : nullptr;
}
