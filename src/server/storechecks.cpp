// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "server/storechecks.h"

#include "server/storesequence.h"

#include <KLocalizedString>

namespace StoreChecks
{
namespace
{
struct Check {
    const char *name;
    // Fills `result`; a refusal there ends the list.
    std::function<void(const Input &, Result &, const std::function<bool(const QString &)> &)> run;
};

void refuse(Result &result, const QString &text, const QStringList &lines = {})
{
    result.refusal = text;
    result.lines = lines;
}

const QList<Check> &checks()
{
    static const QList<Check> list{
        // The scheduler takes any file and only fails on its next reload, and without an
        // address to listen on it keeps running but nobody can reach it any more.
        {"listens",
         [](const Input &input, Result &result, const auto &) {
             if (!UploadCheck::listensSomewhere(input.root)) {
                 refuse(result, i18n("the new configuration has no Listen or Port address, so the server would no longer be reachable."));
             }
         }},
        // The scheduler takes a port above 65535 modulo 65536 and listens elsewhere.
        {"ports",
         [](const Input &input, Result &result, const auto &) {
             const QStringList ports = UploadCheck::listenProblems(input.root);
             if (!ports.isEmpty()) {
                 refuse(result, i18n("the new configuration names a port the server cannot listen on:\n%1", ports.join(QLatin1Char('\n'))), ports);
             }
         }},
        // What the scheduler is known to stop on is refused whether or not this computer has a
        // scheduler to check with (those the loaded file has already are the server's own
        // business, as for the check).
        {"known faults",
         [](const Input &input, Result &result, const auto &) {
             const QStringList loadedFaults = UploadCheck::knownFaults(ConfigNode::fromFileData(input.serverBytes));
             QStringList faults;
             for (const QString &fault : UploadCheck::knownFaults(input.root)) {
                 if (!loadedFaults.contains(fault)) {
                     faults << fault;
                 }
             }
             if (!faults.isEmpty()) {
                 refuse(result, i18n("the scheduler would stop on the new configuration:\n%1", faults.join(QLatin1Char('\n'))), faults);
             }
         }},
        // This computer's scheduler, with its own test of both files. A stricter build here
        // (one that stops on directives it does not know) may refuse what the server's version
        // only ignores: the administrator decides, Cancel first.
        {"local scheduler",
         [](const Input &input, Result &result, const std::function<bool(const QString &)> &ask) {
             result.local = UploadCheck::checkWithScheduler(input.serverBytes, input.bytes);
             if (result.local.result == UploadCheck::Verdict::Refused) {
                 result.askFirst = StoreSequence::strictnessOnly(result.local.lines, input.serverVersion);
                 if (result.askFirst.isEmpty() || !ask || !ask(result.askFirst)) {
                     refuse(result,
                            i18n("the CUPS scheduler does not accept the new configuration:\n%1", result.local.lines.join(QLatin1Char('\n'))),
                            result.local.lines);
                 }
             } else if (result.local.result == UploadCheck::Verdict::Unavailable) {
                 refuse(result, i18n("the new configuration could not be checked with the CUPS scheduler on this computer. %1", result.local.reason));
             }
         }},
        // This computer's scheduler may be another version than the server's: what the server's
        // version is known to stop on is refused, and what it ignores is said, with or without a
        // local check.
        {"server's version",
         [](const Input &input, Result &result, const auto &) {
             result.byVersion = CupsVersions::judge(input.serverBytes, input.bytes, input.serverVersion);
             if (!result.byVersion.refusals.isEmpty()) {
                 refuse(result,
                        i18n("the server %1 (CUPS %2) would stop on the new configuration:\n%3",
                             input.serverName,
                             input.serverVersion.text(),
                             result.byVersion.refusals.join(QLatin1Char('\n'))),
                        result.byVersion.refusals);
             }
         }},
    };
    return list;
}
}

Result run(const Input &input, const std::function<bool(const QString &)> &ask, const std::function<void(const char *)> &lap, Extent extent)
{
    Result result;
    for (const Check &check : checks()) {
        Result each = result;
        each.refusal.clear();
        check.run(input, each, ask);
        if (lap && qstrcmp(check.name, "local scheduler") == 0) {
            lap("checks");
        }
        // The first refusal is the one that counts.
        if (!result.passed()) {
            each.refusal = result.refusal;
            each.refusedBy = result.refusedBy;
            each.lines = result.lines;
        } else if (!each.passed()) {
            each.refusedBy = QString::fromLatin1(check.name);
        }
        result = each;
        if (!result.passed() && extent == Extent::UntilRefused) {
            break;
        }
    }
    return result;
}

QStringList names()
{
    QStringList list;
    for (const Check &check : checks()) {
        list << QString::fromLatin1(check.name);
    }
    return list;
}
}
