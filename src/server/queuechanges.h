// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

class ServerTransfer;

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
