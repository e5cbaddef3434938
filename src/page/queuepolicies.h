// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/queues.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

class AddEditDelTreeWidget;
class ConfigNode;
class QBoxLayout;
class QComboBox;
class QLabel;
class QTreeWidgetItem;
class QueueQuery;
class RuleSummaries;
class ServerSession;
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
     * `query` whenever it answers; `policies` is the form's policy list (the policies a queue
     * may be set to follow), which gets a "Queues" column counting each policy's queues and a
     * question before a policy that queues of `session`'s server follow is removed.
     */
    QueuePolicies(QBoxLayout *layout,
                  QueueQuery *query,
                  AddEditDelTreeWidget *policies,
                  QComboBox *defaultPolicy,
                  const ServerSession *session,
                  QObject *parent);

    AddEditDelTreeWidget *list() const;

    /** The pending changes, against what the server told last. */
    QList<QueueChange> pending() const;
    /** One line per pending change ("Queue office: operation policy default → authenticated"). */
    QStringList describePending() const;
    static QString describe(const QueueChange &change);
    /** Pending operation policies that no policy of `policies` answers to (they would be refused). */
    QStringList unknownPolicies(const QStringList &policies) const;
    /**
     * Why `file` may not be stored with the pending changes: queues set to follow policies it
     * no longer has. Empty when there are none.
     */
    QString lostPolicies(const ConfigNode &file) const;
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
    /** Asks before the policy of `item` is removed; true when it may go. */
    bool mayRemovePolicy(const QTreeWidgetItem *item);
    QStringList policyNames() const;
    QList<QueueList::Queue> asAfterApply() const;

    QueueQuery *m_query;
    AddEditDelTreeWidget *m_policies;
    QComboBox *m_defaultPolicy;
    const ServerSession *m_session;
    AddEditDelTreeWidget *m_list;
    QLabel *m_state;
    // By queue: what the server told when it was changed (or since), and what Apply sets.
    QMap<QString, QueueChange> m_pending;
    QString m_current;
};
