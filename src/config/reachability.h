// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QString>

/**
 * Whether a configuration still lets a client in where another one did: the address the
 * client uses (host and port, or the local socket), and the rules of the configuration
 * file's location, /admin/conf, for reading and for changing it.
 */
namespace Reachability
{
struct Loss {
    /** The file no longer listens where the client connects. */
    bool address = false;
    /** The rules of /admin/conf no longer let a client from another computer in. */
    bool configuration = false;

    bool any() const
    {
        return address || configuration;
    }
};

/**
 * What a client reaching the scheduler at `host` (a name, an address or a socket path) and
 * `port` loses when `loaded` is replaced by `next`. Only what the loaded file allowed can be
 * lost: a client whose address no Listen line of `loaded` names (a name the page cannot
 * resolve, say) loses nothing here.
 */
Loss lost(const ConfigNode &loaded, const ConfigNode &next, const QString &host, int port);
}
