// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/runningtransfer.h"

#include "server/servertransfer.h"

// Sets m_transfer only when nothing is cancelled yet, under the same lock as cancel(), so the
// worker never runs a transfer that a cancel came before.
bool RunningTransfer::begin(ServerTransfer *transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled) {
        return false;
    }
    m_transfer = transfer;
    return true;
}

// Clearing m_transfer under the lock keeps a later cancel() or interrupt() off a transfer that has
// ended; interrupt() leaves m_cancelled alone, so it still gets true here.
bool RunningTransfer::end()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transfer = nullptr;
    return !m_cancelled;
}

void RunningTransfer::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_transfer) {
        m_transfer->cancel();
    }
}

void RunningTransfer::interrupt()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_transfer) {
        m_transfer->cancel();
    }
}
