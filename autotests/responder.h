// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A listener on loopback for faults a real scheduler does not produce: a wrong status, a
// body cut short, a server that trickles or stays silent. It runs in a thread of its own,
// since the page blocks the test's thread while it talks.

#include <QAtomicInt>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Responder
{
public:
    /**
     * Called with each complete request head (and what followed it so far); writes the
     * answer on the socket, or closes it. `stopped` turns true when the test is done.
     */
    using Handler = std::function<void(QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &stopped)>;

    explicit Responder(Handler handler)
    {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, handler, &ready]() {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            m_port = server.serverPort();
            ready.release();
            const std::function<bool()> stopped = [this]() {
                return m_stop.loadRelaxed() != 0;
            };
            // Every open connection is served in turn, so that one a client opened and left
            // idle (libcups may open more than one while it reconnects) holds up no other.
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            std::vector<QByteArray> pending;
            while (!stopped()) {
                if (server.waitForNewConnection(sockets.empty() ? 50 : 1)) {
                    while (server.hasPendingConnections()) {
                        sockets.emplace_back(server.nextPendingConnection());
                        pending.emplace_back();
                    }
                }
                for (size_t i = 0; i < sockets.size() && !stopped();) {
                    QTcpSocket &socket = *sockets[i];
                    if (socket.state() != QAbstractSocket::ConnectedState) {
                        sockets.erase(sockets.begin() + long(i));
                        pending.erase(pending.begin() + long(i));
                        continue;
                    }
                    if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5)) {
                        const QByteArray data = socket.readAll();
                        pending[i] += data;
                        {
                            QMutexLocker locker(&m_mutex);
                            m_request += data;
                        }
                        if (pending[i].indexOf("\r\n\r\n") >= 0) {
                            const QByteArray request = pending[i];
                            pending[i].clear();
                            handler(socket, request, stopped);
                            if (socket.state() == QAbstractSocket::ConnectedState) {
                                socket.waitForBytesWritten(1000);
                            }
                        }
                    }
                    ++i;
                }
            }
        }));
        m_thread->start();
        ready.acquire();
    }

    /** Answers a GET with `getAnswer` and everything else with `answer`; empty means silence. */
    static Handler replies(const QByteArray &answer, const QByteArray &getAnswer = QByteArray())
    {
        return [answer, getAnswer](QTcpSocket &socket, const QByteArray &request, const std::function<bool()> &) {
            const QByteArray reply = request.startsWith("GET ") ? getAnswer : answer;
            if (!reply.isEmpty()) {
                socket.write(reply);
            }
        };
    }

    /** A 200 answer to a GET with the given body. */
    static QByteArray fileAnswer(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    ~Responder()
    {
        m_stop.storeRelaxed(1);
        m_thread->wait();
    }

    QByteArray address() const
    {
        return "127.0.0.1:" + QByteArray::number(m_port.load());
    }

    /** Everything the clients sent so far. */
    QByteArray request()
    {
        QMutexLocker locker(&m_mutex);
        return m_request;
    }

private:
    std::unique_ptr<QThread> m_thread;
    QAtomicInt m_stop;
    QMutex m_mutex;
    QByteArray m_request;
    // Written on the thread before it lets the constructor go on: an atomic, so that the
    // order is plain also where the semaphore between them is not seen (ThreadSanitizer).
    std::atomic<quint16> m_port{0};
};
