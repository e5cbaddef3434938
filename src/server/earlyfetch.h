// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "servertransfer.h"

#include <memory>
#include <optional>
#include <thread>

/**
 * The page's first fetch, started on a thread of its own while the page builds its widgets,
 * so that the server's answer is on its way before the page is shown. It never asks for a
 * password: a server that wants one gets asked by the page's own fetch, with its prompt.
 */
class EarlyFetch
{
public:
    /** Starts fetching the configuration file of `target`. */
    explicit EarlyFetch(const ServerTransfer::Target &target);
    /** Ends a fetch still running at once and waits for its thread. */
    ~EarlyFetch();
    EarlyFetch(const EarlyFetch &) = delete;
    EarlyFetch &operator=(const EarlyFetch &) = delete;

    /**
     * The answer, once it has come, when the fetch was of `target` and the server did not
     * refuse it; nothing otherwise (the page then fetches the file itself). Gives its answer
     * once: a second call returns nothing.
     */
    std::optional<ServerTransfer::Result> take(const ServerTransfer::Target &target);

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    ServerTransfer::Target m_target;
    bool m_taken = false;
};
