// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QStringList>

/**
 * Which directives and blocks of cupsd.conf differ between two texts, named as the file
 * names them ("MaxJobs", "Policy authenticated", "Location /admin"): what a store changed,
 * in a few words. Comments, blank lines and order do not count.
 */
namespace ChangedParts
{
QStringList between(const QByteArray &before, const QByteArray &after);
}
