// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "earlyfetch.h"

#include <mutex>

// What the worker and the object share: the transfer to cancel while it runs, and its answer.
struct EarlyFetch::Shared {
    std::mutex mutex;
    ServerTransfer *transfer = nullptr;
    bool cancelled = false;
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
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->cancelled) {
                return;
            }
            shared->transfer = &transfer;
        }
        ServerTransfer::Result result = transfer.fetch();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->transfer = nullptr;
        shared->result = std::move(result);
    });
}

EarlyFetch::~EarlyFetch()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->cancelled = true;
        if (m_shared->transfer) {
            m_shared->transfer->cancel();
        }
    }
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
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->result.refused) {
        return std::nullopt;
    }
    return std::move(m_shared->result);
}
