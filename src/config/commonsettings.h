// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QList>
#include <QString>

/**
 * The five switches every CUPS settings tool offers (share printers, printing from the
 * Internet, remote administration, cancelling any job, debug logging), read and written as
 * libcups' cupsAdminGetServerSettings and cupsAdminSetServerSettings do, but on the parts of
 * the file the page holds, changing only the lines a switch concerns.
 */
namespace CommonSettings
{
enum Switch {
    SharePrinters,
    RemoteAny,
    RemoteAdmin,
    UserCancelAny,
    DebugLogging,
};

struct ListenEntry {
    QString address;
    bool ssl = false;
};

/** What the switches look at, as the page's widgets hold it. */
struct Parts {
    QList<ListenEntry> listen;
    /** Browsing on; `browsingKnown` is false when the file has no Browsing line. */
    bool browsing = false;
    bool browsingKnown = true;
    /** Location and Policy blocks in the exchange form. */
    QList<ConfigNode> locations;
    QList<ConfigNode> policies;
    QString logLevel;
};

struct State {
    Qt::CheckState state = Qt::Unchecked;
    /** Why the file cannot be read exactly; empty unless the state is partial. */
    QString why;
};

State read(Switch which, const Parts &parts);

/**
 * In plain words, who may use the server and who may administer it according to the
 * locations "/" and "/admin" and the listen entries, for example "Printing allowed from:
 * this computer, the local network, 10.20.30.0/24. Administration: this computer only."
 */
QString accessSummary(const Parts &parts);

/** The ports the scheduler listens on for remote clients, or only locally. */
bool hasRemoteAccess(const QList<ListenEntry> &listen);

enum class Outcome {
    Done,
    NeedsDefaultPolicy, // the file has no <Policy default>: ask before adding one
};

/**
 * Turns a switch on or off. Only the lines the switch concerns change: the listen entries
 * when remote access must start or stop, the Allow/Deny/Order lines of the locations
 * "/", "/admin", "/admin/conf" and "/admin/log" when their rule must change, Browsing, the
 * Cancel-Job limit of the default policy, LogLevel. `port` is the port to listen on when
 * remote access starts; `previousLogLevel` the level debug logging goes back to.
 * With `addDefaultPolicy`, a missing default policy is added as the web interface does.
 */
Outcome write(Switch which, bool on, Parts &parts, int port, const QString &previousLogLevel, bool addDefaultPolicy = false);
}
