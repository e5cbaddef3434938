// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/passwordcallback.h"

/**
 * Asks for a user name and password in a modal dialog over the active window, with an arrow
 * cursor while it is open. A refused answer is asked again with a note that the server did
 * not accept it and what kind of user it wants.
 */
class PasswordPrompt : public PasswordAsker
{
public:
    bool ask(const QString &prompt, bool refused, QString &user, QString &password) override;
};
