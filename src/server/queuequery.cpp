// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/queuequery.h"

#include "server/runningtransfer.h"

#include <QEventLoop>
#include <QTimer>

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

QString QueueQuery::cupsVersion() const
{
    return m_queues.cupsVersion;
}

QList<QueueList::Queue> QueueQuery::queues() const
{
    return m_queues.queues;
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
    // The scheduler finds a queue's policy without regard to letter case.
    QStringList queues;
    for (auto it = m_queues.byPolicy.cbegin(); it != m_queues.byPolicy.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            queues << it.value();
        }
    }
    return queues;
}

QStringList QueueQuery::printersUsing(const QString &name) const
{
    QStringList printers;
    const QStringList users = queuesUsing(name);
    for (const QString &queue : users) {
        if (!m_queues.classes.contains(queue)) {
            printers << queue;
        }
    }
    return printers;
}

QStringList QueueQuery::classesUsing(const QString &name) const
{
    QStringList classes;
    const QStringList users = queuesUsing(name);
    for (const QString &queue : users) {
        if (m_queues.classes.contains(queue)) {
            classes << queue;
        }
    }
    return classes;
}

bool QueueQuery::refresh(const ServerTransfer::Target &target)
{
    start(target);
    QEventLoop loop;
    connect(this, &QueueQuery::finished, &loop, &QEventLoop::quit);
    // The query's own deadline ends it; this one only guards the wait.
    QTimer::singleShot(m_deadline + 500, &loop, &QEventLoop::quit);
    if (m_running) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return !m_running && m_queues.ok;
}

void QueueQuery::stop()
{
    if (m_shared) {
        m_shared->cancel();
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
    m_queues = QueueList();
    m_running = true;
    m_shared = std::make_shared<RunningTransfer>();
    const std::shared_ptr<RunningTransfer> shared = m_shared;
    const int deadline = m_deadline;
    m_thread = std::thread([this, shared, target, deadline]() {
        ServerTransfer transfer(target);
        transfer.setConnectTimeout(deadline);
        transfer.setDeadline(deadline);
        transfer.setSilenceLimit(deadline);
        if (!shared->begin(&transfer)) {
            return;
        }
        const QueueList queues = QueueList::ask(transfer);
        if (!shared->end()) {
            return;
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
        shared->interrupt();
    });
    Q_EMIT started();
}
