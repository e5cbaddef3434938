// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/** What the page's form would store, as the units beside the form see it. */
class FormUpload
{
public:
    virtual ~FormUpload() = default;
    /** The bytes Apply would upload now. */
    virtual QByteArray uploadBytes() = 0;
    /**
     * The value a directive bound to the form has by default (its name in lower case); a
     * null string for a directive the form does not bind.
     */
    virtual QString defaultValue(const QString &key) const = 0;
    /** The changes to the server's queues that Apply would make after the file, one line each. */
    virtual QStringList queueChanges() const = 0;
};
