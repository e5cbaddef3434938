// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/queuequery.h"

#include "server/backgroundtransfer.h"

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
    // Never waited for: a name lookup that hangs keeps only its own thread.
    if (m_job) {
        m_job->disconnect(this);
        m_job->abandon();
        m_job.release()->deleteLater();
    }
    m_running = false;
}

void QueueQuery::start(const ServerTransfer::Target &target)
{
    stop();
    m_queues = QueueList();
    m_running = true;
    // What the work fills belongs to it; the answer is read once it has finished.
    auto answer = std::make_shared<QueueList>();
    const int deadline = m_deadline;
    m_job = std::make_unique<BackgroundTransfer>(target, ServerTransfer::Prompting::Never);
    BackgroundTransfer *job = m_job.get();
    connect(job, &BackgroundTransfer::finished, this, [this, job, answer]() {
        if (m_job.get() != job) {
            return;
        }
        m_queues = job->wasCancelled() ? QueueList() : *answer;
        m_running = false;
        m_job.release()->deleteLater();
        Q_EMIT finished();
    });
    job->start([answer, deadline](ServerTransfer &transfer) {
        transfer.setConnectTimeout(deadline);
        transfer.setDeadline(deadline);
        transfer.setSilenceLimit(deadline);
        *answer = QueueList::ask(transfer);
    });
    // Connecting and asking share one deadline.
    QTimer::singleShot(deadline, job, &BackgroundTransfer::abandon);
    Q_EMIT started();
}
