// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QString;

typedef struct _http_s http_t;

/**
 * Asks the administrator for a user name and password. The server layer knows no windows:
 * the page gives it an asker (the password dialog), called on the application's thread.
 */
class PasswordAsker
{
public:
    virtual ~PasswordAsker() = default;
    /**
     * `user` comes in as the name to offer and goes out as the name given; `refused` says
     * that the server did not accept the last answer of this request. Returns false when
     * the administrator cancels.
     */
    virtual bool ask(const QString &prompt, bool refused, QString &user, QString &password) = 0;
};

/**
 * The asker every later password request uses, asked on the thread that sets it (the
 * window's). Until one is set, no password is ever given.
 */
void setPasswordAsker(PasswordAsker *asker);

/** The user name the next password prompt offers, as if it had been given there. */
void rememberPasswordUser(const QString &user);

/** A new transfer starts on this thread: no password has been given for it yet. */
void beginPasswordRequests();

/**
 * libcups' password callback (cupsSetPasswordCB2). It offers the user name given last (at
 * first libcups' current user), asks the asker on the window's thread whatever thread
 * the transfer runs on, sets libcups' user of the transfer's thread when another name was
 * given, and returns the password, which stays valid until the next prompt, or null when
 * the administrator cancels. `transfer` is the ServerTransfer asking, or null; one that was
 * cancelled asks no one, and its server is named in the prompt.
 */
const char *cupsPasswordCallback(const char *prompt, http_t *http, const char *method, const char *resource, void *transfer);
