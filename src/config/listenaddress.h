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

/** Where an address is typed: a Listen line, or an Allow or Deny rule of a location. */
enum class AddressUse {
    Listen,
    AccessRule,
};

/**
 * Why the scheduler could not read `text` as an IP address or network: an IPv4 part above
 * 255, a prefix above 32 or 128, a bad netmask, an IPv6 address it cannot parse. Empty when
 * the text is fine, and for everything that is not an address: host names, "*.domain",
 * "@LOCAL", "@IF(name)", "*", a socket path, which the server may well resolve.
 */
QString addressProblem(const QString &text, AddressUse use);

/**
 * Why the scheduler would not listen where a Listen, SSLListen, Port or SSLPort line says:
 * a port outside 1 to 65535 (the scheduler takes it modulo 65536 and listens elsewhere).
 * `name` is the directive, `value` its value; empty when the port is fine or there is none.
 */
QString listenPortProblem(const QString &name, const QString &value);

/**
 * Why `text` cannot name a server (ServerName): it is neither a host name (letters, digits
 * and "-" in parts separated by ".") nor an IPv4 or IPv6 address. Empty when it can, and for
 * an empty text, which names none.
 */
QString serverNameProblem(const QString &text);
