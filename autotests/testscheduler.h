// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The private schedulers of the tests. The test command starts "open" (anyone on loopback
// may read and write the configuration) and "auth" (reading and writing it needs the test
// user's password) before the tests and stops them afterwards; a test that breaks a
// scheduler starts a fresh one of its own with start().

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <cups/cups.h>

namespace TestScheduler
{
inline const char *testUser()
{
    return "zarvocupstest";
}

inline const char *testPassword()
{
    return "Zarvo-Test-1";
}

inline QString directory(const QString &name)
{
    return QDir(QStringLiteral(CUPSD_TEST_DIR)).filePath(name);
}

inline QString configPath(const QString &name)
{
    return QDir(directory(name)).filePath(QStringLiteral("cupsd.conf"));
}

inline int port(const QString &name)
{
    QFile file(QDir(directory(name)).filePath(QStringLiteral("port")));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return file.readAll().trimmed().toInt();
}

inline QByteArray address(const QString &name)
{
    return "127.0.0.1:" + QByteArray::number(port(name));
}

/** Makes libcups talk to the named scheduler. */
inline void use(const QString &name)
{
    cupsSetServer(address(name).constData());
}

inline QByteArray serverFile(const QString &name)
{
    QFile file(configPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** Replaces the file the scheduler serves, without a reload: GET reads it from disk. */
inline bool setServerFile(const QString &name, const QByteArray &text)
{
    QFile file(configPath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

/** The listen line the scheduler needs to stay reachable after it reloads a stored file. */
inline QByteArray listenLine(const QString &name)
{
    return "Listen " + address(name) + "\n";
}

/** Fetches the file with a plain libcups GET; empty when that fails. */
/**
 * A small file for the "open" scheduler: its listen line, a commented "/" location that lets
 * loopback in and an open default policy, then `extra`.
 */
inline QByteArray openServerText(const QByteArray &extra = QByteArray())
{
    return "# Test server\n" + listenLine(QStringLiteral("open"))
        + "Browsing No\nWebInterface No\n# who may do what\n<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
        + extra;
}

inline QByteArray fetch(const QString &name)
{
    http_t *http = httpConnect2("127.0.0.1", port(name), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (!http) {
        return QByteArray();
    }
    QTemporaryFile file;
    file.open();
    file.close();
    const http_status_t status = cupsGetFile(http, "/admin/conf/cupsd.conf", QFile::encodeName(file.fileName()).constData());
    httpClose(http);
    if (status != HTTP_STATUS_OK || !file.open()) {
        return QByteArray();
    }
    return file.readAll();
}

/** After a store the scheduler reloads and drops its connections; wait until it answers again. */
inline bool waitUntilServing(const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (!fetch(name).isEmpty()) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

inline bool run(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(CUPSD_FIXTURE), arguments);
    return script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

/** Starts a fresh scheduler of the given name (stopping one that runs there). */
inline bool start(const QString &name, bool withPassword = false)
{
    QStringList arguments{QStringLiteral("start"), directory(name)};
    if (withPassword) {
        arguments << QStringLiteral("%1:%2").arg(QLatin1String(testUser()), QLatin1String(testPassword()));
    }
    return run(arguments);
}

inline bool stop(const QString &name)
{
    return run({QStringLiteral("stop"), directory(name)});
}

/** A scheduler of a test's own, stopped when the test leaves its scope on every path. */
class Own
{
public:
    explicit Own(const QString &name, bool withPassword = false)
        : m_name(name)
        , m_started(start(name, withPassword))
    {
    }
    ~Own()
    {
        stop(m_name);
    }
    Own(const Own &) = delete;
    Own &operator=(const Own &) = delete;
    bool started() const
    {
        return m_started;
    }

private:
    QString m_name;
    bool m_started;
};

inline bool isRunning(const QString &name)
{
    QFile file(QDir(directory(name)).filePath(QStringLiteral("pid")));
    return file.open(QIODevice::ReadOnly) && QDir(QStringLiteral("/proc/") + QString::fromLatin1(file.readAll().trimmed())).exists();
}
}
