// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

/**
 * Who may do what on a scheduler that runs a given cupsd.conf, decided the way cupsd 2.4
 * decides it: the file is read line by line as the scheduler reads it (split at any white
 * space, only the first "#" starts a comment), the request's location is the longest path
 * that covers its method, a queue's operations go to the first limit of its policy that
 * names them (or the first "All"), and each rule is judged with its Order, Allow, Deny,
 * Satisfy, AuthType and Require lines, this computer always passing the address check.
 *
 * One value per file; any thread may ask.
 */
class AccessModel
{
public:
    /** What a client asks for. */
    enum class Question {
        Print, ///< Print-Job on a queue (POST /printers/QUEUE)
        CancelOther, ///< Cancel-Job of another user's job on a queue (POST /jobs/)
        Pause, ///< Pause-Printer on a queue (POST /admin/)
        AddModify, ///< CUPS-Add-Modify-Printer on an existing queue (POST /admin/)
        Web, ///< GET /
        ConfRead, ///< GET /admin/conf/cupsd.conf
        ConfWrite, ///< PUT /admin/conf/cupsd.conf
        LogRead, ///< GET /admin/log/error_log
    };
    static QList<Question> allQuestions();
    static bool isQueueQuestion(Question question);
    /** "print:office", "web", "conf-write". */
    static QString questionKey(Question question, const QString &queue = QString());
    /** The key's question; false when `key` names none. */
    static bool questionFromKey(const QString &key, Question *question, QString *queue);

    enum class Verdict {
        Allowed, ///< the scheduler lets the request through without asking who it is
        SignIn, ///< after the user signs in, if they are among `names` (any valid user when empty)
        Refused,
        Unreachable, ///< no Listen or Port line takes the client's connection
    };

    struct Answer {
        Verdict verdict = Verdict::Refused;
        /** Who may sign in: users and "@group"s; empty for any valid user. */
        QStringList names;
        /** The sign-in wants a Kerberos ticket (AuthType Negotiate): a password will not do. */
        bool kerberos = false;
        /** Refused because no limit of the policy names the operation (the scheduler then fails every such request). */
        bool noLimit = false;
        /**
         * The rule that asks has no AuthType: the scheduler takes the user name an IPP request
         * gives, without a password, and asks for one only when that name is not let in.
         */
        bool byName = false;
        /**
         * On the local socket the scheduler takes the client's peer credentials as its
         * sign-in, with no password; it does so only where the request has a location
         * (cupsdAuthorize), and for a PUT from root only.
         */
        bool peerCredentials = false;
        /** The file's lines that decided, numbered from 1. */
        QList<int> lines;
        /** "allowed", "sign-in:valid-user", "sign-in:alice,@staff", "sign-in:kerberos:valid-user", "refused", "unreachable". */
        QString text() const;
    };

    /** Someone asking: no user, or a user the scheduler can check. */
    struct User {
        QString name; ///< empty: nobody who could sign in
        QStringList groups; ///< the groups the user is a member of
    };

    /** A network of the server's own (what "@LOCAL" and "@IF(name)" match). */
    struct Network {
        QString interfaceName;
        QString cidr; ///< "192.0.2.0/24", "2001:db8:1::/64"
    };

    struct Client {
        /** The client's address ("192.0.2.10", "2001:db8::7", "127.0.0.1"); ignored for a socket. */
        QString address;
        /** The client connects through the scheduler's domain socket (`via` is its path). */
        bool socket = false;
        /** Where it connects: "192.0.2.1:631", "[2001:db8:1::1]:631", a socket path; empty: to whatever the file listens on. */
        QString via;
        QList<Network> localNetworks;
        User user;
        /** The client starts every connection with TLS (libcups' Encryption Always): it can use an SSLListen address. */
        bool encryptsAlways = false;
        /** The scheduler's SystemGroup (cups-files.conf); Debian's default. */
        QStringList systemGroups{QStringLiteral("lpadmin"), QStringLiteral("sys"), QStringLiteral("root")};
    };

    struct Queue {
        QString name;
        /** The queue's operation policy; empty: the file's default policy. */
        QString policy;
    };

    /** The model of `bytes`, a whole cupsd.conf. */
    static AccessModel fromData(const QByteArray &bytes);

    Answer ask(Question question, const Client &client, const Queue &queue = Queue()) const;

    /** Whether some Listen, Port, SSLListen or SSLPort line takes a connection from `client` to its `via`. */
    bool reachable(const Client &client, QList<int> *lines = nullptr) const;

    /** The policy a queue naming `policy` follows (names compare without regard to case); empty for the built-in default. */
    QString effectivePolicy(const QString &policy) const;
    /** The operations (of `Print-Job`, `Cancel-Job`, `Pause-Printer`, `CUPS-Add-Modify-Printer`) that no limit of `policy` names. */
    QStringList unnamedOperations(const QString &policy) const;
    /** The lines whose Allow, Deny or Require values the scheduler loses (see Rule::sharedLists). */
    QList<int> lostLines() const;

    /** Whether the file has a policy of that name (without regard to case). */
    bool hasPolicy(const QString &policy) const;

    struct Mask {
        /** Lost: a value the scheduler does not keep (see Rule::sharedLists); it matches nothing. */
        enum Kind { Name, Ip, Interface, Lost } kind = Ip;
        QString name;
        std::array<quint32, 4> ip{};
        std::array<quint32, 4> mask{};
        int line = 0;
    };

    /** A location or a policy's limit as the scheduler keeps it. */
    struct Rule {
        QString path; ///< a location's path; empty in a policy
        unsigned methods = 127; ///< for a location: the methods it governs
        QList<int> operations; ///< for a policy's limit: the IPP operation codes it names, 0 for "All"
        bool orderDenyAllow = true; ///< no Order line: allow unless denied
        QList<Mask> allow;
        QList<Mask> deny;
        int type = 0; ///< -1 default, 0 none, 1 basic, 2 negotiate
        int level = 0; ///< 0 anonymous, 1 user, 2 group
        bool satisfyAll = true;
        QStringList names;
        QList<int> lines;
        /**
         * Which of allow, deny and names a <Limit> of a location took over from the lines
         * before it (1, 2, 4). cupsd 2.4 copies them without their copy function, so a value
         * a limit adds to such a list is kept as a pointer to memory it reuses: it never
         * matches as written (found by asking the scheduler).
         */
        int sharedLists = 0;
        QList<int> lostLines;
    };

    struct Listener {
        enum Kind { V4, V6, Socket } kind = V4;
        bool any = false;
        std::array<quint32, 4> ip{};
        QString path;
        QString host; ///< a name the model cannot resolve
        int port = 0;
        bool ssl = false; ///< SSLListen, SSLPort: TLS from the first byte
        int line = 0;
    };

private:
    struct Policy {
        QString name;
        QList<Rule> limits;
    };
    const Rule *findLocation(const QString &path, unsigned method) const;
    const Rule *findPolicyOp(const Policy &policy, int operation) const;
    const Policy *findPolicy(const QString &name) const;
    const Policy &queuePolicy(const QString &name) const;

    QList<Rule> m_locations;
    QList<Policy> m_policies;
    Policy m_builtInDefault;
    QString m_defaultPolicy;
    int m_defaultAuthType = 1;
    QList<Listener> m_listeners;
    QString m_serverName;
    QStringList m_serverAliases;
};
