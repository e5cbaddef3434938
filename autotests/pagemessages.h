// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <zarvokcmodule.h>

#include <KMessageWidget>

/** The texts of the messages of one type that a page shows, oldest first. */
inline QStringList messages(const KCMZS::ZarvoKCModule &page, KMessageWidget::MessageType type)
{
    QStringList texts;
    const auto shown = page.messagesManager()->messages();
    for (const KMessageWidget *message : shown) {
        if (message->messageType() == type) {
            texts << message->text();
        }
    }
    return texts;
}
