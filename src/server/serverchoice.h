// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/servertransfer.h"

#include <QList>
#include <QString>

/**
 * The server a page edits when the administrator names one: read from what they typed, and
 * remembered in the user's configuration with the servers used before.
 */
namespace ServerChoice
{
/** The port a server without one gets (631). */
constexpr int s_defaultPort = 631;
/** How many servers the recent list keeps. */
constexpr int s_recentLimit = 10;

/**
 * Reads "host", "host:port", "[IPv6 address]:port", a bare IPv6 address or the path of a
 * local socket into `target`'s host and port. Returns false and says why in `problem` when
 * the text names no server.
 */
bool parse(const QString &text, ServerTransfer::Target *target, QString *problem);

/** The text that parse() reads back into the same host and port. */
QString text(const ServerTransfer::Target &target);

/** Whether `target` is the scheduler of this computer (a local socket or a loopback address). */
bool isThisComputer(const ServerTransfer::Target &target);

/** The largest recent-servers file read (64 KiB); ten servers take a few hundred bytes. */
constexpr qint64 s_recentFileLimit = 64 * 1024;

/**
 * The servers used before, newest first, at most s_recentLimit. A file larger than
 * s_recentFileLimit is not read: the list is empty and `problem` says why.
 */
QList<ServerTransfer::Target> recent(QString *problem = nullptr);
/**
 * Puts `target` first in the recent list (once). Returns false and says why in `problem`
 * when the list could not be written.
 */
bool remember(const ServerTransfer::Target &target, QString *problem = nullptr);
}
