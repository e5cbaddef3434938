// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/servertransfer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

/** A server's printers and classes and the policies they follow, as one answer told them. */
struct QueueList {
    /** One printer or class and its policies. */
    struct Queue {
        QString name;
        bool isClass = false;
        /** The operation policy it follows (printer-op-policy). */
        QString opPolicy;
        /** What happens to a job its backend fails on (printer-error-policy). */
        QString errorPolicy;
        /** The queue's own identity (printer-uuid): a queue made again under its name has another. */
        QString uuid;
    };

    /** One queue as the server tells it now. */
    struct One {
        enum State {
            Unknown, // no answer, or one that did not tell
            Gone, // the server has no such queue (of that kind)
            Told,
        };
        State state = Unknown;
        Queue queue;
    };

    bool ok = false;
    /** Every queue, sorted by name. */
    QList<Queue> queues;
    QStringList printers;
    QStringList classes;
    /** The queues by the policy they use (printer-op-policy). */
    QMap<QString, QStringList> byPolicy;
    /** The scheduler's version as its queues tell it ("2.4.2"); empty without a queue. */
    QString cupsVersion;

    /**
     * Asks the server of `transfer` (CUPS-Get-Printers) for its queues with valid names,
     * sorted by name; ok is false when the server did not tell. Never asks for a password.
     */
    static QueueList ask(ServerTransfer &transfer);
    /**
     * Asks the server of `transfer` (Get-Printer-Attributes) for the printer or class `name`.
     * Never asks for a password.
     */
    static One askOne(ServerTransfer &transfer, const QString &name, bool isClass);
    /**
     * Whether the scheduler takes `name` for a printer or class: printable characters except
     * space, "/", "\\", "?", "#", "'", '"', "<" and ">", at most 127 bytes.
     */
    static bool isValidQueueName(const QByteArray &name);
};

/** A change of the policies one queue follows. */
struct QueueChange {
    QString queue;
    bool isClass = false;
    /** The operation policy before and after (printer-op-policy); equal when it stays. */
    QString opBefore;
    QString opAfter;
    /** The error policy before and after (printer-error-policy); equal when it stays. */
    QString errorBefore;
    QString errorAfter;

    bool changesOp() const;
    bool changesError() const;
    /** The change that puts back what this one changed. */
    QueueChange reversed() const;

    bool operator==(const QueueChange &other) const;
};

/** What became of one queue change. */
struct QueueChangeResult {
    QueueChange change;
    /** The server now reports the new policies for the queue. */
    bool took = false;
    /** Why not, in the server's words or the page's; empty when it took. */
    QString error;
};

namespace QueueChanges
{
/**
 * Sets each queue's policies with CUPS-Add-Modify-Printer or CUPS-Add-Modify-Class through
 * `transfer` (asking for a password as it does), then asks for the queues again and tells,
 * per change, whether the server now reports the new policies. Each change is sent on its
 * own: one the server refuses leaves the others standing.
 */
QList<QueueChangeResult> apply(ServerTransfer &transfer, const QList<QueueChange> &changes);
/**
 * Takes out of `changes` those whose queue no longer follows their "before" policies on the
 * server (someone changed it since the page showed it), or is gone, or all of them when the
 * server does not tell; returns why each of those is not made. Asked before the file is
 * stored: the store itself may change what a queue reports (a policy it names is gone).
 */
QList<QueueChangeResult> setAsideOutdated(ServerTransfer &transfer, QList<QueueChange> *changes);

/** The error policies the scheduler takes for a printer, or for a class (only one). */
QStringList errorPolicies(bool isClass);

QJsonArray toJson(const QList<QueueChange> &changes);
/** Changes read back from toJson(); entries without a valid queue name are left out. */
QList<QueueChange> fromJson(const QJsonArray &array);
}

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
