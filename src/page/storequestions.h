// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/reachability.h"

class QString;
class QWidget;

/**
 * Asks whether to store a file that would leave this page unable to reach `server` (`loss`
 * says how), over `parent`; Cancel is the default. True to store anyway.
 */
bool askStoreAnyway(QWidget *parent, const QString &server, const Reachability::Loss &loss);

/**
 * Asks whether to store a file that this computer's scheduler refuses where the server's
 * version would only ignore what it refuses (`text` says so), over `parent`; Cancel is the
 * default. True to store anyway.
 */
bool askStoreDespiteCheck(QWidget *parent, const QString &text);
