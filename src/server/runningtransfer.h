// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mutex>

class ServerTransfer;

/**
 * The transfer a worker thread runs, as other threads see it: they can cancel it while it
 * runs, or before it has started, and the worker learns whether its answer is still wanted.
 */
class RunningTransfer
{
public:
    /** The worker starts `transfer`; false when the work was cancelled already. */
    bool begin(ServerTransfer *transfer);
    /** The worker's transfer has ended; false when the work was cancelled meanwhile. */
    bool end();
    /** Cancels the work: the running transfer ends at once, one not yet begun never runs. */
    void cancel();
    /** Ends the running transfer at once (its deadline passed), leaving the work wanted. */
    void interrupt();

private:
    std::mutex m_mutex;
    ServerTransfer *m_transfer = nullptr;
    bool m_cancelled = false;
};
