// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/backgroundtransfer.h"
#include "server/serversession.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class BackgroundTransfer;
class QAbstractButton;
class QWidget;

/**
 * Waits for a background transfer while its window keeps answering: it paints, other
 * windows (a password prompt, the logs) take input, and the window itself takes none but a
 * click on its Cancel button, which shows after a moment. Closing the window meanwhile
 * cancels what may be cancelled and closes it once the wait is over.
 */
namespace BusyWait
{
enum class Cancel {
    /** The work may be cancelled: the button and closing the window end it at once. */
    Allowed,
    /** The work runs to its end (a store): closing waits for it. */
    NotAllowed,
};

/** How long the work runs before the Cancel button shows (in milliseconds). */
constexpr int s_cancelDelay = 400;

/**
 * Returns once `job` finished, true unless it was cancelled. `cancel` may be null; it is
 * hidden again when the wait ends.
 */
bool wait(BackgroundTransfer &job, QWidget *window, QAbstractButton *cancel, Cancel allowed);

/**
 * Runs `work` with a transfer to `target` on a thread of its own and waits for it as wait()
 * does. What the work fills belongs to it (a shared pointer); read it only when this returns
 * true.
 */
bool run(const ServerTransfer::Target &target,
         ServerTransfer::Prompting prompting,
         const BackgroundTransfer::Work &work,
         QWidget *window,
         QAbstractButton *cancel,
         Cancel allowed);
}

/**
 * Waits for the transfers of a server session as BusyWait does, over the window `widget`
 * is in when the wait starts; a transfer that may be cancelled shows `cancel` after a moment.
 */
class BusyWaiter : public ServerSession::Waiter
{
public:
    BusyWaiter(QWidget *widget, QAbstractButton *cancel);
    bool wait(BackgroundTransfer &job, bool cancellable) override;
    /**
     * While a wait is on, `operation` is kept (once per `name`) to run when the window's
     * thread is free again, and true is returned: what the host asks for while the page waits
     * (a load, a store) comes after the wait instead of inside it.
     */
    bool deferWhileWaiting(const QString &name, const std::function<void()> &operation);

private:
    QWidget *m_widget;
    QAbstractButton *m_cancel;
    int m_waiting = 0;
    QList<QPair<QString, std::function<void()>>> m_deferred;
};
