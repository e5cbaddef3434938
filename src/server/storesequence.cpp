// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/storesequence.h"

#include "server/storechecks.h"

#include "config/changedparts.h"
#include "config/confignode.h"
#include "config/duration.h"
#include "config/filetext.h"
#include "server/backups.h"
#include "server/servertransfer.h"
#include "server/uploadcheck.h"

#include <KLocalizedString>

#include <QRegularExpression>

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>

namespace
{
QString describeAll(const QList<UploadCheck::Complaint> &complaints)
{
    QStringList lines;
    for (const UploadCheck::Complaint &complaint : complaints) {
        lines << UploadCheck::describe(complaint);
    }
    return lines.join(QLatin1Char('\n'));
}

// The scheduler of CUPS 2.4 sets its reload going before it answers the upload, pauses
// listening once its clients are gone or idle (or its ReloadTimeout has passed) and reloads
// before it accepts another connection: a connection opened after the upload's answer is
// served by the reloaded scheduler (a full reload refuses it while its listeners restart).
// So the page asks at once, on a new connection, and again at short, growing intervals
// while nothing answers, each time with the bounds of a load, until `limit`. A server that
// refuses every connection for a while has stopped (or listens elsewhere): a restart closes
// its listeners only for a moment.
ServerTransfer::Result askAfterReload(ServerTransfer &transfer,
                                      int limit,
                                      const std::function<ServerTransfer::Result()> &ask,
                                      const std::function<bool(const ServerTransfer::Result &)> &answered)
{
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer refusing;
    transfer.setDeadline(StoreSequence::s_requestLimit);
    transfer.setSilenceLimit(StoreSequence::s_silenceLimit);
    transfer.closeConnection();
    int pause = 10;
    while (true) {
        const ServerTransfer::Result result = ask();
        if (answered(result) || timer.elapsed() >= limit) {
            return result;
        }
        if (!result.nobodyListens) {
            refusing.invalidate();
        } else if (!refusing.isValid()) {
            refusing.start();
        } else if (refusing.elapsed() >= StoreSequence::s_stoppedAfter) {
            return result;
        }
        QThread::msleep(ulong(pause));
        pause = std::min(pause * 2, 250);
    }
}

// The server's file once the server answers again. A server that refuses access is running:
// asking again would only repeat the prompt.
ServerTransfer::Result waitForServer(ServerTransfer &transfer, int limit)
{
    return askAfterReload(
        transfer,
        limit,
        [&transfer]() {
            return transfer.fetch();
        },
        [](const ServerTransfer::Result &result) {
            return result.ok || result.refused;
        });
}

// Where the new file keeps the scheduler's log at a level that records the end of a reload
// ("Partial reload complete.", "Full reload complete.", both informational).
bool logsReloads(const QByteArray &bytes)
{
    const QString level = ConfigNode::fromFileData(bytes).childValue(QStringLiteral("LogLevel")).trimmed().toLower();
    return level == QLatin1String("info") || level == QLatin1String("debug") || level == QLatin1String("debug2");
}

// Whether the log, written after `before` bytes of it, records the end of a reload.
bool reloadLogged(const ServerTransfer::Result &log, qint64 before)
{
    const QByteArray part = StoreSequence::logSince(log, before);
    return part.contains("] Partial reload complete.") || part.contains("] Full reload complete.");
}
}

void StoreSequence::setAskToStoreAnyway(const std::function<bool(const QString &)> &ask)
{
    m_askToStoreAnyway = ask;
}

QString StoreSequence::strictnessOnly(const QStringList &lines, const CupsVersions::Version &server)
{
    if (server.isNull() || CupsVersions::stopsOnUnknownDirective(server)) {
        return QString();
    }
    static const QRegularExpression unknown(QStringLiteral("Unknown directive (\\S+) on line (\\d+)"));
    QStringList directives;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("contains errors"))) {
            continue;
        }
        const QRegularExpressionMatch match = unknown.match(line);
        if (!match.hasMatch()) {
            return QString();
        }
        directives << i18nc("@info a directive and its line", "%1 (line %2)", match.captured(1), match.captured(2));
    }
    if (directives.isEmpty()) {
        return QString();
    }
    return i18n(
        "The CUPS scheduler on this computer stops on directives it does not know: %1. The server runs CUPS %2, which ignores such "
        "lines (and logs them). Store the configuration anyway?",
        directives.join(QStringLiteral(", ")),
        server.text());
}

void StoreSequence::setServerVersion(const CupsVersions::Version &version)
{
    m_serverVersion = version;
}

void StoreSequence::setProgress(const std::function<void(const QString &)> &progress)
{
    m_progress = progress;
}

void StoreSequence::report(const QString &text)
{
    if (m_progress) {
        m_progress(text);
    }
}

void StoreSequence::setTarget(const ServerTransfer::Target &target)
{
    m_target = target;
}

QByteArray StoreSequence::logSince(const ServerTransfer::Result &log, qint64 before)
{
    const qint64 from = before - log.skipped;
    return from >= 0 && log.data.size() >= from ? log.data.mid(int(from)) : log.data;
}

int StoreSequence::comebackLimit(const QByteArray &running)
{
    // The scheduler's default (DEFAULT_KEEPALIVE).
    qint64 reloadTimeout = 30;
    // The last line counts, as the scheduler reads them in order.
    const QList<ConfigNode> lines = ConfigNode::fromFileData(running).childNodes();
    for (const ConfigNode &line : lines) {
        qint64 seconds = 0;
        if (!line.isBlock() && line.name().compare(QLatin1String("ReloadTimeout"), Qt::CaseInsensitive) == 0 && readSeconds(line.value().trimmed(), seconds)) {
            reloadTimeout = seconds;
        }
    }
    // While it waits, the scheduler stops accepting connections and may sleep until it
    // listens again, 30 s later (cupsdPauseListening), before it looks at the time again.
    reloadTimeout = std::max<qint64>(reloadTimeout, s_listeningPause);
    return int(std::min<qint64>(reloadTimeout, s_longestReloadTimeout) * 1000 + s_comebackMargin);
}

StoreSequence::Outcome StoreSequence::refused(const QByteArray &serverBytes, const QString &text)
{
    Outcome outcome;
    outcome.serverBytes = serverBytes;
    outcome.messages << Message{Message::Error, text};
    return outcome;
}

StoreSequence::Outcome StoreSequence::run(const QByteArray &serverBytes, const ConfigNode &root, const QByteArray &bytes)
{
    ServerTransfer transfer(m_target.host.isEmpty() ? ServerTransfer::currentTarget() : m_target, ServerTransfer::Prompting::Ask);
    return run(transfer, serverBytes, root, bytes);
}

StoreSequence::Outcome StoreSequence::run(ServerTransfer &transfer, const QByteArray &serverBytes, const ConfigNode &root, const QByteArray &bytes)
{
    QElapsedTimer clock;
    clock.start();
    QList<QPair<QString, qint64>> timings;
    const auto lap = [&clock, &timings](const char *phase) {
        timings.append({QString::fromLatin1(phase), clock.restart()});
    };
    Outcome outcome = store(transfer, serverBytes, root, bytes, lap);
    lap("read-back and log");
    outcome.timings = timings;
    return outcome;
}

void StoreSequence::setQueueChanges(const QList<QueueChange> &changes)
{
    m_requested = changes;
    m_queueChanges = changes;
}

void StoreSequence::changeQueues(ServerTransfer &transfer, Outcome &outcome, const QString &backup, const Backups::Note &note)
{
    if (m_queueChanges.isEmpty() && m_setAside.isEmpty()) {
        return;
    }
    report(i18n("Changing the queues' policies..."));
    // Told in the order they were asked for.
    const QList<QueueChangeResult> done = m_setAside + QueueChanges::apply(transfer, m_queueChanges);
    for (const QueueChange &change : qAsConst(m_requested)) {
        for (const QueueChangeResult &result : done) {
            if (result.change == change) {
                outcome.queues << result;
            }
        }
    }
    Backups::Note kept = note;
    kept.queues.clear();
    int took = 0;
    for (const QueueChangeResult &result : qAsConst(outcome.queues)) {
        if (result.took) {
            kept.queues << result.change;
            ++took;
        } else {
            outcome.messages << Message{
                Message::Error,
                i18n("The queue %1 of %2 was not changed: %3", visibleText(result.change.queue), transfer.serverName(), visibleText(result.error))};
        }
    }
    // The backup tells only what was done, so that a restore offers back only that.
    QString noteError;
    if (kept.queues != note.queues && !Backups::setNote(backup, kept, &noteError)) {
        outcome.messages << Message{Message::Warning, i18n("The note beside the backup could not be updated: %1", noteError)};
    }
    const int refusedCount = outcome.queues.size() - took;
    QStringList parts;
    if (took > 0) {
        parts << i18np("%1 queue changed", "%1 queues changed", took);
    }
    if (refusedCount > 0) {
        parts << i18np("%1 queue change refused", "%1 queue changes refused", refusedCount);
    }
    const QString queues = parts.join(QStringLiteral(", "));
    outcome.state = outcome.state.isEmpty() ? queues : i18nc("@info the store's state; what became of the queue changes", "%1; %2", outcome.state, queues);
}

QString StoreSequence::backUp(ServerTransfer &transfer,
                              const QByteArray &serverBytes,
                              const QByteArray &bytes,
                              Backups::Note &note,
                              const std::function<void(const char *)> &lap,
                              Outcome *refusal)
{
    // The whole file is replaced, so a change someone else made since it was loaded
    // would be lost without a word.
    const ServerTransfer::Result current = transfer.fetch();
    if (!current.ok) {
        *refusal = refused(serverBytes, current.error);
        return QString();
    }
    if (current.data != serverBytes) {
        *refusal = refused(serverBytes,
                           i18n("Nothing was stored: the configuration on the server %1 has changed since it was loaded. Load it again to see the new one.",
                                transfer.serverName()));
        return QString();
    }
    // The queues are seen as the page showed them at the same moment as the file.
    m_setAside = QueueChanges::setAsideOutdated(transfer, &m_queueChanges);
    note.queues = m_queueChanges;
    lap("fetch");
    // The file being replaced is kept, so that a store can be undone; its note says what the
    // store changes.
    if (!bytes.isNull()) {
        note.changedParts = ChangedParts::between(current.data, bytes);
    }
    // Found again from any address of the same scheduler, the one it moves to included.
    note.server = transfer.serverName();
    note.addresses = Backups::identities(current.data, note.server);
    if (!bytes.isNull()) {
        for (const QString &address : Backups::identities(bytes, note.server)) {
            if (!note.addresses.contains(address)) {
                note.addresses << address;
            }
        }
    }
    QString backupError;
    const QString backup = Backups::save(transfer.serverName(), current.data, &backupError, note);
    lap("backup");
    if (backup.isEmpty()) {
        *refusal =
            refused(serverBytes,
                    i18n("Nothing was stored: the current configuration of %1 could not be backed up first. %2 Apply again once the backup can be written.",
                         transfer.serverName(),
                         backupError));
    }
    return backup;
}

StoreSequence::Outcome StoreSequence::changeQueuesOnly(ServerTransfer &transfer, const QByteArray &serverBytes)
{
    // The file stays; the backup still keeps it with what the queues were, so that Restore...
    // can give them back.
    Backups::Note note;
    Outcome refusal;
    const QString backup = backUp(
        transfer,
        serverBytes,
        QByteArray(),
        note,
        [](const char *) {},
        &refusal);
    if (backup.isEmpty()) {
        return refusal;
    }
    Outcome outcome;
    outcome.serverBytes = serverBytes;
    outcome.backup = backup;
    changeQueues(transfer, outcome, backup, note);
    outcome.stored = std::any_of(outcome.queues.cbegin(), outcome.queues.cend(), [](const QueueChangeResult &result) {
        return result.took;
    });
    // Nothing changed: there is nothing for that backup to undo.
    if (!outcome.stored) {
        Backups::remove(backup);
        outcome.backup.clear();
    }
    return outcome;
}

StoreSequence::Outcome StoreSequence::store(ServerTransfer &transfer,
                                            const QByteArray &serverBytes,
                                            const ConfigNode &root,
                                            const QByteArray &bytes,
                                            const std::function<void(const char *)> &lap)
{
    if (bytes == serverBytes && !m_queueChanges.isEmpty()) {
        return changeQueuesOnly(transfer, serverBytes);
    }
    // Every check before a store, in their order; the first refusal stores nothing.
    const StoreChecks::Result checks = StoreChecks::run({serverBytes, bytes, root, m_serverVersion, transfer.serverName()}, m_askToStoreAnyway, lap);
    if (!checks.passed()) {
        return refused(serverBytes, i18nc("@info what the check before the store found", "Nothing was stored: %1", checks.refusal));
    }
    const UploadCheck::Verdict &verdict = checks.local;
    const CupsVersions::Verdict &byVersion = checks.byVersion;

    Backups::Note note;
    Outcome refusal;
    const QString backup = backUp(transfer, serverBytes, bytes, note, lap, &refusal);
    if (backup.isEmpty()) {
        return refusal;
    }

    // The log as it is before the upload tells what the scheduler logs with this store (the end
    // of its reload, its complaints) from older lines, even from those of the same second.
    const ServerTransfer::Result logNow = transfer.fetchErrorLog();
    const qint64 logBefore = logNow.ok ? logNow.data.size() + logNow.skipped : -1;
    const ServerTransfer::Result stored = transfer.store(bytes);
    lap("upload");
    if (!stored.ok && stored.answerLost) {
        // Whether the upload took is what the server holds now, not the lost answer.
        const ServerTransfer::Result now = waitForServer(transfer, comebackLimit(serverBytes));
        // A server that kept its file had nothing replaced: no backup tells of a store that
        // did not happen.
        if (now.ok && now.data == serverBytes) {
            Backups::remove(backup);
        }
        if (!now.ok || now.data != bytes) {
            Outcome kept = refused(now.ok ? now.data : serverBytes,
                                   now.ok && now.data == serverBytes
                                       ? i18n("%1 The server still has its previous configuration: nothing was stored.", stored.error)
                                       : i18n("%1 What the server holds now could not be compared with what was sent. The previous configuration is "
                                              "saved in %2.",
                                              stored.error,
                                              backup));
            return kept;
        }
    } else if (!stored.ok) {
        return refused(serverBytes, stored.error);
    }
    Outcome outcome;
    for (const QString &warning : byVersion.warnings) {
        outcome.messages << Message{Message::Warning, warning};
    }
    outcome.stored = true;
    outcome.serverBytes = bytes;
    outcome.backup = backup;
    // The scheduler starts without the lines it cannot read; the administrator hears of them.
    QList<UploadCheck::Complaint> ignored = verdict.complaints;
    if (!ignored.isEmpty()) {
        outcome.messages << Message{Message::Warning,
                                    i18n("The CUPS scheduler on this computer does not accept every line of the new configuration:\n%1", describeAll(ignored))};
    }
    if (verdict.result == UploadCheck::Verdict::Warned) {
        QString text = i18n(
            "The CUPS scheduler on this computer does not accept the configuration as it was loaded from the server (the server may run another version of "
            "CUPS); the new configuration was stored anyway.");
        if (!verdict.lines.isEmpty()) {
            text = i18n("%1\nWhat it reports about the changes:\n%2", text, verdict.lines.join(QLatin1Char('\n')));
        }
        outcome.messages << Message{Message::Warning, text};
    }
    if (verdict.result == UploadCheck::Verdict::Skipped) {
        outcome.messages << Message{Message::Warning,
                                    i18n("This computer has no CUPS scheduler to check the new configuration with: only the page's own checks were made "
                                         "before it was stored.")};
    }

    // The scheduler restarts with the new file; see that it comes back with it. Its own log
    // says when the reload is complete, where it records that; the log read then also serves
    // for what it reported while it loaded the file.
    report(i18n("Stored; waiting for the server to restart..."));
    ServerTransfer::Result log;
    if (logBefore >= 0 && logsReloads(bytes)) {
        // Until the log records the end of the reload, or the store's deadline: a busy
        // scheduler may still answer a connection or two before it reloads. A log it does not
        // let the page read ends the wait at once.
        log = askAfterReload(
            transfer,
            comebackLimit(serverBytes),
            [&transfer]() {
                return transfer.fetchErrorLog();
            },
            [logBefore](const ServerTransfer::Result &result) {
                return result.ok ? reloadLogged(result, logBefore) : result.status != 0;
            });
        if (log.ok) {
            outcome.reloadLogged = reloadLogged(log, logBefore);
        }
    }
    lap("reload");
    const ServerTransfer::Result after = waitForServer(transfer, comebackLimit(serverBytes));
    const QString server = transfer.serverName();
    if (!after.ok && after.refused) {
        outcome.messages << Message{
            Message::Warning,
            i18n("The new configuration was stored on %1 and the server is running, but it did not let this page read the configuration back to compare it. %2",
                 server,
                 after.error)};
        outcome.state = i18n("Stored; the server is running, the configuration could not be read back");
    } else if (!after.ok && after.nobodyListens) {
        outcome.messages << Message{
            Message::Error,
            i18n("The new configuration was stored on %1, but afterwards nothing accepts connections there any more: the scheduler has stopped, "
                 "or it no longer listens where this page reaches it. The previous configuration is saved in %2 on this computer. "
                 "To put it back, on the server's own computer copy that file (or the scheduler's own copy of the previous file, cupsd.conf.O "
                 "beside cupsd.conf) over cupsd.conf and restart the scheduler.",
                 server,
                 backup)};
        outcome.state = i18n("Stored; the server no longer accepts connections");
        outcome.unreachable = true;
    } else if (!after.ok) {
        // Still busy, perhaps: a scheduler waits up to its ReloadTimeout for its jobs and
        // clients before it reloads, and a slow one may take longer to answer. Nothing is
        // known to be wrong, so nothing is to be undone yet.
        outcome.messages << Message{
            Message::Warning,
            i18n("The new configuration was stored on %1, but the server did not answer within %2 seconds afterwards (%3). It may still be "
                 "waiting for its jobs and clients before it restarts, or be slow. Load the configuration again in a while to see what it runs; "
                 "the previous configuration is saved in %4 on this computer.",
                 server,
                 comebackLimit(serverBytes) / 1000,
                 after.error,
                 backup)};
        outcome.state = i18n("Stored; the server has not answered since");
    } else if (after.data != bytes) {
        // What the server holds now is the base of the next store.
        outcome.serverBytes = after.data;
        outcome.messages << Message{Message::Warning,
                                    i18n("The server %1 is running, but the configuration it serves now differs from what was stored. Load it again to see it. "
                                         "The previous configuration is saved in %2.",
                                         server,
                                         backup)};
        outcome.state = i18n("Stored; the server serves another configuration");
    } else {
        // What the server itself logged while it loaded the new file, when it tells.
        if (stored.serverTime.isValid()) {
            if (!log.ok) {
                log = transfer.fetchErrorLog();
            }
            QList<UploadCheck::Complaint> logged;
            if (log.ok) {
                // From where the log stood before the upload when that is known, otherwise by the time.
                const QList<UploadCheck::Complaint> all = UploadCheck::complaintsInLog(logBefore >= 0 ? logSince(log, logBefore) : log.data, stored.serverTime);
                for (const UploadCheck::Complaint &complaint : all) {
                    if (!ignored.contains(complaint)) {
                        logged << complaint;
                    }
                }
            }
            if (!logged.isEmpty()) {
                outcome.messages << Message{Message::Warning,
                                            i18n("The server %1 reported while it loaded the new configuration:\n%2", server, describeAll(logged))};
                ignored << logged;
            }
        }
        QSet<int> ignoredLines;
        for (const UploadCheck::Complaint &complaint : std::as_const(ignored)) {
            if (complaint.line > 0) {
                ignoredLines.insert(complaint.line);
            }
        }
        outcome.state = ignored.isEmpty() ? i18n("Stored; the server is running with the new configuration")
            : ignoredLines.isEmpty()      ? i18n("Stored; the server reported problems with it")
                                          : i18np("Stored; the server ignores %1 line of it", "Stored; the server ignores %1 lines of it", ignoredLines.size());
    }
    // The queues follow the file they may name a new policy of, on a server that runs it.
    if (after.ok || after.refused) {
        changeQueues(transfer, outcome, backup, note);
    } else if (!m_queueChanges.isEmpty() || !m_setAside.isEmpty()) {
        outcome.messages << Message{Message::Error, i18n("The queues of %1 were not changed: the server did not answer after the store.", server)};
        Backups::Note kept = note;
        kept.queues.clear();
        QString noteError;
        Backups::setNote(backup, kept, &noteError);
    }
    return outcome;
}
