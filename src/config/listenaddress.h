// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

/**
 * Splits a Listen value into address and port in every form the scheduler takes:
 * host:port, *:port, [v6]:port, [v6] alone, [fe80::1%eth0]:631, a bare port (empty
 * address, every interface), a socket path. Port 0 means the value names none.
 */
void splitListenEntry(const QString &entry, QString *address, int *port);
