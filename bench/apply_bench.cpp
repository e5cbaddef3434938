// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Apply against the scheduler's own settings tool: one switch ("Save debugging information")
// stored on the stock file of a fresh private scheduler, from the call until the result is
// known, against `cupsctl --debug-logging` followed by asking the scheduler until it answers
// again (what cupsctl leaves to its user). Pairs alternate which side goes first, each side on
// a scheduler of its own; the medians and the median of the pairs' ratios are printed, with the
// median time of each step of the page's store:
//   apply: page_ms=… peer_ms=… ratio=… pairs=N
//   steps: checks=… fetch=… backup=… upload=… reload=… read-back and log=…
// Run as root (the private schedulers let root in with their local certificate), with
// cups-daemon and cups-client installed:
//   apply-bench [--pairs N]

#include "config/confignode.h"
#include "page/cups_configuration_module.h"
#include "server/serversession.h"
#include "server/servertransfer.h"
#include "server/storesequence.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
const QString s_script = QStringLiteral(SOURCE_DIR "/scripts/demo-scheduler.sh");

// A private scheduler on the stock file for one measurement.
class Scheduler
{
public:
    Scheduler()
    {
        m_dir = m_temp.path() + QStringLiteral("/cups");
        QProcess start;
        start.start(QStringLiteral("bash"), {s_script, QStringLiteral("start"), m_dir});
        start.waitForFinished(30000);
        m_port = start.readAllStandardOutput().trimmed().toInt();
        // Root gets in with the scheduler's local certificate, as with run.sh's demo.
        qputenv("CUPS_STATEDIR", QFile::encodeName(m_dir + QStringLiteral("/state")));
        cupsSetServer(address().constData());
    }
    ~Scheduler()
    {
        QProcess::execute(QStringLiteral("bash"), {s_script, QStringLiteral("stop"), m_dir});
    }
    bool isRunning() const
    {
        return m_port > 0;
    }
    QByteArray address() const
    {
        return "127.0.0.1:" + QByteArray::number(m_port);
    }
    QString stateDir() const
    {
        return m_dir + QStringLiteral("/state");
    }

private:
    QTemporaryDir m_temp;
    QString m_dir;
    int m_port = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// The page: loaded, the switch clicked, then Apply's work timed until it reports.
double pageApply(QMap<QString, std::vector<double>> &steps)
{
    Scheduler scheduler;
    if (!scheduler.isRunning()) {
        return -1;
    }
    CupsConfigurationModule page;
    page.access();
    auto debug = page.findChild<QCheckBox *>(QStringLiteral("chbDebugLogging"));
    if (!page.session()->isLoaded() || !debug) {
        return -1;
    }
    debug->click();
    QElapsedTimer timer;
    timer.start();
    page.change();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (page.session()->serverBytes() != page.uploadBytes()) {
        return -1;
    }
    // The steps of the same store, through the store sequence alone, on the same scheduler.
    const QByteArray stored = page.session()->serverBytes();
    const QByteArray back = stored + "# and back\n";
    // On a thread of its own, as the page runs it (libcups reads CUPS_STATEDIR per thread).
    StoreSequence::Outcome outcome;
    const ServerTransfer::Target target = ServerTransfer::currentTarget();
    std::thread([&]() {
        ServerTransfer transfer(target);
        outcome = StoreSequence().run(transfer, stored, ConfigNode::fromData(back), back);
    }).join();
    if (!outcome.stored) {
        return -1;
    }
    for (const auto &step : outcome.timings) {
        steps[step.first].push_back(double(step.second));
    }
    return ms;
}

// cupsctl changes the same setting; then the scheduler is asked until it answers again.
double peerApply()
{
    Scheduler scheduler;
    if (!scheduler.isRunning()) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    QProcess cupsctl;
    cupsctl.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromLatin1(scheduler.address()));
    environment.insert(QStringLiteral("CUPS_STATEDIR"), scheduler.stateDir());
    cupsctl.setProcessEnvironment(environment);
    cupsctl.start(QStringLiteral("cupsctl"), {QStringLiteral("--debug-logging")});
    if (!cupsctl.waitForFinished(30000) || cupsctl.exitCode() != 0) {
        return -1;
    }
    // Any answer counts: the scheduler is back (it may want a password for the file).
    const ServerTransfer::Target target = ServerTransfer::currentTarget();
    while (timer.elapsed() < 10000) {
        ServerTransfer transfer(target);
        if (transfer.fetch().status != 0) {
            return timer.nsecsElapsed() / 1e6;
        }
    }
    return -1;
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int pairs = 11;
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--pairs"));
    if (at >= 0 && at + 1 < arguments.size()) {
        pairs = std::max(1, arguments.at(at + 1).toInt());
    }
    std::vector<double> page;
    std::vector<double> peer;
    std::vector<double> ratios;
    QMap<QString, std::vector<double>> steps;
    for (int i = 0; i < pairs; ++i) {
        double pageMs;
        double peerMs;
        if (i % 2 == 0) {
            pageMs = pageApply(steps);
            peerMs = peerApply();
        } else {
            peerMs = peerApply();
            pageMs = pageApply(steps);
        }
        if (pageMs < 0 || peerMs <= 0) {
            std::fprintf(stderr, "pair %d failed (page %.1f ms, cupsctl %.1f ms): run as root with cups-daemon and cups-client\n", i, pageMs, peerMs);
            return 1;
        }
        page.push_back(pageMs);
        peer.push_back(peerMs);
        ratios.push_back(pageMs / peerMs);
    }
    std::printf("apply: page_ms=%.1f peer_ms=%.1f ratio=%.2f pairs=%d\n", median(page), median(peer), median(ratios), pairs);
    std::printf("steps:");
    for (const char *name : {"checks", "fetch", "backup", "upload", "reload", "read-back and log"}) {
        std::printf(" %s=%.1f", name, median(steps.value(QString::fromLatin1(name))));
    }
    std::printf(" (ms)\n");
    return 0;
}
