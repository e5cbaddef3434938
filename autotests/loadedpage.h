// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "page/cups_configuration_module.h"
#include "server/serversession.h"
#include "testscheduler.h"

/**
 * The page as a test starts from it most often: the private scheduler "open" was given
 * `file` and the page loaded it, as the settings center's first load does.
 */
class LoadedPage : public CupsConfigurationModule
{
public:
    explicit LoadedPage(const QByteArray &file)
        : m_fileSet(TestScheduler::setServerFile(QStringLiteral("open"), file))
    {
        access();
    }

    /** The scheduler took the file and the page loaded it. */
    bool isLoaded() const
    {
        return m_fileSet && session()->isLoaded();
    }

    /** A widget of the page by its object name; null when there is none of that type. */
    template<typename T>
    T *widget(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }

private:
    bool m_fileSet;
};
