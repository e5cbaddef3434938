// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/backgroundtransfer.h"

#include "server/backgroundjob.h"

#include <QThread>

#include <mutex>

// The transfer the worker runs, as the owner's thread sees it: cancelled while it runs, or
// before it has begun, and the only state the two threads share.
struct BackgroundTransfer::Shared {
    std::mutex mutex;
    ServerTransfer *transfer = nullptr;
    bool cancelled = false;

    // The worker starts `running`; false when the work was cancelled already.
    bool begin(ServerTransfer *running)
    {
        std::lock_guard<std::mutex> lock(mutex);
        transfer = cancelled ? nullptr : running;
        return !cancelled;
    }
    void end()
    {
        std::lock_guard<std::mutex> lock(mutex);
        transfer = nullptr;
    }
    // The running transfer ends at once; one not yet begun never runs.
    void cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        if (transfer) {
            transfer->cancel();
        }
    }
};

BackgroundTransfer::BackgroundTransfer(const ServerTransfer::Target &target, ServerTransfer::Prompting prompting, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_target(target)
    , m_prompting(prompting)
{
}

BackgroundTransfer::~BackgroundTransfer()
{
    m_shared->cancel();
}

void BackgroundTransfer::start(Work work)
{
    Q_ASSERT(!m_running);
    m_running = true;
    BackgroundJob::run(this, [shared = m_shared, target = m_target, prompting = m_prompting, work = std::move(work), this]() -> BackgroundJob::Finish {
        {
            ServerTransfer transfer(target, prompting);
            if (shared->begin(&transfer)) {
                work(transfer);
                shared->end();
            }
        }
        // Runs only while this object lives.
        return [this]() {
            end();
        };
    });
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
    m_shared->cancel();
}

void BackgroundTransfer::abandon()
{
    cancel();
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
