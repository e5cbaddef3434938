// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/backgroundtransfer.h"

#include "server/runningtransfer.h"

#include <QCoreApplication>
#include <QPointer>

#include <thread>

// What the thread and the object share. `owner` is read on the object's thread only.
struct BackgroundTransfer::Shared {
    RunningTransfer running;
    QPointer<BackgroundTransfer> owner;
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
    m_running = true;
    std::thread([shared = m_shared, target = m_target, prompting = m_prompting, work = std::move(work), receiver = thread()]() {
        {
            ServerTransfer transfer(target, prompting);
            if (shared->running.begin(&transfer)) {
                work(transfer);
                shared->running.end();
            }
        }
        // Told on the owner's thread, where the owner may be gone by now.
        if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == receiver) {
            QMetaObject::invokeMethod(
                app,
                [shared]() {
                    if (shared->owner) {
                        shared->owner->end();
                    }
                },
                Qt::QueuedConnection);
        }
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
