// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QComboBox;
class QString;
class QStringList;
class QWidget;

/**
 * Asks before the policy `name` is removed when it is the default one (the current entry
 * of `defaultPolicy`) or `queues` of the server use it; true when it may go. `queuesKnown`
 * says whether the server told its queues, so that "no queue uses it" is true.
 */
bool confirmPolicyRemoval(QWidget *parent, QComboBox *defaultPolicy, const QString &name, const QStringList &queues, bool queuesKnown);

/** Asks before the last of `count` listen addresses is removed; true when it may go. */
bool confirmListenRemoval(QWidget *parent, int count);
