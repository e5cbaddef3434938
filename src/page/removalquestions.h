// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QComboBox;
class QString;
class QWidget;

/**
 * Asks before the policy `name` is removed when it is the default one (the current entry
 * of `defaultPolicy`); true when it may go.
 */
bool confirmPolicyRemoval(QWidget *parent, QComboBox *defaultPolicy, const QString &name);

/** Asks before the last of `count` listen addresses is removed; true when it may go. */
bool confirmListenRemoval(QWidget *parent, int count);
