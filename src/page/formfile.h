// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

/** What the page's form would store, as the units beside the form see it. */
class FormFile
{
public:
    virtual ~FormFile() = default;
    /** The bytes Apply would upload now. */
    virtual QByteArray uploadBytes() = 0;
    /**
     * The value a directive bound to the form has by default (its name in lower case); a
     * null string for a directive the form does not bind.
     */
    virtual QString defaultValue(const QString &key) const = 0;
};
