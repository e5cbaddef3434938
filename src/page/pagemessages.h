// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/storesequence.h"

#include <QString>

namespace KCMZS
{
class MessagesManager;
}

/**
 * The page's message area as loads and stores use it. Two messages outlive a clear: the way
 * to recover a server that did not come back after a store (until it answers again), and the
 * reader's warning about the loaded file's unreadable lines (until the next load).
 */
class PageMessages
{
public:
    explicit PageMessages(KCMZS::MessagesManager *area);

    /** Empties the area but for the way to recover a server that did not come back. */
    void clear();
    /** A load starts: the loaded file's warning goes. */
    void loadStarts();
    /** The server answered a load: the way to recover it is no longer needed. */
    void serverAnswers();
    /** The reader's warning about the file just shown (empty: none); it stays until the next load. */
    void fileRead(const QString &warning);
    /** A store starts: what was said before goes, the loaded file's warning stays. */
    void storeStarts();
    /** What the store sequence had to say. */
    void storeEnded(const StoreSequence::Outcome &outcome);

    void error(const QString &text);
    void warning(const QString &text);
    /** Says `text` (if any) as information. */
    void information(const QString &text);

private:
    KCMZS::MessagesManager *m_area;
    QString m_loadWarning;
    QString m_recovery;
};
