// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/reachability.h"

#include "config/accessmodel.h"

namespace Reachability
{
namespace
{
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

// The clients the page may be, as the scheduler will see it.
QList<AccessModel::Client> clients(const Page &page)
{
    AccessModel::Client client;
    client.encryptsAlways = page.encryptsAlways;
    if (page.host.startsWith(QLatin1Char('/'))) {
        client.socket = true;
        client.via = page.host;
        return {client};
    }
    const QString host =
        page.host.contains(QLatin1Char(':')) && !page.host.startsWith(QLatin1Char('[')) ? QLatin1Char('[') + page.host + QLatin1Char(']') : page.host;
    client.via = host + QLatin1Char(':') + QString::number(page.port);
    if (isLoopback(page.host)) {
        client.address = bare(page.host) == QLatin1String("::1") ? QStringLiteral("::1") : QStringLiteral("127.0.0.1");
        return {client};
    }
    // Stand-ins for this computer seen from the server: documentation addresses that no
    // address rule of a real site names, one on the server's local network, one not.
    AccessModel::Client near = client;
    near.address = QStringLiteral("192.0.2.10");
    near.localNetworks << AccessModel::Network{QString(), QStringLiteral("192.0.2.0/24")};
    AccessModel::Client far = client;
    far.address = QStringLiteral("198.51.100.7");
    far.localNetworks = near.localNetworks;
    return {near, far};
}

// Whether someone could still get in from the page's place: without a sign-in, or by
// signing in with a password as someone who exists.
bool getsIn(const AccessModel::Answer &answer, const Page &page)
{
    if (answer.verdict == AccessModel::Verdict::Allowed) {
        return true;
    }
    if (answer.verdict != AccessModel::Verdict::SignIn || answer.kerberos) {
        return false;
    }
    if (answer.names.isEmpty() || !page.exists) {
        return true;
    }
    return std::any_of(answer.names.cbegin(), answer.names.cend(), [&page](const QString &name) {
        if (name.compare(QLatin1String("@SYSTEM"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("@OWNER"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        return name.startsWith(QLatin1Char('@')) ? page.exists(name.mid(1), true) : page.exists(name, false);
    });
}
}

Loss lost(const QByteArray &loaded, const QByteArray &next, const Page &page)
{
    const AccessModel before = AccessModel::fromData(loaded);
    const AccessModel after = AccessModel::fromData(next);
    Loss loss;
    const QList<AccessModel::Client> all = clients(page);
    for (const AccessModel::Client &client : all) {
        if (!before.reachable(client)) {
            continue;
        }
        if (!after.reachable(client)) {
            loss.address = true;
            continue;
        }
        for (const AccessModel::Question question : {AccessModel::Question::ConfRead, AccessModel::Question::ConfWrite}) {
            if (getsIn(before.ask(question, client), page) && !getsIn(after.ask(question, client), page)) {
                loss.configuration = true;
            }
        }
    }
    return loss;
}
}
