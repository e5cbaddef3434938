// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QtGlobal>

class QString;

/**
 * A time as cupsd reads it: digits, optionally followed by w, d, h, m or s (the scheduler
 * takes these units since CUPS 1.6), in seconds. False when `text` is no such time. A time
 * beyond 64 bits of seconds is taken as the largest there is.
 */
bool readSeconds(const QString &text, qint64 &seconds);
