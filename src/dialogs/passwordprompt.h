// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QString;

/**
 * Asks for a user name and password in a modal dialog over the active window. `user` comes
 * in as the name to offer and goes out as the name given; `refused` adds a note that the
 * server did not accept the last answer. Returns false when the administrator cancels.
 */
bool askPassword(const QString &prompt, bool refused, QString &user, QString &password);
