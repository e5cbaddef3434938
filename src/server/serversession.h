// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/reachability.h"
#include "server/servertransfer.h"
#include "server/storesequence.h"

#include <QByteArray>
#include <QObject>

#include <optional>

class BackgroundTransfer;
class QueueQuery;
class ConfigNode;

/**
 * The page's conversation with one server: which server it edits, the server's file as last
 * fetched or stored, and the fetch and the store. Every load and every store (Apply, the
 * file editor, a restored backup) goes through here, and every store ends with one
 * storeFinished(), so whoever asked learns what became of it the same way.
 *
 * Fetch and store run their transfer on a thread of their own; the session waits for it
 * through its Waiter, which keeps the window answering.
 */
class ServerSession : public QObject
{
    Q_OBJECT

public:
    /** Waits for a transfer of the session while the window keeps answering. */
    class Waiter
    {
    public:
        virtual ~Waiter() = default;
        /** Returns once `job` finished, true unless it was cancelled (only a cancellable one is). */
        virtual bool wait(BackgroundTransfer &job, bool cancellable) = 0;
    };

    explicit ServerSession(QObject *parent = nullptr);
    ~ServerSession() override;

    /** Without a waiter, the session waits in an event loop of its own. */
    void setWaiter(Waiter *waiter);

    /** The chosen server, or the one libcups' client settings name while none was chosen. */
    ServerTransfer::Target target() const;
    /** The server as messages name it: host and port, or the local socket's path. */
    QString serverName() const;
    /** Edits `target` from now on; nothing of the last server's file stays. */
    void choose(const ServerTransfer::Target &target);

    /** Whether the server's file was fetched (and since then stored or kept). */
    bool isLoaded() const;
    /** The server's file as last fetched or stored. A store is refused when the server no longer has it. */
    QByteArray serverBytes() const;
    /** A fetch or store is waiting for the server. */
    bool isBusy() const;
    /** The scheduler's version as the last fetch's answers told it. */
    CupsVersions::Told serverVersion() const;
    /**
     * What a load or store tells of `bytes` beside its outcome: the lines the server's version
     * does not apply (kept as they are, they may be meant for another version), in a sentence
     * naming the server; empty when there are none.
     */
    QString linesWithoutEffect(const QByteArray &bytes) const;
    /**
     * The server's version as something else told it (its queues' cups-version), taken where
     * it says more than the answers did; true when it did.
     */
    bool learnVersion(const CupsVersions::Version &version);
    /** Learns the scheduler's exact version from each answer of `query`, where its answers told only the series. */
    void learnVersionFrom(const QueueQuery *query);

    /**
     * GET the server's file. When it came whole, it is the server's file from now on and the
     * session is loaded; otherwise the session forgets the file it had. A cancelled fetch
     * fails with a message that says so.
     */
    ServerTransfer::Result fetch();
    /** The fetched file turned out to hold nothing to show: nothing is loaded. */
    void forget();

    /**
     * Stores `bytes`, the text of `file`, through the store sequence, and tells the outcome
     * (also by storeFinished()). Refused without a word to the server when nothing is loaded,
     * and when the file would cut this page off from the server unless cutOffAhead() says to
     * go on. A store is never cancelled. `queues` are set once the server runs the file (at
     * once when `bytes` are the server's file already).
     */
    StoreSequence::Outcome store(const ConfigNode &file, const QByteArray &bytes, const QList<QueueChange> &queues = {});

Q_SIGNALS:
    void loadedChanged(bool loaded);
    /** What a running store is doing, for the state line. */
    void progress(const QString &text);
    /**
     * The file about to be stored would leave this page unable to reach the server (`loss`
     * says how); set `*storeAnyway` to go on. Unanswered, nothing is stored.
     */
    void cutOffAhead(const Reachability::Loss &loss, bool *storeAnyway);
    /**
     * This computer's scheduler refuses the file only for directives it does not know, which
     * the server's version ignores (`text` says so); set `*storeAnyway` to go on. Unanswered,
     * nothing is stored.
     */
    void localCheckDisagrees(const QString &text, bool *storeAnyway);
    /** Every store ends here, refused ones included. */
    void storeFinished(const StoreSequence::Outcome &outcome);
    /** The server's version is known more exactly than before (its queues told it). */
    void versionLearned();

private:
    bool wait(BackgroundTransfer &job, bool cancellable);
    void setLoaded(bool loaded);
    StoreSequence::Outcome finish(const StoreSequence::Outcome &outcome);

    Waiter *m_waiter = nullptr;
    std::optional<ServerTransfer::Target> m_chosen;
    QByteArray m_serverBytes;
    CupsVersions::Told m_version;
    bool m_loaded = false;
    bool m_busy = false;
};
