// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QPointer>

#include <functional>

class QObject;

/**
 * The one way work leaves the window's thread (fetches, stores, the queue query, the logs and
 * their filter all go this way).
 *
 * run() starts `work` on a thread of its own that nothing ever waits for: a name lookup that
 * never answers holds no window. The work gets copies of what it reads and owns what it fills;
 * it returns what is to be done with its result, and that runs on `owner`'s thread (the
 * caller's), after the work ended, and only while `owner` lives. Cancelling is the work's own
 * affair (a flag or a transfer it shares with the owner); so is a newer job's result making an
 * older one's needless.
 */
namespace BackgroundJob
{
using Finish = std::function<void()>;
using Work = std::function<Finish()>;

/** Starts `work`; call on `owner`'s thread. */
void run(QObject *owner, Work work);

/**
 * How a job tells its owner something while it runs (progress, a question): made on the
 * owner's thread, used from any thread. What it is given runs on the owner's thread, and only
 * while the owner lives; without an owner (a process-wide helper such as the password
 * callback), always.
 */
class Messenger
{
public:
    explicit Messenger(QObject *owner = nullptr);

    /** `what` runs on the owner's thread soon; the caller goes on. */
    void post(Finish what) const;
    /** `what` runs on the owner's thread, and the caller waits until it has (at once on that thread). */
    void wait(Finish what) const;

private:
    QObject *m_relay;
    QPointer<QObject> m_alive;
    bool m_owned;
};
}
