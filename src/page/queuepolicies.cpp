// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/queuepolicies.h"

#include "config/accessrules.h"
#include "config/confignode.h"
#include "config/filetext.h"
#include "dialogs/queuepolicydialog.h"
#include "page/removalquestions.h"
#include "page/rulesummaries.h"
#include "server/queues.h"
#include "server/serversession.h"
#include "widgets/addeditdeltreewidget.h"

#include <KLocalizedString>

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>

// Builds its own queue tree and state label under the layout's parent widget, then hooks three
// things onto the form's policy list: the counting column, the delete guard and the refreshes that
// feed both.
QueuePolicies::QueuePolicies(QBoxLayout *layout,
                             QueueQuery *query,
                             AddEditDelTreeWidget *policies,
                             QComboBox *defaultPolicy,
                             const ServerSession *session,
                             QObject *parent)
    : QObject(parent)
    , m_query(query)
    , m_policies(policies)
    , m_defaultPolicy(defaultPolicy)
    , m_session(session)
    , m_list(new AddEditDelTreeWidget(layout->parentWidget()))
    , m_state(new QLabel(layout->parentWidget()))
{
    m_list->setObjectName(QStringLiteral("twQueuePolicies"));
    m_list->setEditOnly();
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setExpandsOnDoubleClick(false);
    m_list->setHeaderLabels({i18n("Queue"), i18n("Kind"), i18n("Operation policy"), i18n("Error policy")});
    m_list->setToolTip(i18n("The server's printers and classes and the policies they follow. Changes are stored with Apply, after the configuration."));
    m_state->setObjectName(QStringLiteral("lQueuePoliciesState"));
    m_state->setWordWrap(true);
    auto label = new QLabel(i18n("Queues and their policies:"), layout->parentWidget());
    label->setBuddy(m_list);
    layout->addWidget(label);
    layout->addWidget(m_list);
    // Takes the list's place in the layout.
    addButtonColumn(m_list);
    layout->addWidget(m_state);
    // Refreshing when the query starts, as well as when it finishes, lets the state line say that
    // the server is being asked while the query runs.
    connect(m_list, &AddEditDelTreeWidget::editItemRequested, this, &QueuePolicies::edit);
    connect(query, &QueueQuery::started, this, &QueuePolicies::refresh);
    connect(query, &QueueQuery::finished, this, &QueuePolicies::refresh);
    // How many queues follow each policy, as they will once Apply stored the pending changes.
    auto counts = new RuleSummaries(
        policies,
        i18nc("column of the policies: how many queues follow each", "Queues"),
        [this](const ConfigNode &policy) {
            // followers() gives -1 until the server has told its queues; the empty text then
            // leaves the cell blank instead of claiming "none". With two queues following the
            // policy after Apply, the cell reads "2 queues".
            const int count = followers(policy.value());
            if (count < 0) {
                return QString();
            }
            return count == 0 ? i18nc("@item no queue follows the policy", "none")
                              : i18ncp("@item how many queues follow the policy", "%1 queue", "%1 queues", count);
        },
        1);
    // The counts come from asAfterApply(), so they must be redrawn whenever the rows or the
    // pending changes change, which is what changed() signals.
    connect(this, &QueuePolicies::changed, counts, &RuleSummaries::refresh);
    // The guard's answer decides whether the policy row may be deleted; mayRemovePolicy() asks the
    // administrator when that matters.
    policies->setDeleteGuard([this](QTreeWidgetItem *item) {
        return mayRemovePolicy(item);
    });
    // The first rows come from whatever the query holds when the page is built; later ones follow
    // its signals.
    refresh();
}

// Takes column 0 of each top-level row of the form's policy list, in list order; these are the
// choices the queue dialog offers.
QStringList QueuePolicies::policyNames() const
{
    QStringList names;
    for (int i = 0; i < m_policies->topLevelItemCount(); ++i) {
        names << m_policies->topLevelItem(i)->text(0);
    }
    return names;
}

bool QueuePolicies::mayRemovePolicy(const QTreeWidgetItem *item)
{
    // Which queues use the policy now: the server's queues may have changed since the load.
    // Without a server's file there are no queues to ask about. The row is read before the
    // wait, which may outlast it.
    const QString name = item->text(0);
    // asked stays false without a loaded file, and known then stays false too;
    // confirmPolicyRemoval() lets such a policy go without a question unless it is the default.
    PolicyUsers users;
    users.asked = m_session->isLoaded();
    if (users.asked) {
        // The refresh waits for the server, so the wait cursor covers it; its result becomes
        // known, which tells the question whether the server answered.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        users.known = m_query->refresh(m_session->target());
        QApplication::restoreOverrideCursor();
    }
    users.printers = m_query->printersUsing(name);
    users.classes = m_query->classesUsing(name);
    // Each row carries its whole policy block in column 0's user data; the question needs the
    // blocks to name the fallback policy and compare password rules.
    QList<ConfigNode> blocks;
    for (int i = 0; i < m_policies->topLevelItemCount(); ++i) {
        blocks << ConfigNode(m_policies->topLevelItem(i)->data(0, Qt::UserRole));
    }
    return confirmPolicyRemoval(m_policies->window(), m_defaultPolicy, name, users, blocks);
}

// Collects the names of the file's top-level Policy blocks and reports the pending queues whose
// new operation policy is none of them. Example: a queue pending to "strict" while the file has
// only "default" and "authenticated" yields the one-queue message; with none lost the result is
// empty.
QString QueuePolicies::lostPolicies(const ConfigNode &file) const
{
    QStringList policies;
    for (const ConfigNode &node : file.childNodes()) {
        if (node.isBlock() && node.name() == QLatin1String("Policy")) {
            policies << node.value();
        }
    }
    const QStringList lost = unknownPolicies(policies);
    if (lost.isEmpty()) {
        return QString();
    }
    // %1 picks the singular or plural form from the count of queues, %2 is the server and %3 the
    // queues joined into one phrase.
    return i18np(
        "Nothing was stored on %2: the queue %3 is set to follow a policy that the configuration no longer has. "
        "Choose another policy for it, or keep the policy.",
        "Nothing was stored on %2: the queues %3 are set to follow policies that the configuration no longer has. "
        "Choose other policies for them, or keep the policies.",
        lost.size(),
        m_session->serverName(),
        AccessRules::joined(lost));
}

AddEditDelTreeWidget *QueuePolicies::list() const
{
    return m_list;
}

// Copies the server's list and overlays each pending change by queue name; a pending change whose
// queue is not in the list adds no row.
QList<QueueList::Queue> QueuePolicies::asAfterApply() const
{
    QList<QueueList::Queue> queues = m_query->queues();
    for (QueueList::Queue &queue : queues) {
        const auto wanted = m_pending.constFind(queue.name);
        if (wanted != m_pending.cend()) {
            queue.opPolicy = wanted->opAfter;
            queue.errorPolicy = wanted->errorAfter;
        }
    }
    return queues;
}

void QueuePolicies::refresh()
{
    // The current row's queue name is kept across the rebuild below, which would otherwise lose
    // the selection.
    if (m_list->currentItem()) {
        m_current = m_list->currentItem()->data(0, Qt::UserRole).toString();
    }
    // Against what the server tells now: a queue that is gone has no change to make, and one
    // that follows the wanted policies already has none left.
    const QList<QueueList::Queue> server = m_query->queues();
    const int pendingBefore = m_pending.size();
    // Pending changes are checked only once the server has answered; a queue missing from the
    // answer counts as gone.
    if (m_query->hasAnswered()) {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            const auto queue = std::find_if(server.cbegin(), server.cend(), [&it](const QueueList::Queue &queue) {
                return queue.name == it.key();
            });
            if (queue == server.cend() || (queue->opPolicy == it->opAfter && queue->errorPolicy == it->errorAfter)) {
                it = m_pending.erase(it);
                continue;
            }
            // The before values follow the server, so describe() shows the change from what the
            // server holds now.
            it->opBefore = queue->opPolicy;
            it->errorBefore = queue->errorPolicy;
            ++it;
        }
    }
    m_list->clear();
    const QList<QueueList::Queue> queues = asAfterApply();
    for (const QueueList::Queue &queue : queues) {
        auto item = new QTreeWidgetItem(m_list,
                                        // The server's names as they are, but nothing in them reorders the row.
                                        {visibleText(queue.name),
                                         queue.isClass ? i18nc("a class of printers", "Class") : i18nc("a printer queue", "Printer"),
                                         visibleText(queue.opPolicy),
                                         visibleText(queue.errorPolicy)});
        // The display text goes through visibleText() and may differ from the name; edit() and the
        // restored selection use the raw name stored here.
        item->setData(0, Qt::UserRole, queue.name);
        item->setData(1, Qt::UserRole, queue.isClass);
        if (m_pending.contains(queue.name)) {
            // What Apply will change stands out until it is stored.
            QFont font = m_list->font();
            font.setBold(true);
            for (int column = 0; column < 4; ++column) {
                item->setFont(column, font);
                item->setToolTip(column, i18n("Changed; stored with Apply."));
            }
        }
        if (queue.name == m_current) {
            m_list->setCurrentItem(item);
        }
    }
    // The state line takes the first case that holds: a running query, no answer, no queues;
    // otherwise it is emptied and hidden.
    if (m_query->isRunning()) {
        m_state->setText(i18n("Asking the server for its queues..."));
    } else if (!m_query->hasAnswered()) {
        m_state->setText(i18n("The server did not tell its queues; load the configuration again to ask once more."));
    } else if (queues.isEmpty()) {
        m_state->setText(i18n("The server has no printers or classes."));
    } else {
        m_state->clear();
    }
    m_state->setVisible(!m_state->text().isEmpty());
    // changed() always fires so the counts redraw; pendingDropped() fires only when the pruning
    // above shrank the map, for example from three pending changes to two after a queue
    // disappeared.
    Q_EMIT changed();
    if (m_pending.size() < pendingBefore) {
        Q_EMIT pendingDropped();
    }
}

void QueuePolicies::edit(QTreeWidgetItem *item)
{
    if (!item) {
        return;
    }
    // This is the raw queue name from the row; the queue must still be in the server's last
    // answer, or nothing opens.
    const QString name = item->data(0, Qt::UserRole).toString();
    const QList<QueueList::Queue> server = m_query->queues();
    const auto queue = std::find_if(server.cbegin(), server.cend(), [&name](const QueueList::Queue &queue) {
        return queue.name == name;
    });
    if (queue == server.cend()) {
        return;
    }
    QueuePolicyDialog dialog(m_list->window());
    // The dialog starts from the row's shown policies, which already include any pending change.
    dialog.setQueue(name, queue->isClass, policyNames(), item->text(2), item->text(3));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The before values always come from the server, so choosing the server's own policies again
    // leaves nothing to change. With the server on "default" and "authenticated" pending, picking
    // "default" with the same error policy removes the entry.
    const QueueChange change{name, queue->isClass, queue->opPolicy, dialog.opPolicy(), queue->errorPolicy, dialog.errorPolicy()};
    if (!change.changesOp() && !change.changesError()) {
        m_pending.remove(name);
    } else {
        m_pending.insert(name, change);
    }
    // refresh() runs before edited(), so listeners see the rebuilt rows and counts.
    refresh();
    Q_EMIT edited();
}

QList<QueueChange> QueuePolicies::pending() const
{
    // QMap yields the values ordered by queue name.
    return m_pending.values();
}

// Names only the parts that change, joined with a comma, so a change to the operation policy alone
// gives "Queue office: operation policy default → authenticated".
QString QueuePolicies::describe(const QueueChange &change)
{
    QStringList parts;
    if (change.changesOp()) {
        parts << i18nc("@info a queue's change", "operation policy %1 → %2", change.opBefore, change.opAfter);
    }
    if (change.changesError()) {
        parts << i18nc("@info a queue's change", "error policy %1 → %2", change.errorBefore, change.errorAfter);
    }
    return change.isClass ? i18nc("@info a class and what changes", "Class %1: %2", change.queue, parts.join(QStringLiteral(", ")))
                          : i18nc("@info a queue and what changes", "Queue %1: %2", change.queue, parts.join(QStringLiteral(", ")));
}

QStringList QueuePolicies::describePending() const
{
    QStringList lines;
    const QList<QueueChange> changes = pending();
    for (const QueueChange &change : changes) {
        lines << describe(change);
    }
    return lines;
}

QStringList QueuePolicies::unknownPolicies(const QStringList &policies) const
{
    // Only the operation policy of a pending change is looked up among the names; the error policy
    // is not.
    QStringList unknown;
    const QList<QueueChange> changes = pending();
    for (const QueueChange &change : changes) {
        // The scheduler finds a policy by its name in any case.
        if (change.changesOp() && !policies.contains(change.opAfter, Qt::CaseInsensitive)) {
            unknown << change.queue;
        }
    }
    return unknown;
}

int QueuePolicies::followers(const QString &name) const
{
    // -1 tells callers that no count is known yet, which differs from a count of 0 queues.
    if (!m_query->hasAnswered()) {
        return -1;
    }
    // Counts over the queues as Apply will leave them, matching the name without regard to case.
    // With "Default" pending on one queue and "default" on the server for another, "default"
    // counts 2.
    const QList<QueueList::Queue> queues = asAfterApply();
    return int(std::count_if(queues.cbegin(), queues.cend(), [&name](const QueueList::Queue &queue) {
        return queue.opPolicy.compare(name, Qt::CaseInsensitive) == 0;
    }));
}

void QueuePolicies::clear()
{
    // With nothing pending there is nothing to redraw, so there is no refresh and no signal.
    if (m_pending.isEmpty()) {
        return;
    }
    m_pending.clear();
    refresh();
}

void QueuePolicies::settle(const QList<QueueChangeResult> &results)
{
    bool dropped = false;
    for (const QueueChangeResult &result : results) {
        if (result.took) {
            // remove() is called first, so it runs for every result that took, and "|| dropped"
            // keeps an earlier hit. Results that did not take stay pending.
            dropped = m_pending.remove(result.change.queue) > 0 || dropped;
        }
    }
    // Rows are rebuilt only when something was actually dropped.
    if (dropped) {
        refresh();
    }
}

void QueuePolicies::renamePolicy(const QString &from, const QString &to)
{
    // The queues that follow it, on the server or in this edit, follow it under its new name
    // (the scheduler finds a policy by its name in any case); without that they would fall
    // back to the default policy once the file is stored.
    if (from == to) {
        return;
    }
    bool renamed = false;
    // Pending changes aimed at the old name are retargeted to the new one.
    for (QueueChange &change : m_pending) {
        if (change.opAfter.compare(from, Qt::CaseInsensitive) == 0) {
            change.opAfter = to;
            renamed = true;
        }
    }
    const QList<QueueList::Queue> server = m_query->queues();
    for (const QueueList::Queue &queue : server) {
        // Server queues without a pending change that follow the old name get one: the operation
        // policy goes from the server's value to the new name, and the error policy stays as it
        // is.
        if (!m_pending.contains(queue.name) && queue.opPolicy.compare(from, Qt::CaseInsensitive) == 0) {
            m_pending.insert(queue.name, QueueChange{queue.name, queue.isClass, queue.opPolicy, to, queue.errorPolicy, queue.errorPolicy});
            renamed = true;
        }
    }
    // Renamed back: what is left to change is nothing.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        it = it->changesOp() || it->changesError() ? std::next(it) : m_pending.erase(it);
    }
    // The rows are redrawn only when some queue was retargeted.
    if (renamed) {
        refresh();
    }
}
