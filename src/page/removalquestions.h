// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QStringList>

class QComboBox;
class QString;
class QStringList;
class QWidget;

/** What the server told of the queues that use a policy. */
struct PolicyUsers {
    /** Whether there was a server to ask (a file was loaded from one). */
    bool asked = false;
    /** Whether the server answered; otherwise the page does not know who uses the policy. */
    bool known = false;
    QStringList printers;
    QStringList classes;
};

/**
 * Asks before the policy `name` is removed when it is the default one (the current entry
 * of `defaultPolicy`) or queues of the server use it; true when it may go. `policies` are
 * the policy blocks the page holds now, `name`'s included: the question says which policy
 * the scheduler will apply instead (a queue whose policy is missing follows the default
 * policy), and whether that one asks for a password where the removed one did not.
 */
bool confirmPolicyRemoval(QWidget *parent, QComboBox *defaultPolicy, const QString &name, const PolicyUsers &users, const QList<ConfigNode> &policies);

/** Asks before the last of `count` listen addresses is removed; true when it may go. */
bool confirmListenRemoval(QWidget *parent, int count);
