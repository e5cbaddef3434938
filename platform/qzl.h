// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "qzl_export.h"

extern "C" {
/**
 * Greater than 0 when mandatory access control is enabled on this system.
 * This stand-in reads the environment variable ZARVO_MAC_ENABLED: a number greater than
 * 0 (for example 1) means enabled; anything else, or no variable, means disabled.
 */
QZL_EXPORT int kestol_mac_enabled(void);
}
