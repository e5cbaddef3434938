// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

typedef struct _http_s http_t;

/**
 * libcups' password callback (cupsSetPasswordCB2): asks for a user name and password in a
 * modal dialog. Returns the password, or null when the user cancels. The returned bytes
 * stay valid until the next prompt.
 */
const char *cupsPasswordCallback(const char *prompt, http_t *http, const char *method, const char *resource, void *userData);
