// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/queuechanges.h"

#include "server/queuelist.h"
#include "server/servertransfer.h"

#include <KLocalizedString>

#include <QJsonObject>

#include <algorithm>

#include <cups/cups.h>

// Checks and applies changes to the operation and error policies of a server's queues and classes
// over IPP, and turns them to and from JSON. A QueueChange holds a queue's two policies before and
// after the change. setAsideOutdated compares the changes with one listing of the server's queues
// and takes out those that no longer fit it. apply asks for each queue again right before and
// right after its request, so that a result's took follows what the server reports afterwards, not
// its answer. toJson and fromJson carry the six fields and drop entries whose name is not a valid
// queue name.
bool QueueChange::changesOp() const
{
    return opBefore != opAfter;
}

bool QueueChange::changesError() const
{
    return errorBefore != errorAfter;
}

// Swaps each before/after pair: opBefore "default" and opAfter "authenticated" become opBefore
// "authenticated" and opAfter "default". apply takes the reversed change only while the queue
// still shows the first change's after values.
QueueChange QueueChange::reversed() const
{
    return QueueChange{queue, isClass, opAfter, opBefore, errorAfter, errorBefore};
}

// All six fields must match.
bool QueueChange::operator==(const QueueChange &other) const
{
    return queue == other.queue && isClass == other.isClass && opBefore == other.opBefore && opAfter == other.opAfter && errorBefore == other.errorBefore
        && errorAfter == other.errorAfter;
}

namespace
{
// Exact, case-sensitive match on the name; returns cend() when the list has no such queue.
QList<QueueList::Queue>::const_iterator findQueue(const QueueList &list, const QString &name)
{
    return std::find_if(list.queues.cbegin(), list.queues.cend(), [&name](const QueueList::Queue &queue) {
        return queue.name == name;
    });
}
}

namespace QueueChanges
{
QList<QueueChangeResult> setAsideOutdated(ServerTransfer &transfer, QList<QueueChange> *changes)
{
    QList<QueueChangeResult> setAside;
    // An empty list returns at once, without asking the server for its queues.
    if (changes->isEmpty()) {
        return setAside;
    }
    // One listing serves every change, so each is checked against the same moment's state.
    const QueueList now = QueueList::ask(transfer);
    for (auto it = changes->begin(); it != changes->end();) {
        QString why;
        const auto queue = findQueue(now, it->queue);
        // A failed listing is tested first, so that a queue missing from it is not reported as
        // deleted.
        if (!now.ok) {
            why = i18n("The server did not tell the queues' policies, so they could not be seen unchanged.");
        } else if (queue == now.queues.cend()) {
            why = i18n("The server no longer has this queue.");
        } else if (queue->opPolicy != it->opBefore || queue->errorPolicy != it->errorBefore) {
            why = i18n(
                "It follows other policies on the server than when they were shown here (operation policy \"%1\", error policy \"%2\"). Load the "
                "configuration again to see them.",
                queue->opPolicy,
                queue->errorPolicy);
        }
        // Kept changes stay in place; set-aside ones move to the results with took false and the
        // reason.
        if (why.isEmpty()) {
            ++it;
            continue;
        }
        setAside << QueueChangeResult{*it, false, why};
        // erase returns the next element, so the iterator is not advanced again on this path.
        it = changes->erase(it);
    }
    return setAside;
}

QStringList errorPolicies(bool isClass)
{
    // A class only retries the job on another member (ipp.c, set_printer_defaults).
    if (isClass) {
        return {QStringLiteral("retry-current-job")};
    }
    return {QStringLiteral("abort-job"), QStringLiteral("retry-current-job"), QStringLiteral("retry-job"), QStringLiteral("stop-printer")};
}

QList<QueueChangeResult> apply(ServerTransfer &transfer, const QList<QueueChange> &changes)
{
    QList<QueueChangeResult> results;
    for (const QueueChange &change : changes) {
        QueueChangeResult result{change, false, QString()};
        const QByteArray name = change.queue.toUtf8();
        // A change that alters neither policy gets no result at all, so the results can be fewer
        // than the changes.
        if (!change.changesOp() && !change.changesError()) {
            continue;
        }
        // The name is checked before it goes into the request's URI.
        if (!QueueList::isValidQueueName(name)) {
            result.error = i18n("The queue name is not one the scheduler takes.");
            results << result;
            continue;
        }
        // CUPS-Add-Modify-Printer makes a queue it does not find: the queue is asked for right
        // before, so that one deleted meanwhile is not made again by this page.
        const QueueList::One before = QueueList::askOne(transfer, change.queue, change.isClass);
        if (before.state == QueueList::One::Gone) {
            result.error = i18n("The server no longer has this queue.");
            results << result;
            continue;
        }
        if (before.state != QueueList::One::Told) {
            result.error = i18n("The server did not tell the queue's policies right before the change, so it was not made.");
            results << result;
            continue;
        }
        // Comparing with the values the page showed keeps a change made elsewhere since then from
        // being overwritten.
        if (before.queue.opPolicy != change.opBefore || before.queue.errorPolicy != change.errorBefore) {
            result.error = i18n(
                "It follows other policies on the server than when they were shown here (operation policy \"%1\", error policy \"%2\"). Load the "
                "configuration again to see them.",
                before.queue.opPolicy,
                before.queue.errorPolicy);
            results << result;
            continue;
        }
        ipp_t *request = ippNewRequest(change.isClass ? IPP_OP_CUPS_ADD_MODIFY_CLASS : IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        char uri[HTTP_MAX_URI];
        // The queue is named by its path under /printers or /classes; HTTP_URI_CODING_ALL encodes
        // characters of the name that a URI cannot hold as they are.
        httpAssembleURIf(HTTP_URI_CODING_ALL,
                         uri,
                         sizeof uri,
                         "ipp",
                         nullptr,
                         "localhost",
                         0,
                         change.isClass ? "/classes/%s" : "/printers/%s",
                         name.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        // Only the policies that change are sent; the other one stays as the server has it.
        if (change.changesOp()) {
            ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, change.opAfter.toUtf8().constData());
        }
        if (change.changesError()) {
            ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr, change.errorAfter.toUtf8().constData());
        }
        // The transfer takes the request.
        const ServerTransfer::Result sent = transfer.adminRequest(request);
        // A refusal is the answer; a lost or late one says nothing, and what the server
        // reports afterwards tells what became of the change.
        if (!sent.ok && !sent.answerLost) {
            result.error = sent.error;
            results << result;
            continue;
        }
        // Asked even when the answer was lost, since only the server's state now tells whether the
        // change took.
        const QueueList::One after = QueueList::askOne(transfer, change.queue, change.isClass);
        // A uuid that differs from the one seen before means a new queue; when the first answer
        // had no uuid this check cannot be made.
        if (after.state == QueueList::One::Told && !before.queue.uuid.isEmpty() && after.queue.uuid != before.queue.uuid) {
            // Deleted between the question and the change: the change made a new queue.
            result.error = i18n(
                "The queue was deleted on the server while the page changed it, and the change made a new, empty queue of that name. "
                "Delete that queue on the server (lpadmin -x %1) unless it is wanted.",
                change.queue);
        } else if (after.state != QueueList::One::Told) {
            // Here sent.ok false means the answer was lost, so the transfer's error is put first
            // in the message.
            result.error = sent.ok ? i18n("The server accepted the change, but did not tell the queue's policies afterwards.")
                                   : i18n("%1 What became of the change is not known: the server did not tell the queue's policies afterwards.", sent.error);
        } else if ((change.changesOp() && after.queue.opPolicy != change.opAfter) || (change.changesError() && after.queue.errorPolicy != change.errorAfter)) {
            result.error = sent.ok ? i18n("The server accepted the change, but reports the operation policy \"%1\" and the error policy \"%2\" afterwards.",
                                          after.queue.opPolicy,
                                          after.queue.errorPolicy)
                                   : i18n("%1 The queue still follows the operation policy \"%2\" and the error policy \"%3\".",
                                          sent.error,
                                          after.queue.opPolicy,
                                          after.queue.errorPolicy);
        } else {
            // What took is what the server reports now, not what it answered.
            result.took = true;
        }
        // Every change that reached the request is reported, whether it took or not.
        results << result;
    }
    return results;
}

// The keys here are the ones fromJson reads; renaming one breaks reading notes saved before.
QJsonArray toJson(const QList<QueueChange> &changes)
{
    QJsonArray array;
    for (const QueueChange &change : changes) {
        array.append(QJsonObject{{QStringLiteral("queue"), change.queue},
                                 {QStringLiteral("class"), change.isClass},
                                 {QStringLiteral("opBefore"), change.opBefore},
                                 {QStringLiteral("opAfter"), change.opAfter},
                                 {QStringLiteral("errorBefore"), change.errorBefore},
                                 {QStringLiteral("errorAfter"), change.errorAfter}});
    }
    return array;
}

QList<QueueChange> fromJson(const QJsonArray &array)
{
    QList<QueueChange> changes;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        // A missing key reads as an empty string, or false for "class", so a damaged entry still
        // gives a change.
        QueueChange change{object.value(QStringLiteral("queue")).toString(),
                           object.value(QStringLiteral("class")).toBool(),
                           object.value(QStringLiteral("opBefore")).toString(),
                           object.value(QStringLiteral("opAfter")).toString(),
                           object.value(QStringLiteral("errorBefore")).toString(),
                           object.value(QStringLiteral("errorAfter")).toString()};
        // Entries with an invalid queue name are dropped without a word, so the list can be
        // shorter than the array.
        if (QueueList::isValidQueueName(change.queue.toUtf8())) {
            changes << change;
        }
    }
    return changes;
}
}
