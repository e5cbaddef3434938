// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/backgroundjob.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <thread>

namespace
{
// Where a worker posts its end for the owners on this thread: it lives as long as the
// process, so a post never meets a deleted receiver (a queued call to it that is never
// delivered, at shutdown, is dropped with it), and no worker needs the application object.
QObject *relayOfThisThread()
{
    static thread_local QObject *relay = new QObject;
    return relay;
}
}

namespace BackgroundJob
{
void run(QObject *owner, Work work)
{
    Q_ASSERT(QThread::currentThread() == owner->thread());
    QObject *relay = relayOfThisThread();
    // Made and read on the owner's thread; the worker only carries it.
    QPointer<QObject> alive(owner);
    std::thread([relay, alive, work = std::move(work)]() {
        Finish finish = work();
        QMetaObject::invokeMethod(
            relay,
            [alive, finish = std::move(finish)]() {
                if (alive && finish) {
                    finish();
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

Messenger::Messenger(QObject *owner)
    : m_relay(relayOfThisThread())
    , m_alive(owner)
    , m_owned(owner != nullptr)
{
}

void Messenger::post(Finish what) const
{
    QMetaObject::invokeMethod(
        m_relay,
        [alive = m_alive, owned = m_owned, what = std::move(what)]() {
            if ((alive || !owned) && what) {
                what();
            }
        },
        Qt::QueuedConnection);
}

void Messenger::wait(Finish what) const
{
    const auto run = [alive = m_alive, owned = m_owned, &what]() {
        if ((alive || !owned) && what) {
            what();
        }
    };
    if (QThread::currentThread() == m_relay->thread()) {
        run();
    } else {
        QMetaObject::invokeMethod(m_relay, run, Qt::BlockingQueuedConnection);
    }
}
}
