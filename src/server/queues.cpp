// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/queues.h"

#include "server/backgroundtransfer.h"
#include "server/servertransfer.h"

#include <KLocalizedString>

#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <cups/cups.h>

// Length is counted in bytes: 64 two-byte UTF-8 characters make 128 and are refused. Bytes from
// 0x80 up pass, so non-ASCII names stay.
bool QueueList::isValidQueueName(const QByteArray &name)
{
    // The scheduler's rule for printer and class names, and no "<" or ">", which would end
    // a <Location> line early.
    if (name.isEmpty() || name.size() > 127) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte fails the first test before strchr, which would otherwise find its own
        // terminator.
        if (byte <= ' ' || byte == 0x7f || std::strchr("/\\?#'\"<>", c)) {
            return false;
        }
    }
    return true;
}

namespace
{
// The queues of an answer, in its order: each queue's attributes end at a separator.
QList<QueueList::Queue> readQueues(ipp_t *response, QString *cupsVersion)
{
    // Each queue's attributes collect in `queue` until a nameless separator or the end.
    // printer-type is held in `type` and turned into isClass only at flush, since it may come on
    // either side of printer-name.
    QList<QueueList::Queue> queues;
    QueueList::Queue queue;
    int type = 0;
    const auto flush = [&]() {
        if (!queue.name.isEmpty()) {
            queue.isClass = type & CUPS_PRINTER_CLASS;
            queues.append(queue);
        }
        queue = QueueList::Queue();
        type = 0;
    };
    for (ipp_attribute_t *attribute = ippFirstAttribute(response); attribute; attribute = ippNextAttribute(response)) {
        if (!ippGetName(attribute)) {
            flush();
            continue;
        }
        // Attributes of the operation group never start or fill a queue.
        if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            continue;
        }
        const QByteArray attributeName(ippGetName(attribute));
        const ipp_tag_t tag = ippGetValueTag(attribute);
        if (attributeName == "printer-name" && tag == IPP_TAG_NAME) {
            // A name the scheduler would not take for a queue never becomes a path.
            const QByteArray bytes(ippGetString(attribute, 0, nullptr));
            // An empty name makes flush drop the queue together with every policy read for it.
            queue.name = QueueList::isValidQueueName(bytes) ? QString::fromUtf8(bytes) : QString();
        } else if (attributeName == "printer-type" && tag == IPP_TAG_ENUM) {
            type = ippGetInteger(attribute, 0);
        } else if (attributeName == "printer-op-policy" && tag == IPP_TAG_NAME) {
            queue.opPolicy = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        } else if (attributeName == "printer-error-policy" && (tag == IPP_TAG_NAME || tag == IPP_TAG_KEYWORD)) {
            queue.errorPolicy = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        } else if (attributeName == "printer-uuid" && tag == IPP_TAG_URI) {
            queue.uuid = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        } else if (attributeName == "cups-version" && tag == IPP_TAG_TEXT && cupsVersion) {
            *cupsVersion = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        }
    }
    // No separator follows the last queue.
    flush();
    return queues;
}

// ask and askOne request the same attributes, so both read the same fields.
const char *const s_attributes[] = {"printer-name", "printer-type", "printer-op-policy", "printer-error-policy", "printer-uuid", "cups-version"};
}

QueueList QueueList::ask(ServerTransfer &transfer)
{
    QueueList queues;
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    // cups-version comes with every queue (the printers' common data, printers.c@v2.4.2:449).
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(s_attributes)), nullptr, s_attributes);
    ipp_t *response = transfer.ippRequest(request);
    ippDelete(request);
    if (!response) {
        return queues;
    }
    // Not-found counts as told, with no queues. Other errors leave ok false, though whatever came
    // is still read.
    queues.ok = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE || ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    queues.queues = readQueues(response, &queues.cupsVersion);
    ippDelete(response);
    // Sorted before the loop below, so printers, classes and each byPolicy list are in name order
    // too. Comparison is by UTF-16 code units: "Zeta" sorts before "alpha".
    std::sort(queues.queues.begin(), queues.queues.end(), [](const Queue &a, const Queue &b) {
        return a.name < b.name;
    });
    for (const Queue &queue : qAsConst(queues.queues)) {
        (queue.isClass ? queues.classes : queues.printers).append(queue.name);
        // Keys keep the policy's letter case as told. Queues without a policy are left out.
        if (!queue.opPolicy.isEmpty()) {
            queues.byPolicy[queue.opPolicy].append(queue.name);
        }
    }
    return queues;
}

QueueList::One QueueList::askOne(ServerTransfer &transfer, const QString &name, bool isClass)
{
    One one;
    const QByteArray bytes = name.toUtf8();
    // An invalid name gives Unknown with nothing sent.
    if (!isValidQueueName(bytes)) {
        return one;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    // The name is escaped into the resource path by HTTP_URI_CODING_ALL.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, isClass ? "/classes/%s" : "/printers/%s", bytes.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(s_attributes)), nullptr, s_attributes);
    ipp_t *response = transfer.ippRequest(request);
    ippDelete(request);
    if (!response) {
        return one;
    }
    const ipp_status_t status = ippGetStatusCode(response);
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        one.state = One::Gone;
    } else if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QList<Queue> queues = readQueues(response, nullptr);
        // A printer asked for as a class (or the other way round) is another queue.
        if (queues.size() == 1 && queues.first().name == name && queues.first().isClass == isClass) {
            one.state = One::Told;
            one.queue = queues.first();
        } else if (queues.size() == 1 && queues.first().name == name) {
            one.state = One::Gone;
        }
    }
    ippDelete(response);
    return one;
}

// The comparison is exact, so a change of letter case alone counts as a change.
bool QueueChange::changesOp() const
{
    return opBefore != opAfter;
}

bool QueueChange::changesError() const
{
    return errorBefore != errorAfter;
}

// Before and after swap for both policies. apply checks "before" against the server, so the
// reverse goes through only while the server still reports what the first change set.
QueueChange QueueChange::reversed() const
{
    return QueueChange{queue, isClass, opAfter, opBefore, errorAfter, errorBefore};
}

// All six fields must match, the kind included.
bool QueueChange::operator==(const QueueChange &other) const
{
    return queue == other.queue && isClass == other.isClass && opBefore == other.opBefore && opAfter == other.opAfter && errorBefore == other.errorBefore
        && errorAfter == other.errorAfter;
}

namespace
{
// A linear search by exact name; cend() when the answer has no such queue.
QList<QueueList::Queue>::const_iterator findQueue(const QueueList &list, const QString &name)
{
    return std::find_if(list.queues.cbegin(), list.queues.cend(), [&name](const QueueList::Queue &queue) {
        return queue.name == name;
    });
}
}

namespace QueueChanges
{
// A single CUPS-Get-Printers answers for every change. An empty list returns at once, without
// asking the server.
QList<QueueChangeResult> setAsideOutdated(ServerTransfer &transfer, QList<QueueChange> *changes)
{
    QList<QueueChangeResult> setAside;
    if (changes->isEmpty()) {
        return setAside;
    }
    const QueueList now = QueueList::ask(transfer);
    for (auto it = changes->begin(); it != changes->end();) {
        QString why;
        const auto queue = findQueue(now, it->queue);
        // Checked before the lookup result is used, so a failed answer sets aside every change.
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
        if (why.isEmpty()) {
            ++it;
            continue;
        }
        setAside << QueueChangeResult{*it, false, why};
        // erase returns the next iterator, so the loop does not advance a second time.
        it = changes->erase(it);
    }
    return setAside;
}

QStringList errorPolicies(bool isClass)
{
    // A class only retries the job on another member (ipp.c, set_printer_defaults).
    if (isClass) {
        // A class gets only this one error policy.
        return {QStringLiteral("retry-current-job")};
    }
    return {QStringLiteral("abort-job"), QStringLiteral("retry-current-job"), QStringLiteral("retry-job"), QStringLiteral("stop-printer")};
}

// For each change, apply checks the name, asks for the queue, compares its "before" values, sends
// the change, then asks again. The last answer decides the result, not the server's reply.
QList<QueueChangeResult> apply(ServerTransfer &transfer, const QList<QueueChange> &changes)
{
    QList<QueueChangeResult> results;
    for (const QueueChange &change : changes) {
        QueueChangeResult result{change, false, QString()};
        const QByteArray name = change.queue.toUtf8();
        // A change that alters neither policy adds no result, so results can be shorter than
        // changes.
        if (!change.changesOp() && !change.changesError()) {
            continue;
        }
        if (!QueueList::isValidQueueName(name)) {
            result.error = i18n("The queue name is not one the scheduler takes.");
            results << result;
            continue;
        }
        // CUPS-Add-Modify-Printer makes a queue it does not find: the queue is asked for right
        // before, so that one deleted meanwhile is not made again by this page.
        const QueueList::One before = QueueList::askOne(transfer, change.queue, change.isClass);
        // Gone also covers a queue that now exists only as the other kind.
        if (before.state == QueueList::One::Gone) {
            result.error = i18n("The server no longer has this queue.");
            results << result;
            continue;
        }
        // Unknown: no answer, or an answer without exactly this queue.
        if (before.state != QueueList::One::Told) {
            result.error = i18n("The server did not tell the queue's policies right before the change, so it was not made.");
            results << result;
            continue;
        }
        // This is the same exact test as in setAsideOutdated, made again because the server may
        // have changed since.
        if (before.queue.opPolicy != change.opBefore || before.queue.errorPolicy != change.errorBefore) {
            result.error = i18n(
                "It follows other policies on the server than when they were shown here (operation policy \"%1\", error policy \"%2\"). Load the "
                "configuration again to see them.",
                before.queue.opPolicy,
                before.queue.errorPolicy);
            results << result;
            continue;
        }
        // Classes take the class operation; the URI path below follows the same choice.
        ipp_t *request = ippNewRequest(change.isClass ? IPP_OP_CUPS_ADD_MODIFY_CLASS : IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        char uri[HTTP_MAX_URI];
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
        // cupsUser() gives the name the request is made for.
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        // Only the policies that change are sent; the other stays as the server has it. Both are
        // sent with a name tag.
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
            // A refusal keeps the server's words and skips the second question.
            result.error = sent.error;
            results << result;
            continue;
        }
        // Asked whether the answer came or was lost, so the queue's state judges both cases.
        const QueueList::One after = QueueList::askOne(transfer, change.queue, change.isClass);
        // A uuid that differs means another queue. The test is skipped when the first answer had
        // no uuid.
        if (after.state == QueueList::One::Told && !before.queue.uuid.isEmpty() && after.queue.uuid != before.queue.uuid) {
            // Deleted between the question and the change: the change made a new queue.
            result.error = i18n(
                "The queue was deleted on the server while the page changed it, and the change made a new, empty queue of that name. "
                "Delete that queue on the server (lpadmin -x %1) unless it is wanted.",
                change.queue);
        } else if (after.state != QueueList::One::Told) {
            // sent.ok tells an accepted change from a lost answer, whose error opens the message.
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
        // Every path except the no-op one adds exactly one result, in the order of changes.
        results << result;
    }
    return results;
}

QJsonArray toJson(const QList<QueueChange> &changes)
{
    QJsonArray array;
    for (const QueueChange &change : changes) {
        // The keys here are the ones fromJson reads back.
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
        // Missing keys read as empty strings and false.
        QueueChange change{object.value(QStringLiteral("queue")).toString(),
                           object.value(QStringLiteral("class")).toBool(),
                           object.value(QStringLiteral("opBefore")).toString(),
                           object.value(QStringLiteral("opAfter")).toString(),
                           object.value(QStringLiteral("errorBefore")).toString(),
                           object.value(QStringLiteral("errorAfter")).toString()};
        // The name is checked as UTF-8 bytes. Invalid entries are dropped without notice.
        if (QueueList::isValidQueueName(change.queue.toUtf8())) {
            changes << change;
        }
    }
    return changes;
}
}

QueueQuery::QueueQuery(QObject *parent)
    : QObject(parent)
{
}

QueueQuery::~QueueQuery()
{
    // stop() only abandons and schedules deletion; it never blocks on the thread.
    stop();
}

void QueueQuery::setDeadline(int msec)
{
    // Only queries started afterwards use it, since start copies the value.
    m_deadline = msec;
}

bool QueueQuery::isRunning() const
{
    return m_running;
}

QString QueueQuery::cupsVersion() const
{
    return m_queues.cupsVersion;
}

QList<QueueList::Queue> QueueQuery::queues() const
{
    return m_queues.queues;
}

QStringList QueueQuery::printers() const
{
    return m_queues.printers;
}

QStringList QueueQuery::classes() const
{
    return m_queues.classes;
}

bool QueueQuery::hasAnswered() const
{
    // Stays false while a query runs, and after one is cancelled or abandoned.
    return m_queues.ok;
}

QStringList QueueQuery::queuesUsing(const QString &name) const
{
    // The scheduler finds a queue's policy without regard to letter case.
    QStringList queues;
    // Every key is checked because byPolicy is keyed with case. Keys "Default" and "default" both
    // match "DEFAULT", and their lists are joined.
    for (auto it = m_queues.byPolicy.cbegin(); it != m_queues.byPolicy.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            queues << it.value();
        }
    }
    return queues;
}

QStringList QueueQuery::printersUsing(const QString &name) const
{
    QStringList printers;
    const QStringList users = queuesUsing(name);
    for (const QString &queue : users) {
        // A queue not listed among the classes counts as a printer. classesUsing below keeps the
        // rest, so the two split queuesUsing between them.
        if (!m_queues.classes.contains(queue)) {
            printers << queue;
        }
    }
    return printers;
}

QStringList QueueQuery::classesUsing(const QString &name) const
{
    QStringList classes;
    const QStringList users = queuesUsing(name);
    for (const QString &queue : users) {
        if (m_queues.classes.contains(queue)) {
            classes << queue;
        }
    }
    return classes;
}

bool QueueQuery::refresh(const ServerTransfer::Target &target)
{
    // start empties the lists first, so a failed refresh leaves them empty.
    start(target);
    QEventLoop loop;
    connect(this, &QueueQuery::finished, &loop, &QEventLoop::quit);
    // The query's own deadline ends it; this one only guards the wait.
    QTimer::singleShot(m_deadline + 500, &loop, &QEventLoop::quit);
    // If finished already came during start, there is nothing to wait for.
    if (m_running) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // False when the wait ran out, and also when the server answered with an error.
    return !m_running && m_queues.ok;
}

void QueueQuery::stop()
{
    // Never waited for: a name lookup that hangs keeps only its own thread.
    if (m_job) {
        // Disconnected first, so a late finished from the old job never reaches this object's
        // slot.
        m_job->disconnect(this);
        m_job->abandon();
        // Ownership is given up and the job deleted from the event loop; its thread may still be
        // running.
        m_job.release()->deleteLater();
    }
    m_running = false;
}

void QueueQuery::start(const ServerTransfer::Target &target)
{
    // Only one job at a time: the previous one is abandoned before the new one starts.
    stop();
    m_queues = QueueList();
    m_running = true;
    // What the work fills belongs to it; the answer is read once it has finished.
    auto answer = std::make_shared<QueueList>();
    // Copied so that setDeadline during a query does not reach the running work.
    const int deadline = m_deadline;
    m_job = std::make_unique<BackgroundTransfer>(target, ServerTransfer::Prompting::Never);
    BackgroundTransfer *job = m_job.get();
    connect(job, &BackgroundTransfer::finished, this, [this, job, answer]() {
        // A finished signal from a job that is no longer current is ignored.
        if (m_job.get() != job) {
            return;
        }
        // A cancelled job leaves an empty list with ok false, whatever the worker filled.
        m_queues = job->wasCancelled() ? QueueList() : *answer;
        m_running = false;
        // Released and deleted later, not inside its own finished signal.
        m_job.release()->deleteLater();
        Q_EMIT finished();
    });
    job->start([answer, deadline](ServerTransfer &transfer) {
        // Each limit gets the whole deadline; the timer below caps them together.
        transfer.setConnectTimeout(deadline);
        transfer.setDeadline(deadline);
        transfer.setSilenceLimit(deadline);
        *answer = QueueList::ask(transfer);
    });
    // Connecting and asking share one deadline.
    QTimer::singleShot(deadline, job, &BackgroundTransfer::abandon);
    // Emitted after the lists are already emptied and the job has started.
    Q_EMIT started();
}
