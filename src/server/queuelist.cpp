// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/queuelist.h"

#include "server/servertransfer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <iterator>

// Length is counted in bytes, not characters: a name of 64 two-byte UTF-8 characters is 128 bytes
// and is refused. Bytes from 0x80 up pass, so non-ASCII names are kept.
bool QueueList::isValidQueueName(const QByteArray &name)
{
    // The scheduler's rule for printer and class names, and no "<" or ">", which would end
    // a <Location> line early.
    if (name.isEmpty() || name.size() > 127) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte fails the first test, so strchr never sees it; strchr would otherwise match
        // the string's own terminator.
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
    // Attributes gather in `queue` until a nameless separator or the end of the answer.
    // printer-type waits in `type` and becomes isClass only at flush, since it may come before or
    // after printer-name.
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
        // Operation attributes, such as the charset, are passed over, so nothing outside a printer
        // group starts or fills a queue.
        if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            continue;
        }
        const QByteArray attributeName(ippGetName(attribute));
        const ipp_tag_t tag = ippGetValueTag(attribute);
        if (attributeName == "printer-name" && tag == IPP_TAG_NAME) {
            // A name the scheduler would not take for a queue never becomes a path.
            const QByteArray bytes(ippGetString(attribute, 0, nullptr));
            // An empty name makes flush drop the whole queue, with every policy already read for
            // it.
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
    // The last queue has no separator after it, so it is added here.
    flush();
    return queues;
}

// Both requests ask for the same attributes, so ask and askOne fill the same fields.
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
    // A not-found answer counts as told, and the list it gives is empty. Any other error leaves ok
    // false, but queues are still read from what came.
    queues.ok = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE || ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    queues.queues = readQueues(response, &queues.cupsVersion);
    ippDelete(response);
    // Sorting first puts printers, classes and each byPolicy list in name order too. The order is
    // by UTF-16 code units, so "Zeta" comes before "alpha".
    std::sort(queues.queues.begin(), queues.queues.end(), [](const Queue &a, const Queue &b) {
        return a.name < b.name;
    });
    for (const Queue &queue : qAsConst(queues.queues)) {
        (queue.isClass ? queues.classes : queues.printers).append(queue.name);
        // byPolicy keeps the policy name as told, letter case included. A queue without one is in
        // no list.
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
    // An invalid name gives Unknown, and no request is sent.
    if (!isValidQueueName(bytes)) {
        return one;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    // The name goes into the resource path; HTTP_URI_CODING_ALL escapes it there.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, isClass ? "/classes/%s" : "/printers/%s", bytes.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(s_attributes)), nullptr, s_attributes);
    ipp_t *response = transfer.ippRequest(request);
    ippDelete(request);
    if (!response) {
        return one;
    }
    const ipp_status_t status = ippGetStatusCode(response);
    // Not found means Gone, whatever else the answer holds.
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
