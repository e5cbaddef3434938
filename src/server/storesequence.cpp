// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storesequence.h"

#include "backups.h"
#include "confignode.h"
#include "servertransfer.h"
#include "uploadcheck.h"

#include <KLocalizedString>

#include <QElapsedTimer>
#include <QThread>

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

ServerTransfer::Result waitForServer(ServerTransfer &transfer)
{
    // The scheduler reloads as soon as the upload is done and closes its connections;
    // asking at once would mostly reach it before that. The same connection settings (and
    // credentials) ask again every quarter second until the limit.
    QElapsedTimer timer;
    timer.start();
    transfer.setDeadline(2000);
    transfer.setSilenceLimit(2000);
    QThread::msleep(500);
    ServerTransfer::Result result;
    while (true) {
        result = transfer.fetch();
        // A server that refuses access is running; asking again would only repeat the prompt.
        if (result.ok || result.refused || timer.elapsed() >= StoreSequence::s_comebackLimit) {
            return result;
        }
        QThread::msleep(250);
    }
}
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

StoreSequence::Outcome StoreSequence::refused(const QByteArray &serverBytes, const QString &text)
{
    Outcome outcome;
    outcome.serverBytes = serverBytes;
    outcome.messages << Message{Message::Error, text};
    return outcome;
}

StoreSequence::Outcome StoreSequence::run(const QByteArray &serverBytes, const ConfigNode &root, const QByteArray &bytes)
{
    ServerTransfer transfer(m_target, ServerTransfer::Prompting::Ask);
    return run(transfer, serverBytes, root, bytes);
}

StoreSequence::Outcome StoreSequence::run(ServerTransfer &transfer, const QByteArray &serverBytes, const ConfigNode &root, const QByteArray &bytes)
{
    // The scheduler takes any file and only fails on its next reload, and without an
    // address to listen on it keeps running but nobody can reach it any more.
    if (!UploadCheck::listensSomewhere(root)) {
        return refused(serverBytes,
                       i18n("Nothing was stored: the new configuration has no Listen or Port address, so the server would no longer be reachable."));
    }
    // The scheduler takes a port above 65535 modulo 65536 and listens elsewhere.
    const QStringList ports = UploadCheck::listenProblems(root);
    if (!ports.isEmpty()) {
        return refused(serverBytes,
                       i18n("Nothing was stored: the new configuration names a port the server cannot listen on:\n%1", ports.join(QLatin1Char('\n'))));
    }
    // What the scheduler is known to stop on is refused whether or not this computer has a
    // scheduler to check with.
    // (Those the loaded file has already are the server's own business, as for the check.)
    const QStringList loadedFaults = UploadCheck::knownFaults(ConfigNode::fromFileData(serverBytes));
    QStringList faults;
    for (const QString &fault : UploadCheck::knownFaults(root)) {
        if (!loadedFaults.contains(fault)) {
            faults << fault;
        }
    }
    if (!faults.isEmpty()) {
        return refused(serverBytes, i18n("Nothing was stored: the scheduler would stop on the new configuration:\n%1", faults.join(QLatin1Char('\n'))));
    }
    const UploadCheck::Verdict verdict = UploadCheck::checkWithScheduler(serverBytes, bytes);
    if (verdict.result == UploadCheck::Verdict::Refused) {
        return refused(serverBytes,
                       i18n("Nothing was stored: the CUPS scheduler does not accept the new configuration:\n%1", verdict.lines.join(QLatin1Char('\n'))));
    }
    if (verdict.result == UploadCheck::Verdict::Unavailable) {
        return refused(serverBytes,
                       i18n("Nothing was stored: the new configuration could not be checked with the CUPS scheduler on this computer. %1", verdict.reason));
    }

    // The whole file is replaced, so a change someone else made since it was loaded
    // would be lost without a word.
    const ServerTransfer::Result current = transfer.fetch();
    if (!current.ok) {
        return refused(serverBytes, current.error);
    }
    if (current.data != serverBytes) {
        return refused(serverBytes,
                       i18n("Nothing was stored: the configuration on the server %1 has changed since it was loaded. Load it again to see the new one.",
                            transfer.serverName()));
    }
    // The file being replaced is kept, so that a store can be undone.
    QString backupError;
    const QString backup = Backups::save(transfer.serverName(), current.data, &backupError);
    if (backup.isEmpty()) {
        return refused(serverBytes,
                       i18n("Nothing was stored: the current configuration of %1 could not be backed up first. %2 Apply again once the backup can be written.",
                            transfer.serverName(),
                            backupError));
    }

    const ServerTransfer::Result stored = transfer.store(bytes);
    if (!stored.ok && stored.answerLost) {
        // Whether the upload took is what the server holds now, not the lost answer.
        const ServerTransfer::Result now = waitForServer(transfer);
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

    // The scheduler restarts with the new file; see that it comes back with it.
    report(i18n("Stored; waiting for the server to restart..."));
    const ServerTransfer::Result after = waitForServer(transfer);
    const QString server = transfer.serverName();
    if (!after.ok && after.refused) {
        outcome.messages << Message{
            Message::Warning,
            i18n("The new configuration was stored on %1 and the server is running, but it did not let this page read the configuration back to compare it. %2",
                 server,
                 after.error)};
        outcome.state = i18n("Stored; the server is running, the configuration could not be read back");
    } else if (!after.ok) {
        outcome.messages << Message{
            Message::Error,
            i18n("The new configuration was stored on %1, but the server did not answer within %2 seconds afterwards: the scheduler may "
                 "have stopped, or it no longer listens where this page reaches it. The previous configuration is saved in %3 on this computer. "
                 "To put it back, on the server's own computer copy that file (or the scheduler's own copy of the previous file, cupsd.conf.O "
                 "beside cupsd.conf) over cupsd.conf and restart the scheduler.",
                 server,
                 s_comebackLimit / 1000,
                 backup)};
        outcome.state = i18n("Stored; the server did not answer afterwards");
        outcome.unreachable = true;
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
            const ServerTransfer::Result log = transfer.fetchErrorLog();
            QList<UploadCheck::Complaint> logged;
            if (log.ok) {
                const QList<UploadCheck::Complaint> all = UploadCheck::complaintsInLog(log.data, stored.serverTime);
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
        outcome.state = ignored.isEmpty() ? i18n("Stored; the server is running with the new configuration")
                                          : i18np("Stored; the server ignores %1 line of it", "Stored; the server ignores %1 lines of it", ignored.size());
    }
    return outcome;
}
