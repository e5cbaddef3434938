// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "queuequery.h"

#include <QTimer>

#include <mutex>

// What the worker and the object share: the transfer to cancel while it runs.
struct QueueQuery::Shared {
    std::mutex mutex;
    ServerTransfer *transfer = nullptr;
    bool cancelled = false;
};

QueueQuery::QueueQuery(QObject *parent)
    : QObject(parent)
{
}

QueueQuery::~QueueQuery()
{
    stop();
}

void QueueQuery::setDeadline(int msec)
{
    m_deadline = msec;
}

bool QueueQuery::isRunning() const
{
    return m_running;
}

QStringList QueueQuery::printers() const
{
    return m_queues.printers;
}

QStringList QueueQuery::classes() const
{
    return m_queues.classes;
}

bool QueueQuery::hasAnswered() const
{
    return m_queues.ok;
}

QStringList QueueQuery::queuesUsing(const QString &name) const
{
    return m_queues.byPolicy.value(name);
}

void QueueQuery::stop()
{
    if (m_shared) {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->cancelled = true;
        if (m_shared->transfer) {
            m_shared->transfer->cancel();
        }
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_shared.reset();
    m_running = false;
}

void QueueQuery::start(const ServerTransfer::Target &target)
{
    stop();
    m_queues = ServerTransfer::Queues();
    m_running = true;
    m_shared = std::make_shared<Shared>();
    const std::shared_ptr<Shared> shared = m_shared;
    const int deadline = m_deadline;
    m_thread = std::thread([this, shared, target, deadline]() {
        ServerTransfer transfer(target);
        transfer.setConnectTimeout(deadline);
        transfer.setDeadline(deadline);
        transfer.setSilenceLimit(deadline);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->cancelled) {
                return;
            }
            shared->transfer = &transfer;
        }
        const ServerTransfer::Queues queues = transfer.queues();
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->transfer = nullptr;
            if (shared->cancelled) {
                return;
            }
        }
        // Delivered on the object's thread; a query ended meanwhile drops it.
        QMetaObject::invokeMethod(
            this,
            [this, shared, queues]() {
                if (shared != m_shared) {
                    return;
                }
                m_queues = queues;
                m_running = false;
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    });
    // Connecting and asking share one deadline.
    QTimer::singleShot(deadline, this, [shared]() {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->transfer) {
            shared->transfer->cancel();
        }
    });
}
