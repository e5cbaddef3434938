// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "qzl.h"

#include <cstdlib>

int kestol_mac_enabled(void)
{
    const char *value = std::getenv("ZARVO_MAC_ENABLED");
    return value ? std::atoi(value) : 0;
}
