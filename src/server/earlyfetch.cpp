// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "earlyfetch.h"

#include "runningtransfer.h"

// What the worker and the object share: the transfer to cancel while it runs, and its answer,
// which the object reads only once the worker has ended.
struct EarlyFetch::Shared {
    RunningTransfer running;
    ServerTransfer::Result result;
};

EarlyFetch::EarlyFetch(const ServerTransfer::Target &target)
    : m_shared(std::make_shared<Shared>())
    , m_target(target)
{
    const std::shared_ptr<Shared> shared = m_shared;
    m_thread = std::thread([shared, target]() {
        // The same bounds as the page's own fetch: a transfer's defaults.
        ServerTransfer transfer(target);
        if (!shared->running.begin(&transfer)) {
            return;
        }
        shared->result = transfer.fetch();
        shared->running.end();
    });
}

EarlyFetch::~EarlyFetch()
{
    m_shared->running.cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::optional<ServerTransfer::Result> EarlyFetch::take(const ServerTransfer::Target &target)
{
    if (m_taken || !(target == m_target)) {
        return std::nullopt;
    }
    m_taken = true;
    // The page waits for the answer as it would for its own fetch, within the same bounds.
    m_thread.join();
    if (m_shared->result.refused) {
        return std::nullopt;
    }
    return std::move(m_shared->result);
}
