// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/reachability.h"

#include "config/accessrules.h"
#include "config/listenaddress.h"

namespace Reachability
{
namespace
{
bool is(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString bare(QString host)
{
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    return host.toLower();
}

bool isLoopback(const QString &host)
{
    const QString name = bare(host);
    return name == QLatin1String("localhost") || name.startsWith(QLatin1String("127.")) || name == QLatin1String("::1");
}

// Whether one Listen, Port, SSLListen or SSLPort line takes connections to host:port.
bool takes(const ConfigNode &line, const QString &host, int port)
{
    if (is(line.name(), "Port") || is(line.name(), "SSLPort")) {
        return !host.startsWith(QLatin1Char('/')) && line.value().trimmed().toInt() == port;
    }
    if (!is(line.name(), "Listen") && !is(line.name(), "SSLListen")) {
        return false;
    }
    QString address;
    int listenPort = 0;
    splitListenEntry(line.value().trimmed(), &address, &listenPort);
    if (host.startsWith(QLatin1Char('/'))) {
        return address == host;
    }
    if (listenPort != port) {
        return false;
    }
    const QString listen = bare(address);
    if (listen.isEmpty() || listen == QLatin1String("*") || listen == QLatin1String("0.0.0.0") || listen == QLatin1String("::")) {
        return true;
    }
    // "localhost" is every loopback address the scheduler binds for that name.
    return listen == bare(host) || (isLoopback(host) && isLoopback(listen) && (listen == QLatin1String("localhost") || is(host, "localhost")));
}

bool listensFor(const ConfigNode &root, const QString &host, int port)
{
    const QList<ConfigNode> &lines = root.childNodes();
    return std::any_of(lines.cbegin(), lines.cend(), [&](const ConfigNode &line) {
        return !line.isBlock() && takes(line, host, port);
    });
}

QList<ConfigNode> locations(const ConfigNode &root)
{
    QList<ConfigNode> blocks;
    for (const ConfigNode &line : root.childNodes()) {
        if (line.isBlock() && is(line.name(), "Location")) {
            blocks << line;
        }
    }
    return blocks;
}

// Whether a client from another computer may read and change the configuration.
bool othersMayConfigure(const ConfigNode &root)
{
    const QList<ConfigNode> blocks = locations(root);
    return !AccessRules::reach(blocks, QStringLiteral("/admin/conf"), QStringLiteral("GET")).isLocalOnly()
        && !AccessRules::reach(blocks, QStringLiteral("/admin/conf"), QStringLiteral("PUT")).isLocalOnly();
}
}

Loss lost(const ConfigNode &loaded, const ConfigNode &next, const QString &host, int port)
{
    Loss loss;
    loss.address = listensFor(loaded, host, port) && !listensFor(next, host, port);
    // The scheduler lets in every client it sees as "localhost" whatever the rules say.
    const bool local = host.startsWith(QLatin1Char('/')) || isLoopback(host);
    loss.configuration = !local && othersMayConfigure(loaded) && !othersMayConfigure(next);
    return loss;
}
}
