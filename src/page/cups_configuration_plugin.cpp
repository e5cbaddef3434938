// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/cups_configuration_module.h"

#include <KPluginFactory>

K_PLUGIN_FACTORY(CupsConfigurationFactory, registerPlugin<CupsConfigurationModule>();)

#include "cups_configuration_plugin.moc"
