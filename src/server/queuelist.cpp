// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/queuelist.h"

#include "server/servertransfer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>

bool QueueList::isValidQueueName(const QByteArray &name)
{
    // The scheduler's rule for printer and class names, and no "<" or ">", which would end
    // a <Location> line early.
    if (name.isEmpty() || name.size() > 127) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || std::strchr("/\\?#'\"<>", c)) {
            return false;
        }
    }
    return true;
}

QueueList QueueList::ask(ServerTransfer &transfer)
{
    QueueList queues;
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    // cups-version comes with every queue (the printers' common data, printers.c@v2.4.2:449).
    static const char *const attributes[] = {"printer-name", "printer-type", "printer-op-policy", "printer-error-policy", "cups-version"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, attributes);
    ipp_t *response = transfer.ippRequest(request);
    ippDelete(request);
    if (!response) {
        return queues;
    }
    queues.ok = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE || ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    QString name;
    QString policy;
    QString errorPolicy;
    int type = 0;
    const auto flush = [&]() {
        if (!name.isEmpty()) {
            const bool isClass = type & CUPS_PRINTER_CLASS;
            (isClass ? queues.classes : queues.printers).append(name);
            if (!policy.isEmpty()) {
                queues.byPolicy[policy].append(name);
            }
            queues.queues.append(Queue{name, isClass, policy, errorPolicy});
        }
        name.clear();
        policy.clear();
        errorPolicy.clear();
        type = 0;
    };
    for (ipp_attribute_t *attribute = ippFirstAttribute(response); attribute; attribute = ippNextAttribute(response)) {
        if (!ippGetName(attribute)) {
            flush();
            continue;
        }
        const QByteArray attributeName(ippGetName(attribute));
        if (attributeName == "printer-name" && ippGetValueTag(attribute) == IPP_TAG_NAME) {
            // A name the scheduler would not take for a queue never becomes a path.
            const QByteArray bytes(ippGetString(attribute, 0, nullptr));
            name = isValidQueueName(bytes) ? QString::fromUtf8(bytes) : QString();
        } else if (attributeName == "printer-type" && ippGetValueTag(attribute) == IPP_TAG_ENUM) {
            type = ippGetInteger(attribute, 0);
        } else if (attributeName == "printer-op-policy" && ippGetValueTag(attribute) == IPP_TAG_NAME) {
            policy = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        } else if (attributeName == "printer-error-policy" && (ippGetValueTag(attribute) == IPP_TAG_NAME || ippGetValueTag(attribute) == IPP_TAG_KEYWORD)) {
            errorPolicy = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        } else if (attributeName == "cups-version" && ippGetValueTag(attribute) == IPP_TAG_TEXT) {
            queues.cupsVersion = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        }
    }
    flush();
    ippDelete(response);
    queues.printers.sort();
    queues.classes.sort();
    std::sort(queues.queues.begin(), queues.queues.end(), [](const Queue &a, const Queue &b) {
        return a.name < b.name;
    });
    for (QStringList &names : queues.byPolicy) {
        names.sort();
    }
    return queues;
}
