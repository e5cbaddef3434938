// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/servertransfer.h"

#include <QObject>

#include <functional>
#include <memory>

/**
 * Work with a server transfer on a thread of its own, so that the window's thread keeps
 * answering however slowly the server (or the name lookup) answers. A transfer that asks for
 * a password asks on the window's thread. libcups keeps its settings per thread, so the
 * window's thread keeps its own user and password callback whatever the transfer does.
 *
 * No one ever waits for the thread: cancel() ends the transfer at once where libcups lets
 * it, and a thread still held up (a name lookup that never answers) is left to end on its
 * own. Whatever the work fills must therefore belong to the work: capture it by a shared
 * pointer, and read it once finished() came.
 */
class BackgroundTransfer : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(ServerTransfer &)>;

    BackgroundTransfer(const ServerTransfer::Target &target, ServerTransfer::Prompting prompting, QObject *parent = nullptr);
    /** Cancels work still running, without waiting for it. */
    ~BackgroundTransfer() override;

    /** Starts `work` with a new transfer to the target. Call once. */
    void start(Work work);
    /** Ends the work's transfer at once; finished() still comes once the thread lets go. */
    void cancel();
    /** Stops waiting for the work: finished() comes now, and the thread ends on its own. */
    void abandon();
    /** Started and not finished yet. */
    bool isRunning() const;
    /** cancel() or abandon() was called. */
    bool wasCancelled() const;

Q_SIGNALS:
    /** The work ended or was abandoned (on the thread that owns this object). */
    void finished();

private:
    void end();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    ServerTransfer::Target m_target;
    ServerTransfer::Prompting m_prompting;
    bool m_running = false;
    bool m_cancelled = false;
};
