// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/uploadcheck.h"

#include "config/accessrules.h"

#include "config/listenaddress.h"

#include "kcm_cups_debug.h"

#include <KLocalizedString>

#include <cups/cups.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <optional>

namespace UploadCheck
{
namespace
{
struct Outcome {
    bool ran = false;
    bool ok = false;
    QStringList lines;
};

bool writeFile(const QString &fileName, const QByteArray &data, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

// One run of the scheduler's test in a folder of its own. Its cups-files.conf puts every
// folder and file the scheduler creates, changes or reads for its own state into that
// folder: without one, cupsd -t run as root sets up the built-in folders (/var/spool/cups,
// /var/cache/cups, /run/cups, /etc/cups) with its own owners and modes.
class Run
{
public:
    bool prepare(const QDir &scratch, const QString &name, const QByteArray &text, QString &error)
    {
        m_dir = scratch.filePath(name);
        const QDir dir(m_dir);
        for (const char *sub : {"", "/root", "/state", "/cache", "/spool", "/tmp", "/ssl", "/log"}) {
            if (!QDir().mkpath(m_dir + QLatin1String(sub))) {
                error = i18n("Cannot create the folder %1.", m_dir + QLatin1String(sub));
                return false;
            }
        }
        const QByteArray root = QFile::encodeName(m_dir);
        const QByteArray filesConf = "ServerRoot " + root + "/root\n" + "StateDir " + root + "/state\n" + "CacheDir " + root + "/cache\n" + "RequestRoot "
            + root + "/spool\n" + "TempDir " + root + "/tmp\n" + "ServerKeychain " + root + "/ssl\n" + "AccessLog " + root + "/log/access_log\n" + "ErrorLog "
            + root + "/log/error_log\n" + "PageLog " + root + "/log/page_log\n" + "Printcap " + root + "/printcap\n";
        m_file = dir.filePath(QStringLiteral("cupsd.conf"));
        return writeFile(dir.filePath(QStringLiteral("cups-files.conf")), filesConf, error) && writeFile(m_file, text, error);
    }

    void start(const QString &cupsd)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_dir + QLatin1String("/tmp"));
        m_process.setProcessEnvironment(environment);
        m_process.start(cupsd,
                        {QStringLiteral("-t"), QStringLiteral("-c"), m_file, QStringLiteral("-s"), QDir(m_dir).filePath(QStringLiteral("cups-files.conf"))});
    }

    Outcome finish(qint64 remainingMsec)
    {
        Outcome outcome;
        if (!m_process.waitForFinished(int(qMax<qint64>(remainingMsec, 1))) || m_process.exitStatus() != QProcess::NormalExit) {
            qCWarning(KCM_CUPS) << "cupsd -t did not finish:" << m_process.errorString();
            m_process.kill();
            m_process.waitForFinished(1000);
            return outcome;
        }
        outcome.ran = true;
        outcome.ok = m_process.exitCode() == 0;
        // Findings name the run's own files; without them the two runs' findings compare.
        const QString output = QString::fromLocal8Bit(m_process.readAllStandardError());
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString line : lines) {
            outcome.lines << line.replace(m_file, QStringLiteral("cupsd.conf")).replace(m_dir + QLatin1Char('/'), QString()).trimmed();
        }
        return outcome;
    }

private:
    QString m_dir;
    QString m_file;
    QProcess m_process;
};

// The last loaded file's verdict, by the hash of its bytes and the scheduler that gave it.
struct LoadedVerdict {
    std::mutex mutex;
    QByteArray hash;
    Outcome outcome;
};

LoadedVerdict &loadedVerdict()
{
    static LoadedVerdict verdict;
    return verdict;
}

bool hasListenDirective(const ConfigNode &node)
{
    static const QStringList names{QStringLiteral("listen"), QStringLiteral("port"), QStringLiteral("ssllisten"), QStringLiteral("sslport")};
    for (const ConfigNode &child : node.childNodes()) {
        // Inside an <IfModule> wrapper, which the scheduler reads through, they count too.
        // Split as the scheduler splits it: "Listen<TAB>*:631" listens too.
        if (names.contains(AccessRules::asScheduled(child).name().toLower()) || (child.isBlock() && hasListenDirective(child))) {
            return true;
        }
    }
    return false;
}
}

bool listensSomewhere(const ConfigNode &root)
{
    return hasListenDirective(root);
}

QStringList knownFaults(const ConfigNode &root)
{
    QStringList faults;
    const auto is = [](const QString &text, const char *word) {
        return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const std::function<void(const ConfigNode &, int)> walk = [&](const ConfigNode &parent, int depth) {
        for (const ConfigNode &node : parent.childNodes()) {
            if (node.isBlock()) {
                const bool known = depth == 0 ? (is(node.name(), "Location") || is(node.name(), "Policy"))
                                              : depth == 1 && (is(node.name(), "Limit") || is(node.name(), "LimitExcept"));
                if (!known) {
                    faults << i18n("<%1>: the scheduler knows no such block here and stops on it.", node.name());
                    continue;
                }
                walk(node, depth + 1);
            } else if (const ConfigNode line = AccessRules::asScheduled(node); depth > 0 && (is(line.name(), "Allow") || is(line.name(), "Deny"))) {
                // Every value of the line, as the scheduler reads them.
                const QStringList values = AccessRules::ruleValues(line.value());
                for (const QString &value : values) {
                    const QString problem = addressProblem(value, AddressUse::AccessRule);
                    if (!problem.isEmpty()) {
                        faults << QStringLiteral("%1 %2: %3").arg(line.name(), value, problem);
                    }
                }
            }
        }
    };
    walk(root, 0);
    return faults;
}

QStringList listenProblems(const ConfigNode &root)
{
    QStringList problems;
    for (const ConfigNode &line : root.childNodes()) {
        if (line.isBlock()) {
            problems << listenProblems(line);
            continue;
        }
        const ConfigNode split = AccessRules::asScheduled(line);
        const QString problem = listenPortProblem(split.name(), split.value());
        if (!problem.isEmpty()) {
            problems << problem;
        }
    }
    return problems;
}

bool readComplaint(const QString &schedulerLine, Complaint *complaint)
{
    static const QRegularExpression verdicts(QStringLiteral("(is OK\\.|contains errors\\.)$"));
    // Run by an ordinary user, the check cannot give its scratch folders the scheduler's owners.
    static const QRegularExpression machineNotes(QStringLiteral("^(cupsdLoadBanners:|Hostname lookup for |Unable to change (permissions|ownership) of )"));
    // What a policy without some lines gets from the scheduler (set_policy_defaults): notes,
    // not lines it ignores. The operations no limit names are said where policies are shown.
    static const QRegularExpression policyDefaults(
        QStringLiteral("^No (JobPrivateAccess|JobPrivateValues|SubscriptionPrivateAccess|SubscriptionPrivateValues|limit for \\S+) defined in policy "));
    // "... at line 205." or "... on line 199 of /etc/cups/cupsd.conf."
    static const QRegularExpression lineNumber(QStringLiteral("\\s+(?:at|on) line (\\d+)(?: of \\S+)?\\.?$"));
    const QString text = schedulerLine.trimmed();
    if (text.isEmpty() || verdicts.match(text).hasMatch() || machineNotes.match(text).hasMatch() || policyDefaults.match(text).hasMatch()) {
        return false;
    }
    const QRegularExpressionMatch match = lineNumber.match(text);
    complaint->line = match.hasMatch() ? match.captured(1).toInt() : 0;
    complaint->text = match.hasMatch() ? text.left(match.capturedStart()) : text;
    if (complaint->text.endsWith(QLatin1Char('.'))) {
        complaint->text.chop(1);
    }
    return true;
}

QList<Complaint> complaintsInLog(const QByteArray &log, const QDateTime &since)
{
    // "E [13/Dec/2026:05:10:11 +0000] Bad Listen address ..." (the seconds may have a fraction)
    static const QRegularExpression entry(
        QStringLiteral("^([EWCA]) \\[(\\d{2})/([A-Za-z]{3})/(\\d{4}):(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d+)? ([+-])(\\d{2})(\\d{2})\\] (.*)$"));
    static const QStringList months{QStringLiteral("Jan"),
                                    QStringLiteral("Feb"),
                                    QStringLiteral("Mar"),
                                    QStringLiteral("Apr"),
                                    QStringLiteral("May"),
                                    QStringLiteral("Jun"),
                                    QStringLiteral("Jul"),
                                    QStringLiteral("Aug"),
                                    QStringLiteral("Sep"),
                                    QStringLiteral("Oct"),
                                    QStringLiteral("Nov"),
                                    QStringLiteral("Dec")};
    QList<Complaint> complaints;
    const QList<QByteArray> lines = log.split('\n');
    for (const QByteArray &bytes : lines) {
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(bytes));
        if (!match.hasMatch()) {
            continue;
        }
        const QDate date(match.captured(4).toInt(), months.indexOf(match.captured(3)) + 1, match.captured(2).toInt());
        const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt());
        const int offset = (match.captured(9).toInt() * 3600 + match.captured(10).toInt() * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
        const QDateTime when(date, time, Qt::OffsetFromUTC, offset);
        Complaint complaint;
        if (!when.isValid() || when < since || !readComplaint(match.captured(11), &complaint)) {
            continue;
        }
        // Of what names no line, only what the file's own lines make fail: a listener the
        // scheduler could not open ("Unable to open listen socket for address 127.0.0.1:41001 -
        // Address already in use.").
        if (complaint.line == 0) {
            static const QRegularExpression listener(QStringLiteral("^Unable to open listen socket for address (.+) - (.+)$"));
            const QRegularExpressionMatch failed = listener.match(complaint.text);
            if (!failed.hasMatch()) {
                continue;
            }
            complaint.text = i18n("The server does not listen on %1: %2", failed.captured(1), failed.captured(2));
            complaint.whole = true;
        }
        if (!complaints.contains(complaint)) {
            complaints << complaint;
        }
    }
    return complaints;
}

QString describe(const Complaint &complaint)
{
    if (complaint.whole) {
        return complaint.text;
    }
    return complaint.line > 0 ? i18n("The scheduler will ignore line %1: %2", complaint.line, complaint.text)
                              : i18n("The scheduler reports: %1", complaint.text);
}

namespace
{
QString localScheduler()
{
    return QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
}
}

QString otherVersionNote(const CupsVersions::Version &server)
{
    if (server.isNull() || localScheduler().isEmpty()) {
        return QString();
    }
    // The scheduler comes with the libcups it was built with.
    CupsVersions::Version local;
    local.major = CUPS_VERSION_MAJOR;
    local.minor = CUPS_VERSION_MINOR;
    local.patch = CUPS_VERSION_PATCH;
    if (local.major == server.major && local.minor == server.minor && (server.patch < 0 || server.patch == local.patch)) {
        return QString();
    }
    return i18n("Checked with CUPS %1 on this computer; the server runs CUPS %2.", local.text(), server.text());
}

Verdict checkWithScheduler(const QByteArray &loaded, const QByteArray &next, int timeLimitMsec)
{
    Verdict verdict;
    const QString cupsd = localScheduler();
    if (cupsd.isEmpty()) {
        return verdict;
    }
    // QTemporaryDir makes its folder for this user alone (0700): the files under test may
    // hold passwords of remote queues, and nobody else has a reason to enter.
    // Its path goes into the scratch cups-files.conf, where "#" starts a comment and white
    // space ends a value: run as root, a cut path would make the check take another folder
    // for its own. A temporary folder with such a name is passed over for /tmp.
    static const QRegularExpression plainPath(QStringLiteral("^[A-Za-z0-9._/+-]+$"));
    const QString base = plainPath.match(QDir::tempPath()).hasMatch() ? QDir::tempPath() : QStringLiteral("/tmp");
    QTemporaryDir scratch(base + QStringLiteral("/zarvo-cupsd-check-XXXXXX"));
    if (!scratch.isValid()) {
        verdict.result = Verdict::Unavailable;
        verdict.reason = i18n("No scratch folder could be created for it: %1. Free some space in the temporary folder and try again.", scratch.errorString());
        return verdict;
    }
    const QDir dir(scratch.path());
    // The loaded file's verdict is the same for the same bytes and the same scheduler: the
    // one of the last store serves the next.
    const QByteArray loadedHash = QCryptographicHash::hash(loaded, QCryptographicHash::Sha256) + QFile::encodeName(cupsd);
    std::optional<Outcome> known;
    {
        std::lock_guard<std::mutex> lock(loadedVerdict().mutex);
        if (loadedVerdict().hash == loadedHash) {
            known = loadedVerdict().outcome;
        }
    }
    Run before;
    Run after;
    QString error;
    if ((!known && !before.prepare(dir, QStringLiteral("loaded"), loaded, error)) || !after.prepare(dir, QStringLiteral("new"), next, error)) {
        verdict.result = Verdict::Unavailable;
        verdict.reason = i18n("Its scratch files could not be written: %1. Free some space in the temporary folder and try again.", error);
        return verdict;
    }
    // Both at once: a large file takes seconds, and the machine has more than one core.
    QElapsedTimer timer;
    timer.start();
    if (!known) {
        before.start(cupsd);
    }
    after.start(cupsd);
    const Outcome beforeOutcome = known ? *known : before.finish(timeLimitMsec - timer.elapsed());
    const Outcome afterOutcome = after.finish(timeLimitMsec - timer.elapsed());
    if (!known && beforeOutcome.ran) {
        std::lock_guard<std::mutex> lock(loadedVerdict().mutex);
        loadedVerdict().hash = loadedHash;
        loadedVerdict().outcome = beforeOutcome;
    }
    if (!beforeOutcome.ran || !afterOutcome.ran) {
        verdict.result = Verdict::Unavailable;
        verdict.reason = i18n("It did not finish within %1 seconds; the file may be too large to check in time.", timeLimitMsec / 1000);
        return verdict;
    }

    QStringList added;
    for (const QString &line : afterOutcome.lines) {
        if (!beforeOutcome.lines.contains(line)) {
            added << line;
        }
    }
    if (beforeOutcome.ok && afterOutcome.ok) {
        // It starts, but without what it complains about; the loaded file's complaints
        // are the server's own business, told apart by their words, not their numbers.
        QStringList known;
        for (const QString &line : beforeOutcome.lines) {
            Complaint complaint;
            if (readComplaint(line, &complaint)) {
                known << complaint.text;
            }
        }
        for (const QString &line : afterOutcome.lines) {
            Complaint complaint;
            if (readComplaint(line, &complaint) && !known.contains(complaint.text) && !verdict.complaints.contains(complaint)) {
                verdict.complaints << complaint;
            }
        }
    }
    if (beforeOutcome.ok) {
        verdict.result = afterOutcome.ok ? Verdict::Passed : Verdict::Refused;
        // What the loaded file also reports are warnings; the rest is what breaks it.
        verdict.lines = added.isEmpty() ? afterOutcome.lines : added;
    } else if (afterOutcome.ok) {
        // The new file mends what broke the loaded one.
        verdict.result = Verdict::Passed;
    } else {
        // Both fail: the new file may only fail for what the loaded one fails for. A
        // complaint of other words (not only another line number) is a new fault and
        // refuses the store, as it would for a file that passed before.
        QStringList known;
        for (const QString &line : beforeOutcome.lines) {
            Complaint complaint;
            if (readComplaint(line, &complaint)) {
                known << complaint.text;
            }
        }
        QStringList fresh;
        for (const QString &line : afterOutcome.lines) {
            Complaint complaint;
            if (readComplaint(line, &complaint) && !known.contains(complaint.text)) {
                fresh << line;
            }
        }
        verdict.result = fresh.isEmpty() ? Verdict::Warned : Verdict::Refused;
        verdict.lines = fresh.isEmpty() ? added : fresh;
    }
    return verdict;
}
}
