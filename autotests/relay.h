// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A relay on loopback between the page and a real scheduler, for what happens on the way:
// an answer that never comes back, one that comes late, a request that never arrives, or
// something done on the server just before a request reaches it. Everything else passes
// unchanged, in both directions. It runs in a thread of its own, since the page blocks the
// test's thread while it talks.

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Relay
{
public:
    struct Rule {
        enum Answer {
            Pass,
            /** The request reaches the server; its answer is dropped and the client's connection closed. */
            Drop,
            /** The request never reaches the server; the client's connection is closed 2 s after it began. */
            Swallow,
            /** The answer is held back `delay` milliseconds. */
            Delay,
        };
        Answer answer = Pass;
        int delay = 0;
        /** What the client sends after the request's first bytes (its body) is held back this long. */
        int bodyDelay = 0;
        /** Done before the request goes on to the server (on the relay's thread). */
        std::function<void()> before;
    };
    /** Called with the first bytes of each request ("PUT /admin/conf/cupsd.conf HTTP/1.1..."). */
    using Rules = std::function<Rule(const QByteArray &head)>;

    Relay(quint16 serverPort, Rules rules)
    {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, serverPort, rules, &ready]() {
            QTcpServer listener;
            listener.listen(QHostAddress::LocalHost);
            m_port = listener.serverPort();
            ready.release();
            std::vector<std::unique_ptr<Pair>> pairs;
            while (!m_stop.loadRelaxed()) {
                if (listener.waitForNewConnection(pairs.empty() ? 20 : 1)) {
                    while (listener.hasPendingConnections()) {
                        auto pair = std::make_unique<Pair>();
                        pair->client.reset(listener.nextPendingConnection());
                        pair->server = std::make_unique<QTcpSocket>();
                        pair->server->connectToHost(QHostAddress::LocalHost, serverPort);
                        if (!pair->server->waitForConnected(3000)) {
                            pair->client->abort();
                            continue;
                        }
                        pairs.push_back(std::move(pair));
                    }
                }
                for (size_t i = 0; i < pairs.size();) {
                    if (!serve(*pairs[i], rules)) {
                        pairs.erase(pairs.begin() + long(i));
                        continue;
                    }
                    ++i;
                }
            }
        }));
        m_thread->start();
        ready.acquire();
    }

    ~Relay()
    {
        m_stop.storeRelaxed(1);
        m_thread->wait();
    }

    quint16 port() const
    {
        return m_port;
    }

private:
    struct Pair {
        std::unique_ptr<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> server;
        Rule rule;
        QByteArray held;
        QElapsedTimer heldSince;
        QByteArray body;
        QElapsedTimer headSent;
        QElapsedTimer swallowing;
    };

    static bool isRequestStart(const QByteArray &data)
    {
        return data.startsWith("GET ") || data.startsWith("PUT ") || data.startsWith("POST ") || data.startsWith("HEAD ") || data.startsWith("OPTIONS ");
    }

    // Moves what either side sent; false once the pair is done with.
    static bool serve(Pair &pair, const Rules &rules)
    {
        QTcpSocket &client = *pair.client;
        QTcpSocket &server = *pair.server;
        if (pair.swallowing.isValid()) {
            // What the client sends is read and forgotten; then its connection ends.
            client.waitForReadyRead(1);
            client.readAll();
            if (pair.swallowing.elapsed() > 2000) {
                client.abort();
                server.abort();
                return false;
            }
            return true;
        }
        if (client.bytesAvailable() > 0 || client.waitForReadyRead(1)) {
            const QByteArray data = client.readAll();
            if (isRequestStart(data)) {
                pair.rule = rules(data);
                pair.headSent.start();
                if (pair.rule.before) {
                    pair.rule.before();
                }
                if (pair.rule.answer == Rule::Swallow) {
                    pair.swallowing.start();
                    return true;
                }
                server.write(data);
                server.waitForBytesWritten(1000);
            } else if (pair.rule.bodyDelay > 0) {
                pair.body += data;
            } else {
                server.write(data);
                server.waitForBytesWritten(1000);
            }
        }
        if (!pair.body.isEmpty() && pair.headSent.elapsed() >= pair.rule.bodyDelay) {
            server.write(pair.body);
            server.waitForBytesWritten(1000);
            pair.body.clear();
        }
        if (server.bytesAvailable() > 0 || server.waitForReadyRead(1)) {
            const QByteArray data = server.readAll();
            const bool final = data.startsWith("HTTP/") && !data.startsWith("HTTP/1.1 100 ") && !data.startsWith("HTTP/1.0 100 ");
            if (pair.rule.answer == Rule::Drop && (final || !pair.held.isEmpty())) {
                client.abort();
                server.abort();
                return false;
            }
            if (pair.rule.answer == Rule::Delay) {
                if (pair.held.isEmpty()) {
                    pair.heldSince.start();
                }
                pair.held += data;
            } else {
                client.write(data);
                client.waitForBytesWritten(1000);
            }
        }
        if (!pair.held.isEmpty() && pair.heldSince.elapsed() >= pair.rule.delay) {
            client.write(pair.held);
            client.waitForBytesWritten(1000);
            pair.held.clear();
            pair.rule = Rule();
        }
        if (client.state() != QAbstractSocket::ConnectedState || (server.state() != QAbstractSocket::ConnectedState && pair.held.isEmpty())) {
            client.disconnectFromHost();
            server.disconnectFromHost();
            return false;
        }
        return true;
    }

    std::unique_ptr<QThread> m_thread;
    QAtomicInt m_stop;
    // Written on the thread before it lets the constructor go on: an atomic, so that the
    // order is plain also where the semaphore between them is not seen (ThreadSanitizer).
    std::atomic<quint16> m_port{0};
};
