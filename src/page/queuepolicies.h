// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/queuechanges.h"
#include "server/queuelist.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

class AddEditDelTreeWidget;
class QBoxLayout;
class QLabel;
class QTreeWidgetItem;
class QueueQuery;
class QWidget;

/**
 * The server's printers and classes with the policies they follow, under the policy list:
 * one row per queue (name, printer or class, operation policy, error policy), changed in a
 * small dialog. Changes are pending edits until Apply sets them on the server after the file;
 * the list shows them as they will be.
 */
class QueuePolicies : public QObject
{
    Q_OBJECT

public:
    /**
     * Puts the list and its "Edit..." button at the end of `layout`. The rows come from
     * `query` whenever it answers; `policies` gives the names of the policies the form holds
     * now (the ones a queue may be set to follow).
     */
    QueuePolicies(QBoxLayout *layout, const QueueQuery *query, std::function<QStringList()> policies, QObject *parent);

    AddEditDelTreeWidget *list() const;

    /** The pending changes, against what the server told last. */
    QList<QueueChange> pending() const;
    /** One line per pending change ("Queue office: operation policy default → authenticated"). */
    QStringList describePending() const;
    static QString describe(const QueueChange &change);
    /** Pending operation policies that no policy of `policies` answers to (they would be refused). */
    QStringList unknownPolicies(const QStringList &policies) const;
    /**
     * How many queues follow the policy `name` once the pending changes are stored; -1 while
     * the server has not told its queues.
     */
    int followers(const QString &name) const;

    /** Drops every pending change. */
    void clear();
    /** Drops the pending changes that took; the others stay pending. */
    void settle(const QList<QueueChangeResult> &results);
    /**
     * A policy got a new name in the form: the queues that follow it (on the server, or by a
     * pending change) are set to follow the new name, as pending changes.
     */
    void renamePolicy(const QString &from, const QString &to);

    /** The queues with their policies as they will be once the pending changes are stored. */
    QList<QueueList::Queue> queuesAfterApply() const
    {
        return asAfterApply();
    }

    /** Opens the dialog for the queue of `item`. */
    void edit(QTreeWidgetItem *item);

Q_SIGNALS:
    /** The rows changed: the server told its queues again, or the pending changes changed. */
    void changed();
    /** The administrator changed a queue's policies. */
    void edited();
    /** Pending changes went: the server made them needless, or their queues are gone. */
    void pendingDropped();

private:
    void refresh();
    QList<QueueList::Queue> asAfterApply() const;

    const QueueQuery *m_query;
    std::function<QStringList()> m_policies;
    AddEditDelTreeWidget *m_list;
    QLabel *m_state;
    // By queue: what the server told when it was changed (or since), and what Apply sets.
    QMap<QString, QueueChange> m_pending;
    QString m_current;
};
