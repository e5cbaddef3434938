// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/queuelist.h"
#include "server/servertransfer.h"

#include <QObject>
#include <QStringList>

#include <memory>

class BackgroundTransfer;

/**
 * Asks a server for its printers and classes on a thread of its own, so that a server that
 * is slow to answer never holds the window. finished() comes on the object's thread; until
 * then, and when the server did not answer in time, the lists are empty.
 */
class QueueQuery : public QObject
{
    Q_OBJECT

public:
    explicit QueueQuery(QObject *parent = nullptr);
    /** Ends a query still running at once, without waiting for its thread. */
    ~QueueQuery() override;

    /** Starts a query of `target`, ending one still running; the lists empty until it answers. */
    void start(const ServerTransfer::Target &target);
    bool isRunning() const;

    QStringList printers() const;
    /** Every queue with its policies, sorted by name. */
    QList<QueueList::Queue> queues() const;
    /** The scheduler's version as its queues told it; empty without a queue. */
    QString cupsVersion() const;
    QStringList classes() const;
    /** Whether the server told its queues (then an empty list means there are none). */
    bool hasAnswered() const;
    /** The printers and classes that use the policy `name`. */
    QStringList queuesUsing(const QString &name) const;
    /** The printers, and apart the classes, that use the policy `name`. */
    QStringList printersUsing(const QString &name) const;
    QStringList classesUsing(const QString &name) const;

    /**
     * Asks `target` again and waits for the answer, at most the deadline, while the window
     * keeps painting (input waits); true when the server answered.
     */
    bool refresh(const ServerTransfer::Target &target);

    /** The longest one query may take, connecting included (2 s). */
    void setDeadline(int msec);

Q_SIGNALS:
    /** A query began: the lists are empty until it finishes. */
    void started();
    void finished();

private:
    void stop();

    std::unique_ptr<BackgroundTransfer> m_job;
    bool m_running = false;
    int m_deadline = 2000;
    QueueList m_queues;
};
