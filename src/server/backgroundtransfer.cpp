// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/backgroundtransfer.h"

#include "server/runningtransfer.h"

#include <QPointer>
#include <QThread>

#include <thread>

namespace
{
// Where a worker posts its end for the owners on this thread: it lives as long as the
// process, so a post never meets a deleted receiver (a queued call to it that is never
// delivered, at shutdown, is dropped with it).
QObject *relayOfThisThread()
{
    static thread_local QObject *relay = new QObject;
    return relay;
}
}

// What the thread and the object share. `owner` is read and written on the object's thread
// only; `relay` lives on that thread.
struct BackgroundTransfer::Shared {
    RunningTransfer running;
    QPointer<BackgroundTransfer> owner;
    QObject *relay = nullptr;
};

BackgroundTransfer::BackgroundTransfer(const ServerTransfer::Target &target, ServerTransfer::Prompting prompting, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_target(target)
    , m_prompting(prompting)
{
    m_shared->owner = this;
}

BackgroundTransfer::~BackgroundTransfer()
{
    m_shared->owner = nullptr;
    m_shared->running.cancel();
}

void BackgroundTransfer::start(Work work)
{
    Q_ASSERT(!m_running);
    Q_ASSERT(QThread::currentThread() == thread());
    m_running = true;
    m_shared->relay = relayOfThisThread();
    std::thread([shared = m_shared, target = m_target, prompting = m_prompting, work = std::move(work)]() {
        {
            ServerTransfer transfer(target, prompting);
            if (shared->running.begin(&transfer)) {
                work(transfer);
                shared->running.end();
            }
        }
        // Told on the owner's thread, whichever it is, where the owner may be gone by now.
        QMetaObject::invokeMethod(
            shared->relay,
            [shared]() {
                if (shared->owner) {
                    shared->owner->end();
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void BackgroundTransfer::end()
{
    if (m_running) {
        m_running = false;
        Q_EMIT finished();
    }
}

void BackgroundTransfer::cancel()
{
    m_cancelled = true;
    m_shared->running.cancel();
}

void BackgroundTransfer::abandon()
{
    cancel();
    m_shared->owner = nullptr;
    end();
}

bool BackgroundTransfer::isRunning() const
{
    return m_running;
}

bool BackgroundTransfer::wasCancelled() const
{
    return m_cancelled;
}
