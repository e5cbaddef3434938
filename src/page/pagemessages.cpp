// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/pagemessages.h"

#include <zarvokcmodule.h>

PageMessages::PageMessages(KCMZS::MessagesManager *area)
    : m_area(area)
{
}

void PageMessages::clear()
{
    m_area->clearMessages();
    // What to do about a server that did not come back stays until it answers again.
    if (!m_recovery.isEmpty()) {
        error(m_recovery);
    }
}

void PageMessages::loadStarts()
{
    clear();
    m_loadWarning.clear();
}

void PageMessages::serverAnswers()
{
    if (!m_recovery.isEmpty()) {
        m_recovery.clear();
        m_area->clearMessages();
    }
}

void PageMessages::fileRead(const QString &warning)
{
    m_loadWarning = warning;
    if (!warning.isEmpty()) {
        this->warning(warning);
    }
}

void PageMessages::storeStarts()
{
    clear();
    if (!m_loadWarning.isEmpty()) {
        warning(m_loadWarning);
    }
}

void PageMessages::storeEnded(const StoreSequence::Outcome &outcome)
{
    for (const StoreSequence::Message &message : outcome.messages) {
        // A server that did not come back keeps the way to recover in view until it answers again.
        if (outcome.stored && outcome.unreachable && message.severity == StoreSequence::Message::Error) {
            m_recovery = message.text;
        }
        if (message.severity == StoreSequence::Message::Error) {
            error(message.text);
        } else {
            warning(message.text);
        }
    }
}

void PageMessages::error(const QString &text)
{
    m_area->newMessage(text, KCMZS::Error, QString(), KCMZS::Normal);
}

void PageMessages::warning(const QString &text)
{
    m_area->newMessage(text, KCMZS::Warning, QString(), KCMZS::Normal);
}

void PageMessages::information(const QString &text)
{
    if (!text.isEmpty()) {
        m_area->newMessage(text, KCMZS::Information, QString(), KCMZS::Normal);
    }
}
