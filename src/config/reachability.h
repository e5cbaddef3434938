// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

/**
 * Whether a configuration still lets this page in where another one did: the address it
 * connects to (host and port, or the local socket), and reading and changing the
 * configuration from where it stands and as whom, as the scheduler decides it.
 */
namespace Reachability
{
struct Loss {
    /** The file no longer listens where the page connects. */
    bool address = false;
    /** The page could still connect, but no longer read or change the configuration. */
    bool configuration = false;

    bool any() const
    {
        return address || configuration;
    }
};

/** Where the page stands. */
struct Page {
    /** The host it connects to: a name, an address or a socket path. */
    QString host;
    int port = 631;
    /** It starts every connection with TLS (Encryption Always). */
    bool encryptsAlways = false;
    /**
     * Whether a user (or, with `group`, a group) of that name exists where the server checks
     * passwords. The page may sign in as anyone the password prompt is given, so a rule is a
     * way in while it names someone who exists; without this, every name counts.
     */
    std::function<bool(const QString &name, bool group)> exists;
};

/**
 * What the page loses when the server's `loaded` file is replaced by `next`. Only what the
 * loaded file allowed can be lost: a page whose address no Listen line of `loaded` takes (a
 * name the page cannot resolve, say) loses nothing here. From another computer the page's
 * own address is not known: a loss for a computer of the server's local network or for one
 * elsewhere counts.
 */
Loss lost(const QByteArray &loaded, const QByteArray &next, const Page &page);
}
