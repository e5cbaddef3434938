// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/servertransfer.h"

#include "config/filetext.h"

#include "kcm_cups_debug.h"
#include "server/passwordcallback.h"

#include <KLocalizedString>

#include <QLocalSocket>
#include <QLocale>
#include <QTcpSocket>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

static_assert(int(ServerTransfer::IfRequested) == int(HTTP_ENCRYPTION_IF_REQUESTED) && int(ServerTransfer::Never) == int(HTTP_ENCRYPTION_NEVER)
                  && int(ServerTransfer::Required) == int(HTTP_ENCRYPTION_REQUIRED) && int(ServerTransfer::Always) == int(HTTP_ENCRYPTION_ALWAYS),
              "the encryption settings are libcups' own");

namespace
{
const char *noPassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr;
}

const char s_resource[] = "/admin/conf/cupsd.conf";
// Password prompts and TLS upgrades restart a request; a server that keeps asking is refused.
constexpr int s_maxAttempts = 8;

bool isChunked(http_t *http)
{
    return QByteArray(httpGetField(http, HTTP_FIELD_TRANSFER_ENCODING)).trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
}

// Reads an IPP answer for ippReadIO() and refuses to read past the size limit.
struct ReadCounter {
    http_t *http;
    qint64 bytes;
    static ssize_t read(void *data, ipp_uchar_t *buffer, size_t length)
    {
        auto counter = static_cast<ReadCounter *>(data);
        if (counter->bytes + qint64(length) > ServerTransfer::s_sizeLimit) {
            length = size_t(ServerTransfer::s_sizeLimit - counter->bytes);
            if (length == 0) {
                return -1;
            }
        }
        // ippReadIO() takes a short read for the end of the answer: read all it asks for, as
        // libcups' own reader does, however the answer arrives (a proxy's 1,448-byte pieces).
        // The transfer's deadline and silence limit still end a read that waits too long.
        size_t total = 0;
        while (total < length) {
            const ssize_t got = httpRead2(counter->http, reinterpret_cast<char *>(buffer) + total, length - total);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            total += size_t(got);
            counter->bytes += got;
        }
        return total == 0 && length > 0 ? -1 : ssize_t(total);
    }
};

// The announced body length, or -1 when the answer has none (or one that is not a number).
qint64 announcedLength(http_t *http)
{
    const QByteArray field = QByteArray(httpGetField(http, HTTP_FIELD_CONTENT_LENGTH)).trimmed();
    bool ok = false;
    const qint64 length = field.toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}
}

ServerTransfer::ServerTransfer()
    : ServerTransfer(currentTarget(), Prompting::Ask)
{
}

ServerTransfer::ServerTransfer(const Target &target)
    : ServerTransfer(target, Prompting::Never)
{
}

ServerTransfer::ServerTransfer(const Target &target, Prompting prompting)
    : m_host(target.host)
    , m_port(target.port)
    , m_encryption(target.encryption)
    , m_prompts(prompting == Prompting::Ask)
    , m_userBefore(cupsUser())
{
    if (m_prompts && !target.user.isEmpty() && target.user != m_userBefore) {
        cupsSetUser(target.user.constData());
    }
    cupsSetPasswordCB2(m_prompts ? cupsPasswordCallback : noPassword, this);
    if (m_prompts) {
        beginPasswordRequests();
    }
}

ServerTransfer::Target ServerTransfer::currentTarget()
{
    return Target{QByteArray(cupsServer()), ippPort(), int(cupsEncryption()), QByteArray(cupsUser())};
}

ServerTransfer::~ServerTransfer()
{
    endRequest();
    if (m_http) {
        httpClose(m_http);
    }
    // The user a prompt gave belongs to this transfer; the one set before it (a host's
    // --user, say) stays for the next.
    cupsSetUser(m_userBefore.constData());
    cupsSetPasswordCB(nullptr);
}

QString ServerTransfer::currentServerName()
{
    return targetName(currentTarget());
}

QString ServerTransfer::targetName(const Target &target)
{
    const QString host = QString::fromLocal8Bit(target.host);
    if (host.startsWith(QLatin1Char('/'))) {
        return host;
    }
    // An IPv6 address needs its brackets to be told from its port.
    const QString shown = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shown).arg(target.port);
}

int ServerTransfer::currentPort()
{
    return ippPort();
}

QString ServerTransfer::serverName() const
{
    return targetName(Target{m_host, m_port, m_encryption, QByteArray()});
}

void ServerTransfer::setDeadline(int msec)
{
    m_deadline = msec;
}

void ServerTransfer::setSilenceLimit(int msec)
{
    m_silenceLimit = msec;
}

void ServerTransfer::setConnectTimeout(int msec)
{
    m_connectTimeout = msec;
}

void ServerTransfer::cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_watchdogMutex);
        m_cancelled = true;
        m_cancelConnect = 1;
    }
    m_watchdogWake.notify_all();
}

bool ServerTransfer::isCancelled()
{
    std::lock_guard<std::mutex> lock(m_watchdogMutex);
    return m_cancelled;
}

QString ServerTransfer::failure(const QString &what) const
{
    return i18n("CUPS error: %1", what);
}

void ServerTransfer::startRequest()
{
    endRequest();
    m_requestTimer.start();
    m_silenceTimer.start();
    m_gaveUp = false;
    m_requestEnded = false;
    const int fd = httpGetFd(m_http);
    const auto deadline = std::chrono::milliseconds(m_deadline);
    m_watchdog = std::thread([this, fd, deadline]() {
        std::unique_lock<std::mutex> lock(m_watchdogMutex);
        if (!m_watchdogWake.wait_for(lock,
                                     deadline,
                                     [this]() {
                                         return m_requestEnded || m_cancelled;
                                     })
            || m_cancelled) {
            m_gaveUp = true;
            ::shutdown(fd, SHUT_RDWR);
        }
    });
}

void ServerTransfer::endRequest()
{
    if (!m_watchdog.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_watchdogMutex);
        m_requestEnded = true;
    }
    m_watchdogWake.notify_all();
    m_watchdog.join();
}

void ServerTransfer::progress()
{
    m_silenceTimer.start();
}

int ServerTransfer::onTimeout(http_t *http, void *data)
{
    Q_UNUSED(http)
    // libcups calls this after every second without data; returning 0 ends the wait. A
    // server that trickles a byte now and then never lets libcups' own timeout fire, so
    // the whole request has a deadline too.
    auto transfer = static_cast<ServerTransfer *>(data);
    if (transfer->m_requestTimer.elapsed() < transfer->m_deadline && transfer->m_silenceTimer.elapsed() < transfer->m_silenceLimit) {
        return 1;
    }
    transfer->m_gaveUp = true;
    return 0;
}

void ServerTransfer::closeConnection()
{
    if (m_http) {
        abandon();
    }
}

void ServerTransfer::abandon()
{
    // What is left of an answer is not worth waiting for; the next request reconnects.
    httpShutdown(m_http);
    m_abandoned = true;
}

bool ServerTransfer::connect(Result &result)
{
    if (m_http) {
        return true;
    }
    m_http = httpConnect2(m_host.constData(), m_port, nullptr, AF_UNSPEC, http_encryption_t(m_encryption), 1, m_connectTimeout, &m_cancelConnect);
    if (!m_http) {
        result.error = connectionFailure();
        result.nobodyListens = m_nobodyListens;
        return false;
    }
    httpSetTimeout(m_http, 1.0, onTimeout, this);
    return true;
}

bool ServerTransfer::reconnectIfClosed(Result &result)
{
    // The scheduler closes a connection after some answers (an error, a changed
    // configuration); the next request needs a new one.
    if (!m_abandoned && QByteArray(httpGetField(m_http, HTTP_FIELD_CONNECTION)).compare("close", Qt::CaseInsensitive) != 0 && httpError(m_http) == 0) {
        return true;
    }
    m_abandoned = false;
    httpClearFields(m_http);
    if (httpReconnect2(m_http, m_connectTimeout, &m_cancelConnect) != 0) {
        result.error = connectionFailure();
        result.nobodyListens = m_nobodyListens;
        return false;
    }
    return true;
}

QString ServerTransfer::connectionFailure()
{
    m_nobodyListens = false;
    // libcups reports every failed connect as "Host is down"; ask the system what it was.
    const QString server = serverName();
    const QString host = QString::fromLocal8Bit(m_host);
    if (host.startsWith(QLatin1Char('/'))) {
        QLocalSocket probe;
        probe.connectToServer(host);
        if (probe.waitForConnected(m_connectTimeout)) {
            return failure(i18n("The server %1 could not be reached: %2", server, QString::fromLocal8Bit(cupsLastErrorString())));
        }
        m_nobodyListens = probe.error() == QLocalSocket::ServerNotFoundError || probe.error() == QLocalSocket::ConnectionRefusedError;
        return failure(i18n("Nothing answers at %1 (%2). Check that the CUPS scheduler is running.", server, probe.errorString()));
    }
    QTcpSocket probe;
    probe.connectToHost(host, quint16(m_port));
    if (probe.waitForConnected(m_connectTimeout)) {
        return failure(i18n("The server %1 could not be reached: %2", server, QString::fromLocal8Bit(cupsLastErrorString())));
    }
    switch (probe.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        m_nobodyListens = true;
        return failure(
            i18n("Nothing answers at %1: the connection was refused. Check that the CUPS scheduler runs on that computer and listens on that port.", server));
    case QAbstractSocket::HostNotFoundError:
        return failure(i18n("The server %1 could not be reached: its name is unknown.", server));
    case QAbstractSocket::SocketTimeoutError:
        return failure(i18n("The server %1 did not answer in time.", server));
    default:
        return failure(i18n("The server %1 could not be reached: %2", server, probe.errorString()));
    }
}

QString ServerTransfer::statusFailure(int status) const
{
    const QString server = serverName();
    if (m_gaveUp) {
        return failure(i18n("The server %1 did not answer in time.", server));
    }
    switch (status) {
    case HTTP_STATUS_ERROR:
        // Garbage, or a connection that ended before a whole answer.
        return failure(i18n("The answer of the server %1 could not be read.", server));
    case HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED:
        if (m_readOk) {
            // It let this user read the file; only storing it wants the password (the
            // scheduler takes no peer credentials but root's for storing).
            return failure(
                i18n("The server %1 wants the password of a user of its administrative group to store its configuration, and none was given.", server));
        }
        Q_FALLTHROUGH();
    case HTTP_STATUS_UNAUTHORIZED:
    case HTTP_STATUS_FORBIDDEN:
        if (m_resource.startsWith("/admin/log/")) {
            return failure(
                i18n("The server %1 refused access to its logs (%2). Reading them needs a user of the scheduler's administrative group "
                     "(SystemGroup in cups-files.conf, usually root or the members of lpadmin).",
                     server,
                     QString::fromUtf8(httpStatus(http_status_t(status)))));
        }
        return failure(
            i18n("The server %1 refused access to its configuration (%2). Changing the configuration needs a user of the scheduler's "
                 "administrative group (SystemGroup in cups-files.conf, usually root or the members of lpadmin).",
                 server,
                 QString::fromUtf8(httpStatus(http_status_t(status)))));
    default:
        return failure(
            i18n("The server %1 answered with the unexpected HTTP status %2 (%3).", server, status, QString::fromUtf8(httpStatus(http_status_t(status)))));
    }
}

void ServerTransfer::noteVersion(int status, Result &result)
{
    // Every answer names the scheduler (unless ServerTokens hides it); the small error page
    // of a 401 names its version whatever ServerTokens says.
    const QByteArray header = QByteArray(httpGetField(m_http, HTTP_FIELD_SERVER)).trimmed();
    if (!header.isEmpty()) {
        m_serverHeader = header;
    }
    if (status == HTTP_STATUS_UNAUTHORIZED) {
        const qint64 length = announcedLength(m_http);
        const QByteArray type = QByteArray(httpGetField(m_http, HTTP_FIELD_CONTENT_TYPE)).toLower();
        if (length > 0 && length <= 16384 && type.startsWith("text/html")) {
            QByteArray page;
            char buffer[4096];
            while (page.size() < length) {
                const ssize_t got = httpRead2(m_http, buffer, size_t(qMin<qint64>(sizeof buffer, length - page.size())));
                if (got <= 0) {
                    break;
                }
                page.append(buffer, int(got));
            }
            const int open = page.indexOf("<TITLE>");
            const int close = page.indexOf("</TITLE>");
            if (open >= 0 && close > open) {
                m_errorTitle = page.mid(open + 7, close - open - 7);
            }
        }
    }
    result.version = CupsVersions::fromAnswer(m_serverHeader, m_errorTitle);
}

ServerTransfer::Next ServerTransfer::afterAnswer(int &status, const char *method, Result &result)
{
    noteVersion(status, result);
    if (status == HTTP_STATUS_UNAUTHORIZED) {
        // The time spent at the password prompt is the administrator's, not the server's.
        endRequest();
        httpFlush(m_http);
        const bool put = qstrcmp(method, "PUT") == 0;
        if (cupsDoAuthentication(m_http, method, put ? s_resource : m_resource.constData()) != 0) {
            status = HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
            return Next::Done;
        }
    } else if (status == HTTP_STATUS_UPGRADE_REQUIRED) {
        httpFlush(m_http);
    } else {
        return Next::Done;
    }
    if (httpReconnect2(m_http, m_connectTimeout, &m_cancelConnect) != 0) {
        result.error = connectionFailure();
        result.nobodyListens = m_nobodyListens;
        return Next::Failed;
    }
    if (status == HTTP_STATUS_UPGRADE_REQUIRED) {
        httpEncryption(m_http, HTTP_ENCRYPTION_REQUIRED);
    }
    return Next::Retry;
}

ServerTransfer::Next ServerTransfer::sendHead(bool put, Result &result)
{
    endRequest();
    if (!reconnectIfClosed(result)) {
        return Next::Failed;
    }
    httpClearFields(m_http);
    if (put) {
        // With its length, not in chunks: the scheduler (CUPS 2.4) takes a chunked upload
        // whose next piece is a second late as complete, and installs what it has so far,
        // an empty or cut file it then stops on. A declared length it waits for, and a body
        // that never completes is dropped.
        httpSetField(m_http, HTTP_FIELD_CONTENT_LENGTH, QByteArray::number(m_putLength).constData());
        // With 100-continue the server can ask for a password before the body is sent.
        httpSetExpect(m_http, HTTP_STATUS_CONTINUE);
    } else {
        // The length check of a fetch counts the bytes as sent; no compression on the way.
        httpSetField(m_http, HTTP_FIELD_ACCEPT_ENCODING, "identity");
    }
    httpSetField(m_http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(m_http));
    startRequest();
    if ((put ? httpPut(m_http, s_resource) : httpGet(m_http, m_resource.constData())) == 0) {
        return Next::Done;
    }
    // The connection was gone (a keep-alive the server had closed): once more on a new one.
    if (httpReconnect2(m_http, m_connectTimeout, &m_cancelConnect) != 0) {
        result.error = connectionFailure();
        result.nobodyListens = m_nobodyListens;
        return Next::Failed;
    }
    return Next::Retry;
}

ServerTransfer::Result ServerTransfer::fetch()
{
    return fetchResource(s_resource);
}

ServerTransfer::Result ServerTransfer::fetchErrorLog()
{
    // Worth no password prompt: without the credentials at hand it is skipped.
    cupsSetPasswordCB2(noPassword, nullptr);
    const Result result = fetchResource("/admin/log/error_log");
    cupsSetPasswordCB2(m_prompts ? cupsPasswordCallback : noPassword, this);
    return result;
}

ServerTransfer::Result ServerTransfer::fetchLog(const QByteArray &name)
{
    // A log may outgrow the limit (MaxLogSize 0); its newest part is what is worth reading.
    m_keepTail = true;
    Result result = fetchResource("/admin/log/" + name);
    m_keepTail = false;
    return result;
}

ServerTransfer::Result ServerTransfer::fetchDefaultFile()
{
    Result result = fetchResource(QByteArray(s_resource) + ".default");
    // The scheduler hands every other /admin path to its web interface, which answers with
    // a page of its own: that is no configuration file. What the answer is, its type says
    // (a page may start with anything: a byte-order mark, "<?xml", a comment).
    if (result.ok && result.contentType != "text/plain") {
        result.ok = false;
        result.data.clear();
        result.error = failure(i18n("The server %1 does not serve a default configuration file: it answered with a web page.", serverName()));
    }
    return result;
}

ServerTransfer::Result ServerTransfer::fetchResource(const QByteArray &resource)
{
    m_resource = resource;
    Result result;
    const RequestScope scope(this);
    m_gaveUp = false;
    if (!connect(result)) {
        return result;
    }

    http_status_t status = HTTP_STATUS_ERROR;
    for (int attempt = 0; attempt < s_maxAttempts; ++attempt) {
        const Next sent = sendHead(false, result);
        if (sent == Next::Failed) {
            return result;
        }
        if (sent == Next::Retry) {
            continue;
        }
        while ((status = httpUpdate(m_http)) == HTTP_STATUS_CONTINUE) { }
        int answer = status;
        const Next next = afterAnswer(answer, "GET", result);
        status = http_status_t(answer);
        if (next == Next::Failed) {
            return result;
        }
        if (next == Next::Retry) {
            continue;
        }
        break;
    }
    result.contentType = QByteArray(httpGetField(m_http, HTTP_FIELD_CONTENT_TYPE)).split(';').first().trimmed().toLower();
    // A connection that ended before an answer (libcups' HTTP_STATUS_ERROR) is no answer.
    result.status = status == HTTP_STATUS_ERROR ? 0 : status;
    if (status != HTTP_STATUS_OK) {
        result.error = statusFailure(status);
        result.refused = status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_FORBIDDEN || status == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
        abandon();
        return result;
    }

    const QString encoding = QString::fromLatin1(httpGetField(m_http, HTTP_FIELD_CONTENT_ENCODING)).trimmed();
    const bool chunked = isChunked(m_http);
    const qint64 expected = chunked ? -1 : announcedLength(m_http);
    if (!encoding.isEmpty() && encoding.compare(QLatin1String("identity"), Qt::CaseInsensitive) != 0) {
        // Asked for as sent; a compressed body cannot be checked against its length.
        result.error = failure(i18n("The answer of the server %1 could not be read: the server compressed the file (%2).", serverName(), encoding));
        abandon();
        return result;
    }
    if (!chunked && expected < 0) {
        // Without a length there is no telling a whole file from a cut one.
        result.error = failure(i18n("The answer of the server %1 could not be read: it does not say how long the file is.", serverName()));
        abandon();
        return result;
    }
    const auto tooLarge = [this, &result](qint64 size) {
        const QLocale locale;
        result.error = failure(i18n("The file on the server %1 is too large: %2, more than the %3 this page reads.",
                                    serverName(),
                                    locale.formattedDataSize(size),
                                    locale.formattedDataSize(s_sizeLimit)));
        abandon();
        return result;
    };
    if (expected > s_sizeLimit && !m_keepTail) {
        return tooLarge(expected);
    }

    QByteArray data;
    if (expected > 0) {
        data.reserve(int(qMin(expected, s_sizeLimit)));
    }
    // The bytes left out at the start when only the newest part is kept.
    qint64 skipped = 0;
    char buffer[32768];
    ssize_t bytes;
    while ((bytes = httpRead2(m_http, buffer, sizeof buffer)) > 0) {
        if (data.size() + bytes > s_sizeLimit) {
            if (!m_keepTail) {
                return tooLarge(data.size() + bytes);
            }
            // A quarter of the limit at a time, so that the bytes are moved seldom.
            const int drop = int(qMax<qint64>(s_sizeLimit / 4, data.size() + bytes - s_sizeLimit));
            data.remove(0, drop);
            skipped += drop;
        }
        data.append(buffer, int(bytes));
        progress();
    }
    // httpRead2() gives 0 both at the end and when the connection closed or timed out: only
    // the count, or the chunked body's own end without an error, tells them apart.
    const bool complete = bytes == 0 && !m_gaveUp && (chunked ? httpError(m_http) == 0 : skipped + data.size() == expected);
    if (!complete) {
        if (m_gaveUp) {
            result.error = failure(i18n("The server %1 did not answer in time.", serverName()));
        } else if (chunked) {
            result.error = failure(i18n("The file from the server %1 arrived incomplete (%2 bytes, then the connection ended).", serverName(), data.size()));
        } else {
            result.error = failure(i18n("The file from the server %1 arrived incomplete (%2 of %3 bytes).", serverName(), data.size(), expected));
        }
        abandon();
        return result;
    }
    if (skipped > 0) {
        // The first line kept starts whole.
        const int lineEnd = data.indexOf('\n');
        data.remove(0, lineEnd + 1);
        skipped += lineEnd + 1;
        result.skipped = skipped;
    }
    qCDebug(KCM_CUPS) << "fetched" << data.size() << "bytes from" << serverName() << "after" << skipped;
    m_readOk = true;
    result.ok = true;
    result.data = data;
    return result;
}

ServerTransfer::Result ServerTransfer::store(const QByteArray &data)
{
    m_resource = s_resource;
    m_putLength = data.size();
    Result result;
    const RequestScope scope(this);
    m_gaveUp = false;
    if (!connect(result)) {
        return result;
    }

    http_status_t status = HTTP_STATUS_ERROR;
    bool retried = false;
    for (int attempt = 0; attempt < s_maxAttempts; ++attempt) {
        const Next sent = sendHead(true, result);
        if (sent == Next::Failed) {
            return result;
        }
        if (sent == Next::Retry) {
            continue;
        }

        // The server may ask for a password before the body (100-continue), but the body
        // follows soon whatever comes: the scheduler drops an upload whose body is about a
        // second late.
        status = HTTP_STATUS_CONTINUE;
        if (httpWait(m_http, 200)) {
            status = httpUpdate(m_http);
        }
        int offset = 0;
        if (status == HTTP_STATUS_CONTINUE) {
            while (offset < data.size() && !m_gaveUp) {
                if (httpCheck(m_http) && (status = httpUpdate(m_http)) != HTTP_STATUS_CONTINUE) {
                    break;
                }
                const int chunk = qMin(32768, data.size() - offset);
                if (httpWrite2(m_http, data.constData() + offset, size_t(chunk)) < 0) {
                    status = HTTP_STATUS_ERROR;
                    break;
                }
                offset += chunk;
                progress();
            }
        }
        bool bodySent = false;
        if (status == HTTP_STATUS_CONTINUE) {
            // Only a whole body is ever complete for the server.
            bodySent = offset == data.size() && httpFlushWrite(m_http) >= 0;
            while ((status = httpUpdate(m_http)) == HTTP_STATUS_CONTINUE) { }
        }

        // The whole file went out and no answer came, or none in time: the server may well
        // have stored it, so it is not sent again; the caller looks at what the server holds.
        if (status == HTTP_STATUS_ERROR && bodySent) {
            result.answerLost = true;
            result.error = failure(i18n("No readable answer came from the server %1 after the configuration was sent.", serverName()));
            abandon();
            return result;
        }
        if (status == HTTP_STATUS_ERROR && !retried && !m_gaveUp) {
            // A kept-alive connection the server has closed meanwhile; once more on a new one.
            retried = true;
            if (httpReconnect2(m_http, m_connectTimeout, &m_cancelConnect) != 0) {
                result.error = connectionFailure();
                result.nobodyListens = m_nobodyListens;
                return result;
            }
            continue;
        }
        int answer = status;
        const Next next = afterAnswer(answer, "PUT", result);
        status = http_status_t(answer);
        if (next == Next::Failed) {
            return result;
        }
        if (next == Next::Retry) {
            continue;
        }
        break;
    }

    if (status != HTTP_STATUS_CREATED) {
        result.error = statusFailure(status);
        abandon();
        return result;
    }
    // The server's own time of the upload: where what it logs about the new file starts.
    const time_t date = httpGetDateTime(httpGetField(m_http, HTTP_FIELD_DATE));
    if (date > 0) {
        result.serverTime = QDateTime::fromSecsSinceEpoch(qint64(date), Qt::UTC);
    }
    httpFlush(m_http);
    qCDebug(KCM_CUPS) << "stored" << data.size() << "bytes on" << serverName();
    result.ok = true;
    return result;
}

ipp_t *ServerTransfer::ippRequest(ipp_t *request)
{
    Result result;
    const RequestScope scope(this);
    m_gaveUp = false;
    if (!connect(result) || !reconnectIfClosed(result)) {
        return nullptr;
    }
    // What is asked this way is not worth a password prompt.
    cupsSetPasswordCB2(noPassword, nullptr);
    startRequest();
    ipp_t *response = nullptr;
    // Sent with its length, so that no chunked end is owed before the answer.
    const http_status_t sent = cupsSendRequest(m_http, request, "/", ippLength(request));
    if (sent == HTTP_STATUS_CONTINUE || sent == HTTP_STATUS_OK) {
        http_status_t status;
        while ((status = httpUpdate(m_http)) == HTTP_STATUS_CONTINUE) { }
        const qint64 length = announcedLength(m_http);
        if (status == HTTP_STATUS_OK && length <= s_sizeLimit && (length >= 0 || isChunked(m_http))) {
            // Read through a counter, so that an endless answer ends at the size limit.
            response = ippNew();
            ReadCounter counter{m_http, 0};
            ipp_state_t state;
            while ((state = ippReadIO(&counter, ReadCounter::read, 1, nullptr, response)) != IPP_STATE_DATA && state != IPP_STATE_ERROR) { }
            if (state != IPP_STATE_DATA) {
                ippDelete(response);
                response = nullptr;
            }
        }
    }
    endRequest();
    cupsSetPasswordCB2(m_prompts ? cupsPasswordCallback : noPassword, this);
    if (!response) {
        abandon();
    }
    return response;
}

void ServerTransfer::restartClock()
{
    m_requestTimer.start();
    m_silenceTimer.start();
}

ServerTransfer::Result ServerTransfer::adminRequest(ipp_t *request)
{
    Result result;
    const RequestScope scope(this);
    m_resource = "/admin/";
    m_gaveUp = false;
    if (!connect(result) || !reconnectIfClosed(result)) {
        ippDelete(request);
        return result;
    }
    // libcups asks for the password and reconnects on its own here, so no watchdog holds a
    // socket that may be replaced on the way; the timeout callback bounds every wait, and
    // the prompt restarts its clock.
    restartClock();
    ipp_t *response = cupsDoRequest(m_http, request, "/admin/");
    const ipp_status_t status = response ? ippGetStatusCode(response) : cupsLastError();
    // The server's own words, shown among the page's: nothing in them may reorder the rest.
    const QString said = visibleText(QString::fromUtf8(cupsLastErrorString()));
    ippDelete(response);
    const QString server = serverName();
    if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        result.ok = true;
    } else if (m_gaveUp || (!response && status == IPP_STATUS_ERROR_INTERNAL)) {
        // Sent, perhaps done, and no answer: the caller looks at what the server reports.
        result.answerLost = true;
        result.error = failure(m_gaveUp ? i18n("The server %1 did not answer in time.", server) : i18n("The server %1 did not answer the change.", server));
    } else if (status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED) {
        result.error =
            failure(i18n("The server %1 wants the password of a user of its administrative group to change its queues, and none was given.", server));
    } else if (status == IPP_STATUS_ERROR_NOT_AUTHORIZED || status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHENTICATED) {
        result.error = failure(i18n("The server %1 refused the change (%2). Changing queues needs a user the server's policy lets manage them.", server, said));
    } else {
        result.error = failure(i18n("The server %1 refused the change: %2", server, said));
    }
    if (!response) {
        abandon();
    }
    return result;
}
