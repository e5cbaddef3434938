// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ServerTransfer;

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
