// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

/**
 * The run script starts a private demo scheduler when nothing answers at the default server,
 * and names it in ZARVO_CUPS_DEMO_SERVER (host:port) and ZARVO_CUPS_DEMO_DIR (its folder).
 */
namespace DemoNotice
{
/** Whether `server` (as the state line names it) is that demo scheduler. */
bool isDemo(const QString &server);
/** The state line's name of the server: "127.0.0.1:8631, a demo scheduler". */
QString serverName(const QString &server);
/** What the message area says once: why a demo, where its files are, how to edit the real server. */
QString explanation();
}
