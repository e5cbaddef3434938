// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "uploadcheck.h"

#include "kcm_cups_debug.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace UploadCheck
{
namespace
{
struct Outcome {
    bool ran = false;
    bool ok = false;
    QStringList lines;
};

// cupsd -t -c FILE -s CUPS-FILES prints its findings on standard error, one per line, and
// exits with 0 when the file is usable. The file's own name is replaced, so that the
// findings for two files can be compared.
Outcome test(const QString &cupsd, const QByteArray &text, const QDir &scratch, const QString &name)
{
    Outcome outcome;
    const QString fileName = scratch.filePath(name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        return outcome;
    }
    file.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    process.setProcessEnvironment(environment);
    process.start(cupsd, {QStringLiteral("-t"), QStringLiteral("-c"), fileName, QStringLiteral("-s"), scratch.filePath(QStringLiteral("cups-files.conf"))});
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit) {
        qCWarning(KCM_CUPS) << "cupsd -t did not finish:" << process.errorString();
        process.kill();
        process.waitForFinished(1000);
        return outcome;
    }
    outcome.ran = true;
    outcome.ok = process.exitCode() == 0;
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        outcome.lines << line.replace(fileName, QStringLiteral("cupsd.conf")).trimmed();
    }
    return outcome;
}

bool hasListenDirective(const ConfigNode &node)
{
    static const QStringList names{QStringLiteral("listen"), QStringLiteral("port"), QStringLiteral("ssllisten"), QStringLiteral("sslport")};
    for (const ConfigNode &child : node.childNodes()) {
        // Inside an <IfModule> wrapper, which the scheduler reads through, they count too.
        if (names.contains(child.name().toLower()) || (child.isBlock() && hasListenDirective(child))) {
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

Verdict checkWithScheduler(const QByteArray &loaded, const QByteArray &next)
{
    Verdict verdict;
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        return verdict;
    }
    // Everything goes into a folder of its own: the scheduler makes a "ppd" folder next to
    // its files even when it only tests them. An empty cups-files.conf puts only cupsd.conf
    // under test, not this machine's files.
    QTemporaryDir scratch;
    QFile filesConf(QDir(scratch.path()).filePath(QStringLiteral("cups-files.conf")));
    if (!scratch.isValid() || !filesConf.open(QIODevice::WriteOnly)) {
        return verdict;
    }
    filesConf.close();
    const QDir dir(scratch.path());
    const Outcome before = test(cupsd, loaded, dir, QStringLiteral("loaded.conf"));
    const Outcome after = test(cupsd, next, dir, QStringLiteral("cupsd.conf"));
    if (!before.ran || !after.ran) {
        return verdict;
    }

    QStringList added;
    for (const QString &line : after.lines) {
        if (!before.lines.contains(line)) {
            added << line;
        }
    }
    if (before.ok) {
        verdict.result = after.ok ? Verdict::Passed : Verdict::Refused;
        // What the loaded file also reports are warnings; the rest is what breaks it.
        verdict.lines = added.isEmpty() ? after.lines : added;
    } else {
        verdict.result = Verdict::Warned;
        verdict.lines = added;
    }
    return verdict;
}
}
