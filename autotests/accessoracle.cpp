// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The scheduler as the judge of the access model: for every file of a generated table and of
// the corpus, a real cupsd runs the file and real CUPS clients at real addresses ask it every
// question the model answers, with no credentials, as an ordinary user and as an
// administrator; any answer of the model that the scheduler contradicts fails the test.
// Runs inside the server's network namespace that access-oracle.sh makes:
//   accessoracle WORK PROBE CORPUS LAN-NAMESPACE FAR-NAMESPACE INTERFACE [FILTER]

#include "config/accessmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cups/cups.h>

#include <csignal>
#include <cstdio>

namespace
{
// Checks an access model against a running CUPS scheduler, file by file. Each case, whether
// generated from combinations of listen lines, locations, limits and policies or read from the
// corpus, first runs under an open set-up configuration that creates jobs of another user on a
// stopped queue. The scheduler is then restarted on the case's file. For every question, place and
// person, the model's answer is compared with what a probe process reports from the matching
// network namespace, and the probe's first answer field must be one the model's verdict permits.
// Answers shaped by TLS to an IPv6 literal or by a PUT on the socket count as undecided; any
// difference is printed and makes the exit status 1.
const char *const userPassword = "Zarvo-Access-1";
// The socket a socket client uses when the file names none in a Listen or Port line; socketOf
// falls back to it.
const char *const socketPath = "/run/cups/cups.sock";

// One configuration to test: its name for reports and filtering, the cupsd.conf bytes, and the
// policy the queue is given.
struct Case {
    QString name;
    QByteArray text;
    // Written as the OpPolicy line of printers.conf by Scheduler::start and passed to the model as
    // the queue's policy, so both judge the same queue.
    QString queuePolicy; ///< OpPolicy of the queue "office"; empty: none in printers.conf
};

// Where a client asks from; probeSet picks which of the three probe sets in main runs the
// question, so the request really comes from that namespace.
struct Place {
    QString name;
    QString address;
    // True for the local socket, in which case the address is empty and via is taken from the file
    // by socketOf.
    bool socket;
    // The address and port a TCP client dials; the model uses it to tell which Listen line accepts
    // the connection.
    QString via;
    int probeSet; ///< 0 the server's own namespace, 1 the local network, 2 elsewhere
};

// A client identity; groups go to the model as the user's groups, and hasPassword decides whether
// the probe gets the shared password or "-".
struct Person {
    QString name;
    QStringList groups;
    bool hasPassword;
};

// The three identities every question is asked as: one without a password, an ordinary user, and a
// user in the group that main passes to the model as the system group.
const QList<Person> &people()
{
    // Built once on first call; the order fixes the person index p used in main to pick a probe
    // from each set.
    static const QList<Person> list{
        {QStringLiteral("zarvoanon"), {QStringLiteral("zarvoanon")}, false},
        {QStringLiteral("zarvouser"), {QStringLiteral("zarvouser"), QStringLiteral("zarvostaff")}, true},
        {QStringLiteral("zarvoadmin"), {QStringLiteral("zarvoadmin"), QStringLiteral("zarvoadmins")}, true},
    };
    return list;
}

// ---- the generated table ----------------------------------------------------------------

const QStringList listens{
    QStringLiteral("Listen 192.0.2.1:631\nListen 127.0.0.1:631\nListen /run/cups/cups.sock"),
    QStringLiteral("Port 631\nListen /run/cups/cups.sock"),
    QStringLiteral("Listen *:631"),
    QStringLiteral("Listen [::]:631\nListen /run/cups/cups.sock"),
    QStringLiteral("Listen localhost:631\nListen /run/cups/cups.sock"),
    QStringLiteral("Listen\t*:631\nListen\t/run/cups/cups.sock"),
    QStringLiteral("Listen [2001:db8:1::1]:631\nListen 192.0.2.1\nListen /run/cups/cups.sock"),
    QStringLiteral("Listen 0.0.0.0:631\nListen 10.99.99.99:6741:631\nListen /run/cups/cups.sock"),
};
// An empty string in any factor list means the directive is left out; rules() drops it with
// removeAll.
const QStringList orders{QString(), QStringLiteral("Order allow,deny"), QStringLiteral("Order deny,allow"), QStringLiteral("Order Deny,Allow")};
const QStringList hosts{
    QString(),
    QStringLiteral("Allow all"),
    QStringLiteral("Allow @LOCAL"),
    QStringLiteral("Allow 192.0.2.10"),
    QStringLiteral("Allow from all"),
    QStringLiteral("Allow fromall"),
    QStringLiteral("Allow 10.1.1.1 all"),
    QStringLiteral("Deny all\nAllow 192.0.2.10"),
    QStringLiteral("Allow\t@LOCAL"),
    QStringLiteral("Allow [2001:db8:1::]/64"),
    QStringLiteral("Allow 198.51.100.0/255.255.255.0"),
    QStringLiteral("Deny 192.0.2.0/24"),
    QStringLiteral("Allow 192.0.2.0/24\nDeny 192.0.2.10"),
    QStringLiteral("Allow localhost"),
    QStringLiteral("Allow @IF(IFNAME)"),
    QStringLiteral("Deny from 198.51.100.7"),
    QStringLiteral("Allow 192.0.2.*\nAllow .100.7"),
    QStringLiteral("Allow *"),
    QStringLiteral("Deny *\nAllow 192.0.2.10"),
};
// The factor lists are multiplied in ruleCombinations: 4 orders, 19 host lines, 3 satisfies, 5
// auth types and 8 require lines give 9120 combinations.
const QStringList satisfies{QString(), QStringLiteral("Satisfy any"), QStringLiteral("Satisfy all")};
const QStringList authTypes{QString(),
                            QStringLiteral("AuthType None"),
                            QStringLiteral("AuthType Basic"),
                            QStringLiteral("AuthType Default"),
                            QStringLiteral("AuthType Negotiate")};
const QStringList requireLines{
    QString(),
    QStringLiteral("Require valid-user"),
    QStringLiteral("Require user zarvouser"),
    QStringLiteral("Require user @SYSTEM"),
    QStringLiteral("Require group zarvoadmins"),
    QStringLiteral("Require user @zarvostaff"),
    QStringLiteral("Require user nosuchuser"),
    QStringLiteral("Require user @OWNER @SYSTEM"),
};

// One combination of the rule factors, picked by `index` in mixed radix.
QString rules(quint64 index, const QString &interface)
{
    // Each factor takes the current index modulo its list size, then divides the index by that
    // size, like reading digits of a mixed-radix number. Index 5 picks orders[1] (5 % 4 = 1,
    // leaving 1), then hosts[1] (1 % 19 = 1, leaving 0), then empty entries for the rest, giving
    // "Order allow,deny\nAllow all".
    QStringList lines;
    const auto pick = [&index](const QStringList &values) {
        const QString value = values.at(int(index % quint64(values.size())));
        index /= quint64(values.size());
        return value;
    };
    lines << pick(orders) << pick(hosts) << pick(satisfies) << pick(authTypes) << pick(requireLines);
    // Empty picks would otherwise leave blank lines, and an all-empty pick yields an empty body.
    lines.removeAll(QString());
    // The interface name is put in only after joining, so the one host line with the placeholder
    // names the interface that main was given.
    return lines.join(QLatin1Char('\n')).replace(QStringLiteral("IFNAME"), interface);
}

quint64 ruleCombinations()
{
    return quint64(orders.size()) * quint64(hosts.size()) * quint64(satisfies.size()) * quint64(authTypes.size()) * quint64(requireLines.size());
}

// Wraps body lines between a head and tail, indenting every body line by two spaces. For example,
// a "<Limit All>" head with body "Order allow,deny\nAllow all" becomes "<Limit All>\n  Order
// allow,deny\n  Allow all\n</Limit>\n".
QString block(const QString &head, const QString &body, const QString &tail)
{
    QString indented = body;
    indented.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    return head + QStringLiteral("\n  ") + indented + QLatin1Char('\n') + tail + QLatin1Char('\n');
}

QList<Case> generatedCases(const QString &interface, int count)
{
    QList<Case> cases;
    // With 9120 combinations and a stride of 7919, which shares no factor with 9120, the sequence
    // visits every combination before repeating; the first call gives (11 + 7919) % 9120 = 7930.
    const quint64 all = ruleCombinations();
    // Steps through the combinations with a stride prime to their number, so that every
    // value of every factor turns up, in ever new company.
    const quint64 stride = 7919;
    quint64 next = 11;
    const auto nextRules = [&]() {
        next = (next + stride) % all;
        return rules(next, interface);
    };
    // Only /admin/conf gets a nested Limit or LimitExcept, chosen by i % 5; the lower-case "Limit
    // get" entry tests method-name case.
    const QStringList limitWrappers{QString(),
                                    QStringLiteral("Limit PUT"),
                                    QStringLiteral("LimitExcept GET"),
                                    QStringLiteral("Limit GET POST"),
                                    QStringLiteral("Limit get")};
    for (int i = 0; i < count; ++i) {
        // Each file starts from the same fixed header, so the web interface is on and only
        // warnings are logged.
        QString text = QStringLiteral("# generated access case %1\nLogLevel warn\nWebInterface Yes\n").arg(i);
        // The listen set cycles with i, so case 8 uses the same listen lines as case 0.
        text += listens.at(i % listens.size()) + QLatin1Char('\n');
        // Cases 4, 13, 22 and so on set a default auth type, so "AuthType Default" lines resolve
        // to Basic there.
        if (i % 9 == 4) {
            text += QStringLiteral("DefaultAuthType Basic\n");
        }
        for (const QString &path : {QStringLiteral("/"), QStringLiteral("/admin"), QStringLiteral("/admin/conf"), QStringLiteral("/admin/log")}) {
            // Path lengths are 1, 6, 11 and 10, so for i = 2 the root location is skipped (2 + 1 =
            // 3), and for i = 4 /admin is skipped (4 + 6 = 10, 10 % 7 = 3).
            if ((i + path.size()) % 7 == 3) {
                continue; // a location left out
            }
            // Every path other than /admin/conf, and /admin/conf whenever i % 5 == 0, gets the
            // flat form with a single rules block.
            const QString wrapper = path == QLatin1String("/admin/conf") ? limitWrappers.at(i % limitWrappers.size()) : QString();
            if (wrapper.isEmpty()) {
                text += block(QStringLiteral("<Location %1>").arg(path), nextRules(), QStringLiteral("</Location>"));
            } else {
                // The closing tag uses only the wrapper's first word, so "Limit GET POST" closes
                // with "</Limit>". The nested block is trimmed so its trailing newline does not
                // become an empty indented line.
                const QString name = wrapper.section(QLatin1Char(' '), 0, 0);
                text += block(QStringLiteral("<Location %1>").arg(path),
                              nextRules() + QLatin1Char('\n')
                                  + block(QStringLiteral("<%1>").arg(wrapper), nextRules(), QStringLiteral("</%1>").arg(name)).trimmed(),
                              QStringLiteral("</Location>"));
            }
        }
        // Cases where i % 5 == 2 add a location for the queue path written in capitals, while the
        // queue is named in lower case.
        if (i % 5 == 2) {
            // The queue's own path, compared without regard to case.
            text += block(QStringLiteral("<Location /printers/OFFICE>"), nextRules(), QStringLiteral("</Location>"));
        }
        QString policy;
        // Most cases point the queue at the "probe" policy; the switch overrides this for the
        // case-folded, default and missing-policy variants.
        QString queuePolicy = QStringLiteral("probe");
        // The eight branches cycle with i, so each policy shape appears once in every eight cases.
        switch (i % 8) {
        case 0:
        case 1:
        case 2:
            // A limit per operation, and one for all the others.
            for (const char *operation : {"Print-Job Create-Job", "Cancel-Job", "Pause-Printer", "CUPS-Add-Modify-Printer"}) {
                policy += block(QStringLiteral("<Limit %1>").arg(QLatin1String(operation)), nextRules(), QStringLiteral("</Limit>"));
            }
            policy += block(QStringLiteral("<Limit All>"), nextRules(), QStringLiteral("</Limit>"));
            break;
        case 3:
            // One limit only: the scheduler fails every operation it does not name.
            policy += block(QStringLiteral("<Limit Cancel-Job>"), QStringLiteral("AuthType Default\nRequire user @OWNER @SYSTEM"), QStringLiteral("</Limit>"));
            break;
        case 4:
            policy += block(QStringLiteral("<Limit All>"), nextRules(), QStringLiteral("</Limit>"));
            // The queue names the policy in capitals while the file declares it in lower case, so
            // the policy must be matched without regard to case.
            queuePolicy = QStringLiteral("PROBE");
            break;
        case 5:
            // A later limit naming an operation again has no effect.
            policy += block(QStringLiteral("<Limit Print-Job Pause-Printer>"), nextRules(), QStringLiteral("</Limit>"));
            policy += block(QStringLiteral("<Limit Print-Job Cancel-Job>"), nextRules(), QStringLiteral("</Limit>"));
            policy += block(QStringLiteral("<Limit All>"), nextRules(), QStringLiteral("</Limit>"));
            break;
        case 6:
            // The queue carries no OpPolicy line, so it gets whatever DefaultPolicy names, here
            // the probe policy in mixed case.
            queuePolicy = QString(); // the default policy, named by DefaultPolicy
            text += QStringLiteral("DefaultPolicy Probe\n");
            policy += block(QStringLiteral("<Limit Print-Job CUPS-Add-Modify-Printer>"), nextRules(), QStringLiteral("</Limit>"));
            policy += block(QStringLiteral("<Limit All>"), nextRules(), QStringLiteral("</Limit>"));
            break;
        case 7:
            // No policy block is added for this case; the queue names a policy the file never
            // declares.
            queuePolicy = QStringLiteral("missing"); // a policy the file lacks: the default
            break;
        }
        // Case 7 adds nothing to policy, so no "probe" policy is written for it.
        if (!policy.isEmpty()) {
            text += block(QStringLiteral("<Policy probe>"), policy.trimmed(), QStringLiteral("</Policy>"));
        }
        // Every third case also overrides the default policy with one Limit All block.
        if (i % 3 == 0) {
            text += block(QStringLiteral("<Policy default>"),
                          block(QStringLiteral("<Limit All>"), nextRules(), QStringLiteral("</Limit>")).trimmed(),
                          QStringLiteral("</Policy>"));
        }
        // Names are padded to three digits, as in generated-007, so they sort in order and a
        // filter can pick one exactly.
        cases << Case{QStringLiteral("generated-%1").arg(i, 3, 10, QLatin1Char('0')), text.toUtf8(), queuePolicy};
    }
    return cases;
}

// ---- the scheduler ----------------------------------------------------------------------

class Scheduler
{
public:
    // Works in the given directory, which must already hold cups-files.conf, since every start and
    // check passes it with -s.
    explicit Scheduler(const QString &dir)
        : m_dir(dir)
    {
    }
    // Stops any running cupsd so that no scheduler outlives the test.
    ~Scheduler()
    {
        stop();
    }

    // Restarts cupsd on the given configuration. Returns false only when the process cannot be
    // started at all; *runs then tells whether it came up listening, and the caller needs both.
    bool start(const QByteArray &conf, const QString &queuePolicy, bool *runs)
    {
        // Any earlier scheduler is stopped first, so only one process listens and the readiness
        // check counts its sockets alone.
        stop();
        // The old error log is removed so that log() and the SNI count see only this run.
        QFile::remove(m_dir + QStringLiteral("/log/error_log"));
        writeFile(QStringLiteral("cupsd.conf"), conf);
        // The queue is stopped yet accepting, so jobs created for cancelling stay queued instead
        // of printing.
        QByteArray printers =
            "<Printer office>\nState Stopped\nStateMessage held for the access tests\nAccepting Yes\nShared Yes\nDeviceURI file:///dev/null\n";
        if (!queuePolicy.isEmpty()) {
            printers += "OpPolicy " + queuePolicy.toUtf8() + "\n";
        }
        printers += "ErrorPolicy stop-printer\n</Printer>\n";
        writeFile(QStringLiteral("printers.conf"), printers);
        m_process.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        // -f keeps cupsd in the foreground, so QProcess tracks the scheduler itself and stop() can
        // signal it.
        m_process.setArguments({QStringLiteral("-f"),
                                QStringLiteral("-c"),
                                m_dir + QStringLiteral("/cupsd.conf"),
                                QStringLiteral("-s"),
                                m_dir + QStringLiteral("/cups-files.conf")});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            return false;
        }
        *runs = waitUntilListening();
        return true;
    }

    // Ready once it listens (the only process of this namespace that does), or gone.
    bool waitUntilListening()
    {
        QElapsedTimer timer;
        timer.start();
        // Readiness means the count of listening sockets reported by ss is nonzero and the same on
        // three polls in a row: the first poll sets last, and the next two raise stable to 1 and
        // then 2.
        int last = -1;
        int stable = 0;
        while (timer.elapsed() < 8000) {
            // (Waiting lets QProcess notice an exit, which its state alone would not show.)
            if (m_process.state() != QProcess::Running || m_process.waitForFinished(0)) {
                return false;
            }
            QProcess ss;
            // -H omits the header, and -l, -n, -t and -x list listening TCP and Unix sockets
            // numerically, one per line, so the line count is the number of listening sockets.
            ss.start(QStringLiteral("ss"), {QStringLiteral("-Hlntx")});
            ss.waitForFinished(3000);
            const int count = ss.readAllStandardOutput().count('\n');
            stable = count > 0 && count == last ? stable + 1 : 0;
            last = count;
            if (stable >= 2) {
                return true;
            }
            // Also serves as the 50 ms pause between polls, returning false at once if cupsd exits
            // meanwhile.
            if (m_process.waitForFinished(50)) {
                return false;
            }
        }
        // After eight seconds without a stable count, a still running scheduler is taken as ready.
        return m_process.state() == QProcess::Running;
    }

    // Sends SIGTERM so cupsd can shut down in order, and kills it only if it has not ended after
    // ten seconds.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Returns the scheduler's error log, or an empty array when the file cannot be opened, for
    // example before cupsd has written it.
    QByteArray log() const
    {
        QFile file(m_dir + QStringLiteral("/log/error_log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A write that fails to open is silently skipped; start then runs cupsd on whatever file is
    // there.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
        }
    }

private:
    QString m_dir;
    QProcess m_process;
};

// The scheduler makes its TLS certificate on the first encrypted connection; made once here,
// no later question waits for it.
void makeCertificate()
{
    // Encryption is always requested with a 30-second timeout, long enough for the scheduler to
    // create its certificate; the connection is closed at once.
    http_t *http = httpConnect2("127.0.0.1", 631, nullptr, AF_INET, HTTP_ENCRYPTION_ALWAYS, 1, 30000, nullptr);
    if (http) {
        httpClose(http);
    }
}

// Jobs of another user to cancel: made under an open configuration, kept by the stopped queue.
QList<int> makeJobs(int count)
{
    // The purge runs as root through the admin resource on the open set-up configuration; its
    // response is discarded, and a failed connection simply skips it.
    QList<int> ids;
    // The jobs of earlier files go first: the scheduler keeps no more than 500.
    if (http_t *http = httpConnect2("127.0.0.1", 631, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr)) {
        cupsSetUser("root");
        ipp_t *request = ippNewRequest(IPP_OP_PURGE_JOBS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/office");
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
        ippDelete(cupsDoRequest(http, request, "/admin/"));
        httpClose(http);
    }
    // The jobs belong to a user who is none of the three people, so cancelling one tests rights
    // over another user's job.
    cupsSetUser("zarvoother");
    // Each job uses a fresh connection; a failed connection ends the loop early, and a response
    // without a job-id adds nothing, so the caller must check the count.
    for (int i = 0; i < count; ++i) {
        http_t *http = httpConnect2("127.0.0.1", 631, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
        if (!http) {
            return ids;
        }
        ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/office");
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "zarvoother");
        ipp_t *response = cupsDoRequest(http, request, "/printers/office");
        ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
        if (id) {
            ids << ippGetInteger(id, 0);
        }
        ippDelete(response);
        httpClose(http);
    }
    return ids;
}

// ---- the clients ------------------------------------------------------------------------

class Probe
{
public:
    // The prefix, for example "ip netns exec" with a namespace, goes first, so takeFirst makes its
    // first word the program and the probe runs inside that namespace. A person without a password
    // gets "-" in the password's place.
    Probe(const QString &program, const QStringList &prefix, const Person &person)
    {
        QStringList arguments = prefix;
        arguments << program << person.name << (person.hasPassword ? QString::fromLatin1(userPassword) : QStringLiteral("-"));
        m_process.setProgram(arguments.takeFirst());
        m_process.setArguments(arguments);
        // The probe's error output goes straight to the test's stderr, so only standard output
        // carries answers.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted(5000);
    }
    // Closing stdin tells the probe no more questions come; it is killed if it has not ended
    // within five seconds.
    ~Probe()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // Sends one tab-separated line and returns the answer without its id, or an "error" line when
    // the probe has ended or nothing matching arrives within 30 seconds.
    QString ask(const QString &question, const QString &target, const QString &queue, int job, const QString &body)
    {
        // Numbered, so that an answer that comes late is never taken for the next one's.
        const QString id = QString::number(++m_asked);
        // The first arg() fills fields 1 to 4, and the next two fill the job id and the body path,
        // in that order.
        const QByteArray line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n").arg(id, question, target, queue).arg(job).arg(body).toUtf8();
        m_process.write(line);
        m_process.waitForBytesWritten(5000);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            if (m_process.state() != QProcess::Running) {
                return QStringLiteral("error\tthe probe ended");
            }
            // Lines carrying any other id are read and dropped, so a reply that arrived after its
            // question timed out cannot be taken for this one.
            while (m_process.canReadLine()) {
                const QString answer = QString::fromUtf8(m_process.readLine()).trimmed();
                if (answer.section(QLatin1Char('\t'), 0, 0) == id) {
                    return answer.section(QLatin1Char('\t'), 1);
                }
            }
            m_process.waitForReadyRead(1000);
        }
        return QStringLiteral("error\tno answer from the probe");
    }

private:
    QProcess m_process;
    int m_asked = 0;
};

// What a client that behaves as libcups does may see when the model's answer is right.
QStringList expected(const AccessModel::Answer &answer, const Person &person, const Place &place, bool tlsOnly)
{
    // Returns every first field of the probe's answer that agrees with the model's verdict; main
    // counts a difference only when the observed field is none of them.
    switch (answer.verdict) {
    case AccessModel::Verdict::Unreachable:
        // Where only an SSLListen address takes it, a client in plain text connects and then
        // fails to talk: refused, in its words.
        return tlsOnly ? QStringList{QStringLiteral("unreachable"), QStringLiteral("refused")} : QStringList{QStringLiteral("unreachable")};
    case AccessModel::Verdict::Allowed:
        return {QStringLiteral("allowed")};
    case AccessModel::Verdict::Refused:
        // A refusal may show as a plain refusal or as a sign-in that the scheduler then refuses,
        // depending on whether it asks for credentials first.
        return {QStringLiteral("refused"), QStringLiteral("sign-in-refused")};
    case AccessModel::Verdict::SignIn:
        break;
    }
    Q_UNUSED(place)
    if (answer.kerberos) {
        // No ticket here, and a password is not offered.
        return {QStringLiteral("refused"), QStringLiteral("sign-in-refused")};
    }
    // Peer credentials where the scheduler takes them; elsewhere only a password will do.
    if (!answer.peerCredentials && !person.hasPassword) {
        // Without peer credentials and without a password, the probe cannot answer the challenge.
        return {QStringLiteral("sign-in-refused")};
    }
    return {QStringLiteral("sign-in")};
}

// How often the scheduler's log says a TLS upgrade failed on the client's SNI name.
int sniFailures(const QByteArray &log)
{
    // Counts occurrences of the scheduler's message about a refused TLS server name; main compares
    // the count before and after one question.
    return log.count("disallowed SNI server name");
}

// The file with every line this computer's scheduler refuses (cupsd -t) commented out, or
// empty when that does not make it acceptable.
QByteArray withoutRefusedLines(const QByteArray &text, const QString &serverDir)
{
    // The scheduler's error text for a bad line contains " on line N of ", and the captured N is
    // the one-based line to comment out.
    static const QRegularExpression refused(QStringLiteral(" on line (\\d+) of "));
    QList<QByteArray> lines = text.split('\n');
    const QString probe = serverDir + QStringLiteral("/refused-check.conf");
    // Comments out one refused line per round, for at most 30 rounds, checking each time with
    // cupsd -t on a separate file so the running configuration is untouched.
    for (int round = 0; round < 30; ++round) {
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return QByteArray();
        }
        file.write(lines.join('\n'));
        file.close();
        QProcess check;
        check.start(QStringLiteral("/usr/sbin/cupsd"),
                    {QStringLiteral("-t"), QStringLiteral("-c"), probe, QStringLiteral("-s"), serverDir + QStringLiteral("/cups-files.conf")});
        check.waitForFinished(30000);
        const QString output = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        if (output.contains(QLatin1String("is OK"))) {
            return lines.join('\n');
        }
        const QRegularExpressionMatch match = refused.match(output);
        const int line = match.hasMatch() ? match.captured(1).toInt() : 0;
        // An error without a line number, a line number outside the file, or a line already
        // commented out cannot be resolved by commenting, so the file counts as not runnable. The
        // last case also keeps the loop from commenting the same line twice.
        if (line < 1 || line > lines.size() || lines.at(line - 1).trimmed().startsWith('#')) {
            return QByteArray();
        }
        lines[line - 1].prepend("# ");
    }
    return QByteArray();
}

// Finds the first Listen or Port line whose argument starts with "/" in any letter case, the
// socket the scheduler listens on; a file without one uses the default socket.
QString socketOf(const QByteArray &text)
{
    static const QRegularExpression listen(QStringLiteral("^\\s*(?:Listen|Port)\\s+(/\\S+)"),
                                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = listen.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1) : QString::fromLatin1(socketPath);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Six arguments are required: the work directory, the probe program, the corpus directory, the
    // two namespaces and the interface. An optional seventh is a regular expression that selects
    // cases by name.
    if (arguments.size() < 7) {
        std::fprintf(stderr, "usage: accessoracle WORK PROBE CORPUS LAN FAR INTERFACE [FILTER]\n");
        return 2;
    }
    const QString work = arguments.at(1);
    const QString probe = arguments.at(2);
    const QString corpus = arguments.at(3);
    const QString lan = arguments.at(4);
    const QString far = arguments.at(5);
    const QString interface = arguments.at(6);
    const QString filter = arguments.value(7);
    // The number of generated cases comes from the environment variable when it is positive, and
    // is 40 otherwise.
    const int generatedCount = qEnvironmentVariableIntValue("ZARVO_ACCESS_CASES") > 0 ? qEnvironmentVariableIntValue("ZARVO_ACCESS_CASES") : 40;

    QList<Case> cases = generatedCases(interface, generatedCount);
    // Corpus files are sorted by name and run after the generated cases; their queue policy is
    // empty, so printers.conf carries no OpPolicy line for them.
    const QStringList files = QDir(corpus).entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "FAIL: no corpus files in %s\n", qPrintable(corpus));
        return 1;
    }
    for (const QString &name : files) {
        QFile file(QDir(corpus).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "FAIL: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        cases << Case{name, file.readAll(), QString()};
    }

    // Only the case whose name equals the variable's value is printed; an unknown name prints
    // nothing, and the run ends either way.
    if (qEnvironmentVariableIsSet("ZARVO_ACCESS_DUMP")) {
        // For a look at a file of the table: prints it and stops.
        for (const Case &each : std::as_const(cases)) {
            if (each.name == qEnvironmentVariable("ZARVO_ACCESS_DUMP")) {
                std::printf("%s", each.text.constData());
            }
        }
        return 0;
    }
    const QString serverDir = work + QStringLiteral("/srv");
    Scheduler scheduler(serverDir);
    // Each probeSet value indexes probes below: set 0 runs in the server's own namespace, set 1 in
    // the local-network namespace and set 2 in the far one.
    const QList<Place> places{
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), false, QStringLiteral("127.0.0.1:631"), 0},
        {QStringLiteral("the socket"), QString(), true, QString(), 0},
        {QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.10"), false, QStringLiteral("192.0.2.1:631"), 1},
        {QStringLiteral("2001:db8:1::10"), QStringLiteral("2001:db8:1::10"), false, QStringLiteral("[2001:db8:1::1]:631"), 1},
        {QStringLiteral("198.51.100.7"), QStringLiteral("198.51.100.7"), false, QStringLiteral("192.0.2.1:631"), 2},
    };
    // The local networks the model assumes, both on the given interface, so rules such as @LOCAL
    // and @IF are judged as the scheduler sees them.
    const QList<AccessModel::Network> networks{
        {interface, QStringLiteral("192.0.2.0/24")},
        {interface, QStringLiteral("2001:db8:1::/64")},
    };
    // Each identity in each namespace gets one long-lived probe, so three sets of three probes
    // serve every case.
    QList<QList<Probe *>> probes; // [set][person]
    for (const QStringList &prefix : {QStringList(),
                                      QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), lan},
                                      QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), far}}) {
        QList<Probe *> set;
        for (const Person &person : people()) {
            set << new Probe(probe, prefix, person);
        }
        probes << set;
    }

    // An open configuration on loopback only, under which the jobs are purged and created before
    // each case.
    const QByteArray setupConf = "LogLevel warn\nListen 127.0.0.1:631\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    int compared = 0;
    int filesCompared = 0;
    int differences = 0;
    int undecided = 0;
    QStringList notRun;
    QStringList commentedOut;
    QElapsedTimer total;
    total.start();
    for (const Case &each : cases) {
        // The filter is a regular expression matched anywhere in the case name.
        if (!filter.isEmpty() && !each.name.contains(QRegularExpression(filter))) {
            continue;
        }
        bool runs = false;
        // Failing to run the set-up configuration ends the whole test, since no case could be
        // checked without its jobs.
        if (!scheduler.start(setupConf, QString(), &runs) || !runs) {
            std::fprintf(stderr, "FAIL: the scheduler does not start with the set-up configuration:\n%s\n", scheduler.log().constData());
            return 1;
        }
        // The certificate is requested until a file has been compared, so filtering that skips the
        // first case still makes it before any real question.
        if (&each == &cases.first() || filesCompared == 0) {
            makeCertificate();
        }
        // With 5 places and 3 people this is 15 jobs; each CancelOther question takes the next
        // one, so every pair cancels a different job.
        const int jobsNeeded = places.size() * people().size();
        const QList<int> jobs = makeJobs(jobsNeeded);
        if (jobs.size() != jobsNeeded) {
            std::fprintf(stderr, "FAIL: could not make the jobs to cancel (%lld of %d): %s\n", qlonglong(jobs.size()), jobsNeeded, cupsLastErrorString());
            return 1;
        }
        // Only a failed process start ends the test; a scheduler that exits on the file is handled
        // below.
        if (!scheduler.start(each.text, each.queuePolicy, &runs)) {
            std::fprintf(stderr, "FAIL: cupsd could not be started\n");
            return 1;
        }
        // The model always reads the original file, while running and the PUT body hold what the
        // scheduler actually runs.
        QByteArray running = each.text;
        if (!runs) {
            // The scheduler stops on this file (a directive this version does not know): it is
            // run as an administrator would make it run, with the lines it refuses commented
            // out, and the model still reads the file as it is.
            const QByteArray runnable = withoutRefusedLines(each.text, serverDir);
            bool startedAgain = false;
            if (runnable.isEmpty() || !scheduler.start(runnable, each.queuePolicy, &startedAgain) || !startedAgain) {
                notRun << each.name;
                continue;
            }
            commentedOut << each.name;
            running = runnable;
        }
        ++filesCompared;
        // The model is built from the unedited text, even when some lines had to be commented out
        // for cupsd.
        const AccessModel model = AccessModel::fromData(each.text);
        const QString body = work + QStringLiteral("/current.conf");
        {
            QFile current(body);
            // What a PUT sends: the file the scheduler runs, so that it reloads the same one.
            if (!current.open(QIODevice::WriteOnly | QIODevice::Truncate) || current.write(running) != running.size()) {
                std::fprintf(stderr, "FAIL: cannot write %s\n", qPrintable(body));
                return 1;
            }
            // Permissions are set to 0644, owner read and write and everyone read, so the probe
            // can read the body as any user.
            current.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        int job = 0;
        for (const AccessModel::Question question : AccessModel::allQuestions()) {
            for (const Place &place : places) {
                for (int p = 0; p < people().size(); ++p) {
                    const Person &person = people().at(p);
                    AccessModel::Client client;
                    client.address = place.address;
                    client.socket = place.socket;
                    // For the socket place, the socket comes from the original file, the same one
                    // the model reads.
                    client.via = place.socket ? socketOf(each.text) : place.via;
                    client.localNetworks = networks;
                    client.user = AccessModel::User{person.name, person.groups};
                    // The group given here is the one the administrator person belongs to, so that
                    // person counts as a system user in the model.
                    client.systemGroups = QStringList{QStringLiteral("zarvoadmins")};
                    const AccessModel::Answer answer = model.ask(question, client, AccessModel::Queue{QStringLiteral("office"), each.queuePolicy});
                    // Only CancelOther questions use up a job; the others send 0 as the job id.
                    const int jobId = question == AccessModel::Question::CancelOther ? jobs.at(job++) : 0;
                    const bool literalV6 = !place.socket && place.address.contains(QLatin1Char(':'));
                    // For an IPv6 literal address, the SNI count is taken beforehand, so only
                    // failures caused by this question are counted.
                    const int sniBefore = literalV6 ? sniFailures(scheduler.log()) : 0;
                    const QString observed =
                        probes.at(place.probeSet)
                            .at(p)
                            ->ask(AccessModel::questionKey(question).remove(QLatin1Char(':')), client.via, QStringLiteral("office"), jobId, body);
                    // Since && binds tighter than ||, this waits after any allowed answer and
                    // after a ConfWrite answered with sign-in. Either may have replaced the
                    // configuration, so the next question must wait until the scheduler listens
                    // again.
                    if (question == AccessModel::Question::ConfWrite && observed.startsWith(QLatin1String("sign-in\t"))
                        || observed.startsWith(QLatin1String("allowed\t"))) {
                        // The scheduler reloads the file it was sent (the same one).
                        QThread::msleep(300);
                        scheduler.waitUntilListening();
                    }
                    if (literalV6 && observed.section(QLatin1Char('\t'), 0, 0) != QLatin1String("allowed") && sniFailures(scheduler.log()) > sniBefore) {
                        // libcups names an IPv6 literal as the TLS server name, which the
                        // scheduler's TLS library refuses: a sign-in from such a client fails
                        // for a reason that is not the file's.
                        ++undecided;
                        continue;
                    }
                    if (place.socket && question == AccessModel::Question::ConfWrite && person.name != QLatin1String("root")
                        && answer.verdict == AccessModel::Verdict::SignIn && observed.startsWith(QLatin1String("sign-in-refused"))) {
                        // The scheduler takes peer credentials for a PUT from root only, and a
                        // libcups client on the socket keeps offering them.
                        ++undecided;
                        continue;
                    }
                    ++compared;
                    AccessModel::Client encrypted = client;
                    encrypted.encryptsAlways = true;
                    // An unreachable verdict counts as TLS-only when the same client that always
                    // encrypts would reach the scheduler; expected then also accepts "refused".
                    const bool tlsOnly = answer.verdict == AccessModel::Verdict::Unreachable && model.reachable(encrypted);
                    if (!expected(answer, person, place, tlsOnly).contains(observed.section(QLatin1Char('\t'), 0, 0))) {
                        ++differences;
                        QStringList lines;
                        // The model's answer lists the file lines it rests on, which are printed
                        // with the difference to help locate the rule.
                        for (int line : answer.lines) {
                            lines << QString::number(line);
                        }
                        std::fprintf(stderr,
                                     "DIFFERENCE %s: %s from %s as %s: the model says %s (lines %s), the scheduler %s\n",
                                     qPrintable(each.name),
                                     qPrintable(AccessModel::questionKey(question, QStringLiteral("office"))),
                                     qPrintable(place.name),
                                     qPrintable(person.name),
                                     qPrintable(answer.text()),
                                     qPrintable(lines.join(QLatin1Char(','))),
                                     qPrintable(observed));
                    }
                }
            }
        }
        // The time shown is the total elapsed since the first case, not this file's own time.
        std::printf("%s: %.1f s\n", qPrintable(each.name), total.elapsed() / 1000.0);
        std::fflush(stdout);
        // With the show variable set, the case's configuration is printed once the running count
        // of differences is nonzero.
        if (differences && qEnvironmentVariableIsSet("ZARVO_ACCESS_SHOW")) {
            std::fprintf(stderr, "---- %s\n%s----\n", qPrintable(each.name), each.text.constData());
        }
    }
    // The probes are deleted only after the scheduler stops, and each destructor closes stdin and
    // waits for its probe to end.
    scheduler.stop();
    for (const QList<Probe *> &set : probes) {
        qDeleteAll(set);
    }
    std::printf("%d files compared, %d questions, %d differences, %d undecided (TLS to an IPv6 literal, a PUT on the socket), %.1f s\n",
                filesCompared,
                compared,
                differences,
                undecided,
                total.elapsed() / 1000.0);
    if (!commentedOut.isEmpty()) {
        std::printf("run with the lines the scheduler refuses commented out: %s\n", qPrintable(commentedOut.join(QStringLiteral(", "))));
    }
    if (!notRun.isEmpty()) {
        std::printf("the scheduler does not run: %s\n", qPrintable(notRun.join(QStringLiteral(", "))));
    }
    // The run passes only if no difference was found and at least one file was actually compared,
    // so a filter that matches nothing fails.
    return differences == 0 && filesCompared > 0 ? 0 : 1;
}
