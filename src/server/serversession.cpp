// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/serversession.h"

#include "config/confignode.h"
#include "server/backgroundjob.h"
#include "server/backgroundtransfer.h"
#include "server/queues.h"
#include "server/uploadcheck.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <memory>

#include <grp.h>
#include <pwd.h>

ServerSession::ServerSession(QObject *parent)
    : QObject(parent)
{
}

ServerSession::~ServerSession() = default;

void ServerSession::setWaiter(Waiter *waiter)
{
    m_waiter = waiter;
}

ServerTransfer::Target ServerSession::target() const
{
    return m_chosen ? *m_chosen : ServerTransfer::currentTarget();
}

QString ServerSession::serverName() const
{
    return ServerTransfer::targetName(target());
}

void ServerSession::choose(const ServerTransfer::Target &target)
{
    m_chosen = target;
    m_version = CupsVersions::Told();
    forget();
}

bool ServerSession::isLoaded() const
{
    return m_loaded;
}

QByteArray ServerSession::serverBytes() const
{
    return m_serverBytes;
}

bool ServerSession::isBusy() const
{
    return m_busy;
}

CupsVersions::Told ServerSession::serverVersion() const
{
    return m_version;
}

QString ServerSession::linesWithoutEffect(const QByteArray &bytes) const
{
    const QList<CupsVersions::Note> ineffective = CupsVersions::linesWithoutEffect(bytes, m_version.version);
    QStringList texts;
    for (const CupsVersions::Note &note : ineffective) {
        texts << i18nc("@info line number: why it has no effect", "line %1: %2", note.line, note.text);
    }
    return texts.isEmpty() ? QString()
                           : i18np("%2 (CUPS %3) does not apply %1 line of its file: %4.",
                                   "%2 (CUPS %3) does not apply %1 lines of its file: %4.",
                                   ineffective.size(),
                                   serverName(),
                                   m_version.version.text(),
                                   texts.join(QStringLiteral("; ")));
}

bool ServerSession::learnVersion(const CupsVersions::Version &version)
{
    const CupsVersions::Version &known = m_version.version;
    // Only a patch level for the same series, or a version where none was told.
    const bool more =
        !version.isNull() && version.patch >= 0 && (known.isNull() || (known.major == version.major && known.minor == version.minor && known.patch < 0));
    if (more) {
        m_version.version = version;
        m_version.hidden = false;
        Q_EMIT versionLearned();
    }
    return more;
}

void ServerSession::learnVersionFrom(const QueueQuery *query)
{
    connect(query, &QueueQuery::finished, this, [this, query]() {
        learnVersion(CupsVersions::Version::parse(query->cupsVersion()));
    });
}

void ServerSession::setLoaded(bool loaded)
{
    const bool was = m_loaded;
    m_loaded = loaded;
    if (was != loaded) {
        Q_EMIT loadedChanged(loaded);
    }
}

void ServerSession::forget()
{
    m_serverBytes.clear();
    setLoaded(false);
}

bool ServerSession::wait(BackgroundTransfer &job, bool cancellable)
{
    m_busy = true;
    bool finished;
    if (m_waiter) {
        finished = m_waiter->wait(job, cancellable);
    } else {
        QEventLoop loop;
        connect(&job, &BackgroundTransfer::finished, &loop, &QEventLoop::quit);
        if (job.isRunning()) {
            loop.exec();
        }
        finished = !job.wasCancelled();
    }
    m_busy = false;
    return finished;
}

ServerTransfer::Result ServerSession::fetch()
{
    // What the work fills belongs to it: a cancelled fetch's thread may outlive this call.
    auto result = std::make_shared<ServerTransfer::Result>();
    BackgroundTransfer job(target(), ServerTransfer::Prompting::Ask);
    job.start([result](ServerTransfer &transfer) {
        *result = transfer.fetch();
    });
    ServerTransfer::Result fetched;
    if (wait(job, true)) {
        fetched = *result;
        // Known once an answer came, whatever the fetch brought.
        if (!fetched.version.version.isNull() || fetched.version.hidden) {
            m_version = fetched.version;
        }
    } else {
        fetched.error = i18n("Loading the configuration of %1 was cancelled.", serverName());
    }
    if (!fetched.ok) {
        forget();
        return fetched;
    }
    m_serverBytes = fetched.data;
    setLoaded(true);
    return fetched;
}

StoreSequence::Outcome ServerSession::finish(const StoreSequence::Outcome &outcome)
{
    Q_EMIT storeFinished(outcome);
    return outcome;
}

StoreSequence::Outcome ServerSession::store(const ConfigNode &file, const QByteArray &bytes, const QList<QueueChange> &queues)
{
    StoreSequence::Outcome kept;
    kept.serverBytes = m_serverBytes;
    // Without a fetched file there is nothing to store into: the page would replace the
    // server's whole configuration with its defaults.
    if (!m_loaded) {
        kept.messages << StoreSequence::Message{StoreSequence::Message::Error,
                                                i18n("The configuration has not been loaded from the server; nothing was stored.")};
        return finish(kept);
    }
    // A file without any address is refused by the store sequence itself.
    const ServerTransfer::Target to = target();
    if (UploadCheck::listensSomewhere(file)) {
        Reachability::Page page;
        page.host = QString::fromUtf8(to.host);
        page.port = to.port;
        page.encryptsAlways = to.encryption == ServerTransfer::Always;
        page.exists = [](const QString &name, bool group) {
            const QByteArray bytes = name.toLocal8Bit();
            return group ? getgrnam(bytes.constData()) != nullptr : getpwnam(bytes.constData()) != nullptr;
        };
        const Reachability::Loss loss = Reachability::lost(m_serverBytes, bytes, page);
        bool storeAnyway = false;
        if (loss.any()) {
            Q_EMIT cutOffAhead(loss, &storeAnyway);
        }
        if (loss.any() && !storeAnyway) {
            kept.messages << StoreSequence::Message{
                StoreSequence::Message::Warning,
                i18n("Nothing was stored on %1: the new configuration would have cut this page off from it.", serverName())};
            kept.state = i18n("Not stored");
            return finish(kept);
        }
    }
    // The checks, the upload and the wait for the restarted server take a while: they run on
    // a thread of their own while the window answers, and a store is never cut short.
    const BackgroundJob::Messenger tell(this);
    const auto progress = [tell, this](const QString &text) {
        tell.post([this, text]() {
            Q_EMIT this->progress(text);
        });
    };
    auto result = std::make_shared<StoreSequence::Outcome>();
    BackgroundTransfer job(to, ServerTransfer::Prompting::Ask);
    // Asked on the window's thread while the sequence's thread waits for the answer.
    const auto askToStoreAnyway = [tell, this](const QString &text) {
        bool storeAnyway = false;
        tell.wait([this, &text, &storeAnyway]() {
            Q_EMIT localCheckDisagrees(text, &storeAnyway);
        });
        return storeAnyway;
    };
    job.start([result, progress, askToStoreAnyway, serverBytes = m_serverBytes, file, bytes, queues, version = m_version.version](ServerTransfer &transfer) {
        StoreSequence sequence;
        sequence.setQueueChanges(queues);
        sequence.setProgress(progress);
        sequence.setServerVersion(version);
        sequence.setAskToStoreAnyway(askToStoreAnyway);
        *result = sequence.run(transfer, serverBytes, file, bytes);
    });
    const bool checked = bytes != m_serverBytes;
    wait(job, false);
    m_serverBytes = result->serverBytes;
    // A stored file passed this computer's scheduler; a server of another version may read it
    // otherwise, and the outcome says so.
    const QString otherVersion = result->stored && checked ? UploadCheck::otherVersionNote(m_version.version) : QString();
    if (!otherVersion.isEmpty()) {
        result->messages.prepend(StoreSequence::Message{StoreSequence::Message::Warning, otherVersion});
    }
    return finish(*result);
}
