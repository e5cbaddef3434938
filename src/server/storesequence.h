// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/queues.h"
#include "server/servertransfer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class ConfigNode;
namespace Backups
{
struct Note;
}

/**
 * Everything between "these bytes should go to the server" and "the server runs them":
 * the address check, this machine's scheduler check, the refusal of someone else's change,
 * the backup, the upload, waiting for the restarted server and comparing what it serves.
 * It shows nothing; the outcome says what the page should report.
 */
class StoreSequence
{
public:
    struct Message {
        enum Severity {
            Warning,
            Error,
        };
        Severity severity;
        QString text;
    };

    struct Outcome {
        /** The bytes reached the server. When false, nothing on the server changed. */
        bool stored = false;
        /** What the page should show, in order. */
        QList<Message> messages;
        /** The state line's text after the store; empty when the store was refused. */
        QString state;
        /** The server's file as the page knows it now: the base of the next store. */
        QByteArray serverBytes;
        /** Where the file that was replaced is kept. */
        QString backup;
        /** Stored, but the server did not answer afterwards. */
        bool unreachable = false;
        /** The scheduler's log said that it reloaded the new file. */
        bool reloadLogged = false;
        /** What became of each queue change, in order; empty when none was tried. */
        QList<QueueChangeResult> queues;
        /** How long each step took (checks, fetch, backup, upload, reload, read-back and log), in milliseconds. */
        QList<QPair<QString, qint64>> timings;
    };

    /**
     * The part of a fetched log written after the first `before` bytes of the whole log (the
     * fetch may have left out `log.skipped` older bytes to keep within its size). A log
     * shorter than `before` was rotated meanwhile and counts whole.
     */
    static QByteArray logSince(const ServerTransfer::Result &log, qint64 before);
    /**
     * How long a store waits for the restarted server to answer: the ReloadTimeout of the
     * configuration it runs (`running`, 30 s when it names none, at most s_longestReloadTimeout),
     * which the scheduler may wait for its jobs and clients before it reloads, but no less
     * than the pause of its listeners (30 s), and a margin.
     */
    static int comebackLimit(const QByteArray &running);
    static constexpr qint64 s_listeningPause = 30;
    static constexpr int s_comebackMargin = 15000;
    static constexpr qint64 s_longestReloadTimeout = 600;
    /** Each request after a store has the bounds of a load: 30 s in all, 10 s of silence. */
    static constexpr int s_requestLimit = 30000;
    static constexpr int s_silenceLimit = 10000;
    /** A server that refuses every connection this long after a store has stopped (5 s). */
    static constexpr int s_stoppedAfter = 5000;

    /** The server to store on; libcups' client settings when none is set. */
    void setTarget(const ServerTransfer::Target &target);

    /** The server's version, to judge the new file by what it knows; unknown when null. */
    void setServerVersion(const CupsVersions::Version &version);
    /**
     * Asked, on the sequence's thread, whether to store although this computer's scheduler
     * refuses the new file, when it refuses only directives it does not know and the server's
     * version is known to ignore such lines; `text` says so. Without it, such a file is refused.
     */
    void setAskToStoreAnyway(const std::function<bool(const QString &text)> &ask);
    /**
     * Queue policies to set once the file is stored and the server runs it (or at once when
     * the file does not change). The backup keeps what they changed.
     */
    void setQueueChanges(const QList<QueueChange> &changes);
    /** Told what the sequence is doing while it runs (for the state line), on its thread. */
    void setProgress(const std::function<void(const QString &)> &progress);

    /**
     * Stores `bytes` (the text of `root`) in place of `serverBytes`, the server's file as
     * it was last fetched or stored.
     */
    Outcome run(const QByteArray &serverBytes, const ConfigNode &root, const QByteArray &bytes);
    /** The same through `transfer` (one that asks for a password), on any thread. */
    Outcome run(ServerTransfer &transfer, const QByteArray &serverBytes, const ConfigNode &root, const QByteArray &bytes);

    /**
     * The question to ask when this computer's scheduler refuses only directives it does not
     * know and the server's version ignores such lines; empty when it refuses more, or when
     * the server may stop on them as well.
     */
    static QString strictnessOnly(const QStringList &lines, const CupsVersions::Version &server);

private:
    Outcome store(ServerTransfer &transfer,
                  const QByteArray &serverBytes,
                  const ConfigNode &root,
                  const QByteArray &bytes,
                  const std::function<void(const char *)> &lap);
    static Outcome refused(const QByteArray &serverBytes, const QString &text);
    Outcome changeQueuesOnly(ServerTransfer &transfer, const QByteArray &serverBytes);
    /**
     * Saves the server's file with `note` once it is seen to be `serverBytes` still, adding to
     * the note what `bytes` change (none when null) and the queue changes that can go ahead
     * (those made against queues that changed since are set aside). Returns the backup's
     * path, or an empty string with `refusal` set.
     */
    QString backUp(ServerTransfer &transfer,
                   const QByteArray &serverBytes,
                   const QByteArray &bytes,
                   Backups::Note &note,
                   const std::function<void(const char *)> &lap,
                   Outcome *refusal);
    /** Sets the queue changes after a store whose backup is `backup`, and says how it went. */
    void changeQueues(ServerTransfer &transfer, Outcome &outcome, const QString &backup, const Backups::Note &note);
    void report(const QString &text);

    std::function<void(const QString &)> m_progress;
    CupsVersions::Version m_serverVersion;
    std::function<bool(const QString &)> m_askToStoreAnyway;
    QList<QueueChange> m_requested;
    // Those still to be made.
    QList<QueueChange> m_queueChanges;
    // Queue changes not made: their queues changed on the server since the page showed them.
    QList<QueueChangeResult> m_setAside;
    // Empty: libcups' client settings, taken when run() makes its own transfer (on the
    // caller's thread; a sequence on a worker gets its transfer made for it).
    ServerTransfer::Target m_target;
};
