// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/demonotice.h"

#include <KLocalizedString>

namespace DemoNotice
{
bool isDemo(const QString &server)
{
    // An unset or empty variable never marks a demo; otherwise only the exact text of the variable
    // matches, so the same scheduler written another way (another host spelling) is not taken for
    // the demo.
    const QString demo = qEnvironmentVariable("ZARVO_CUPS_DEMO_SERVER");
    return !demo.isEmpty() && demo == server;
}

QString serverName(const QString &server)
{
    // Every other server name comes back unchanged, so callers can use the result for any server.
    return isDemo(server) ? i18n("%1, a demo scheduler", server) : server;
}

QString explanation()
{
    // The folder comes from the run script's variable; if it is unset, the sentence shows an empty
    // place.
    return i18n(
        "Nothing answered at the default CUPS server, so this page edits a demo scheduler started for it, with its files in %1. Stores, backups and "
        "restores work on it as on a real server. To edit the real server, start the CUPS service (for example \"systemctl start cups\") or name it with "
        "--server HOST:PORT.",
        qEnvironmentVariable("ZARVO_CUPS_DEMO_DIR"));
}
}
