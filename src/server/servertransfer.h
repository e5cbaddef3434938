// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/cupsversions.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

typedef struct _http_s http_t;
typedef struct _ipp_s ipp_t;

/**
 * Moves cupsd.conf between a CUPS server and memory. One object is one conversation with the
 * server that libcups' client settings name (cupsServer(), ippPort(), cupsEncryption()):
 * it installs the password prompt while it lives and gives libcups' user name and password
 * callback back when it ends.
 *
 * A fetch counts only when the whole file arrived, and every request ends within a bounded
 * time however slowly the server answers. Failures come back as one message that names the
 * server and says what happened.
 */
class ServerTransfer
{
public:
    struct Result {
        bool ok = false;
        /** fetch(): the file, byte for byte. */
        QByteArray data;
        /** The message for the page when ok is false, "CUPS error: ..." in most cases. */
        QString error;
        /** The server answered but refused access (or the password prompt was cancelled). */
        bool refused = false;
        /** store(): the server's time of the upload (its answer's Date), when it said. */
        QDateTime serverTime;
        /** The HTTP status of the answer, or 0 when none came. */
        int status = 0;
        /** fetchLog(): the bytes of an older part of the log left out, to keep within s_sizeLimit. */
        qint64 skipped = 0;
        /** The answer's media type, lower case, without parameters ("text/plain"). */
        QByteArray contentType;
        /**
         * store(), adminRequest(): the whole request went out but no answer came (none at all,
         * or none in time); the server may have done what it asked.
         */
        bool answerLost = false;
        /** Nothing listens where the server was asked: the connection was refused, or the socket is gone. */
        bool nobodyListens = false;
        /** The scheduler's version, as far as its answers told it. */
        CupsVersions::Told version;
    };

    /** libcups' encryption settings (http_encryption_t). */
    enum Encryption {
        IfRequested = 0,
        Never = 1,
        Required = 2,
        Always = 3,
    };

    /** Where a transfer goes and as whom. */
    struct Target {
        /** A host name or address, or the path of a local socket. */
        QByteArray host;
        int port = 0;
        /** An Encryption. */
        int encryption = 0;
        /** The user name the password prompt offers first; empty for libcups' user. */
        QByteArray user;
        bool operator==(const Target &other) const
        {
            return host == other.host && port == other.port && encryption == other.encryption && user == other.user;
        }
    };
    /** What libcups' client settings name, taken on the GUI thread. */
    static Target currentTarget();
    /** The server as the messages name it: host and port, or the local socket's path. */
    static QString targetName(const Target &target);

    enum class Prompting {
        Never,
        Ask,
    };

    /** A transfer to the server of libcups' client settings that asks for a password. */
    ServerTransfer();
    /**
     * A transfer to `target` that never asks for a password, for use on any thread: libcups
     * keeps its client settings per thread, so a worker names the server explicitly.
     */
    explicit ServerTransfer(const Target &target);
    /**
     * A transfer to `target`. One that asks for a password may run on any thread: the prompt
     * is asked on the application's thread. libcups' user and password callback of the
     * transfer's thread are given back when it ends; run it on a thread of its own
     * (BackgroundTransfer) to leave those of the window's thread untouched.
     */
    ServerTransfer(const Target &target, Prompting prompting);
    ~ServerTransfer();
    ServerTransfer(const ServerTransfer &) = delete;
    ServerTransfer &operator=(const ServerTransfer &) = delete;

    /** GET /admin/conf/cupsd.conf. */
    Result fetch();
    /**
     * GET /admin/log/error_log, the scheduler's error log when it keeps one in a file. Never
     * asks for a password.
     */
    Result fetchErrorLog();
    /**
     * GET /admin/log/NAME ("error_log", "access_log" or "page_log"), asking for a password
     * when this transfer does. Of a log larger than s_sizeLimit the newest lines are kept
     * (at least three quarters of the limit) and Result::skipped counts the bytes left out.
     */
    Result fetchLog(const QByteArray &name);
    /**
     * GET /admin/conf/cupsd.conf.default, the scheduler's default configuration. CUPS 2.4
     * answers it with a page of its web interface, which fails as a file it does not serve.
     */
    Result fetchDefaultFile();
    /** The largest answer a fetch takes (16 MiB); nothing is allocated for more. */
    static constexpr qint64 s_sizeLimit = 16 * 1024 * 1024;
    /** PUT /admin/conf/cupsd.conf; succeeds only when the server answers 201 Created. */
    Result store(const QByteArray &data);

    /**
     * Sends an IPP request (CUPS-Get-Printers, say) to "/" within this transfer's bounds and
     * size limit, never asking for a password. Returns the whole answer, which the caller
     * deletes with ippDelete(), or null when none came whole; the request stays the caller's.
     */
    ipp_t *ippRequest(ipp_t *request);
    /**
     * Sends an administrative IPP request (CUPS-Add-Modify-Printer, say) to "/admin/",
     * asking for a password as this transfer does, and takes the request. ok when the server
     * did what was asked; otherwise the error says why, in the server's words where it gave
     * some ("Unknown printer-op-policy").
     */
    Result adminRequest(ipp_t *request);
    /**
     * The time at a password prompt is the administrator's: a request's deadline counts
     * again from the prompt's end. Called on the transfer's thread.
     */
    void restartClock();

    /** The server as the messages name it: host and port, or the local socket's path. */
    QString serverName() const;
    /** How the current libcups client settings name the server. */
    static QString currentServerName();
    /** The port of libcups' client settings. */
    static int currentPort();

    /** The longest one request may take, the password prompt not counted (30 s). */
    void setDeadline(int msec);
    /** The longest the server may stay silent in one request (10 s). */
    void setSilenceLimit(int msec);
    /** The longest connecting may take (3 s). */
    void setConnectTimeout(int msec);
    /**
     * Ends the current or next request at once, from any thread: connecting stops and the
     * connection is shut down. The request then fails as one that timed out.
     */
    void cancel();
    /** cancel() was called. */
    bool isCancelled();
    /** The next request goes on a new connection (with the same credentials). */
    void closeConnection();

private:
    // Ends the last request's deadline however fetch() or store() return.
    class RequestScope
    {
    public:
        explicit RequestScope(ServerTransfer *transfer)
            : m_transfer(transfer)
        {
        }
        ~RequestScope()
        {
            m_transfer->endRequest();
        }

    private:
        ServerTransfer *m_transfer;
    };

    enum class Next {
        Retry, // asked for a password or for encryption, or the connection was gone: the request goes again
        Done, // the status is the answer (for sendHead: the head was sent)
        Failed, // no new connection; the result says why
    };
    Result fetchResource(const QByteArray &resource);
    /** Starts one attempt of a GET or PUT: Done once the request head is sent. */
    Next sendHead(bool put, Result &result);
    Next afterAnswer(int &status, const char *method, Result &result);
    /** Takes note of what an answer tells of the scheduler's version. */
    void noteVersion(int status, Result &result);
    bool connect(Result &result);
    bool reconnectIfClosed(Result &result);
    void abandon();
    QString failure(const QString &what) const;
    QString connectionFailure();
    QString statusFailure(int status) const;
    void startRequest();
    void endRequest();
    void progress();
    static int onTimeout(http_t *http, void *data);

    http_t *m_http = nullptr;
    // What a GET asks for.
    QByteArray m_resource;
    // The length of the body a PUT sends.
    qint64 m_putLength = 0;
    // The last Server header and 401 page title the server sent on this transfer.
    QByteArray m_serverHeader;
    QByteArray m_errorTitle;
    QByteArray m_host;
    int m_port = 0;
    int m_encryption = 0;
    int m_deadline = 30000;
    int m_connectTimeout = 3000;
    bool m_prompts = true;
    // fetchLog(): keep the newest part of an answer over the size limit.
    bool m_keepTail = false;
    // libcups' user before this transfer, given back when it ends.
    QByteArray m_userBefore;
    // A fetch succeeded: the server lets this user read, so a refused store is about storing.
    bool m_readOk = false;
    // The last connection failed because nothing listens there.
    bool m_nobodyListens = false;
    // Read by httpConnect2 while it waits; set by cancel().
    int m_cancelConnect = 0;
    bool m_cancelled = false;
    int m_silenceLimit = 10000;
    QElapsedTimer m_requestTimer;
    QElapsedTimer m_silenceTimer;
    std::atomic<bool> m_gaveUp{false};
    bool m_abandoned = false;
    // libcups only asks onTimeout() after a second of silence, so a server that trickles
    // a byte now and then is never asked about; this thread ends such a request at the
    // deadline by shutting its socket down.
    std::thread m_watchdog;
    std::mutex m_watchdogMutex;
    std::condition_variable m_watchdogWake;
    bool m_requestEnded = false;
};
