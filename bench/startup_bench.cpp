// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The page's own start-up cost: from creating the page to a shown page with the server's file
// loaded (one fetch), against a page of the same host that only builds the form from its .ui
// file and shows it.
//   startup-bench --server HOST:PORT [--pairs N]
// Runs N pairs (11 by default) of fresh processes, page and bare form in turns, each starting
// the same way, and prints the medians and the median of the pairs' ratios:
//   startup: page_ms=… bare_ms=… time_ratio=… page_peak_kb=… bare_peak_kb=… peak_ratio=…
// Peak memory is the process's high-water mark (VmHWM) at the end of the start-up. After the
// page's figures are taken, each page process also opens the whole-file editor on the loaded
// file (created, shown, painted), which the page leaves to the first click:
//   editor: open_ms=…
// The server must serve its cupsd.conf without a password.

#include "page/cups_configuration_module.h"
#include "page/fileeditor.h"
#include "server/serversession.h"
#include "ui_cups_configuration_module.h"
#include "zarvokcmodule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
class BareModule : public KCMZS::ZarvoKCModule
{
public:
    BareModule()
        : KCMZS::ZarvoKCModule(QStringLiteral("zarvo_kcm_cups_manager"), nullptr, QString(), {})
    {
        m_ui.setupUi(this);
    }
    void access() override
    {
        // As every page does at the end of a load.
        stateWidget()->resetState();
        loaded = true;
    }
    bool loaded = false;

private:
    Ui::CupsConfigurationModule m_ui;
};

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression pattern(QStringLiteral("^VmHWM:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    return pattern.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

// One start-up in this process: prints "MS PEAK_KB".
int runOne(bool page)
{
    QElapsedTimer timer;
    QList<double> phases;
    timer.start();
    if (page) {
        // As the settings center does: create, show; the first show loads the page.
        auto *module = new CupsConfigurationModule(nullptr, {});
        phases << timer.nsecsElapsed() / 1e6;
        module->resize(900, 700);
        module->show();
        phases << timer.nsecsElapsed() / 1e6;
        while (!module->session()->isLoaded() && timer.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        QCoreApplication::processEvents();
        if (!module->session()->isLoaded()) {
            std::fprintf(stderr, "the page did not load\n");
            return 1;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        const long kb = peakKb();
        if (qEnvironmentVariableIsSet("STARTUP_BENCH_PHASES")) {
            std::fprintf(stderr, "page: created %.1f shown %.1f ready %.1f ms\n", phases.value(0), phases.value(1), ms);
        }
        // The editor's cost, kept off the start-up above.
        QElapsedTimer editorTimer;
        editorTimer.start();
        auto editor = new FileEditor(module->uploadBytes(), module->session(), module);
        editor->show();
        QCoreApplication::processEvents();
        std::printf("%.2f %ld %.2f\n", ms, kb, editorTimer.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        // Deleted after the figures are taken (it waits for the queue query).
        module->deleteLater();
        return 0;
    } else {
        // A plugin of the same host that only builds the form: the host's own part (its
        // base class, message area and state line, the load on first show) is in both.
        auto *form = new BareModule;
        phases << timer.nsecsElapsed() / 1e6;
        form->resize(900, 700);
        form->show();
        phases << timer.nsecsElapsed() / 1e6;
        while (!form->loaded && timer.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        QCoreApplication::processEvents();
        form->deleteLater();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.2f %ld\n", ms, peakKb());
    std::fflush(stdout);
    // Where the time went: created, shown, ready.
    if (qEnvironmentVariableIsSet("STARTUP_BENCH_PHASES")) {
        std::fprintf(stderr, "%s: created %.1f shown %.1f ready %.1f ms\n", page ? "page" : "bare", phases.value(0), phases.value(1), ms);
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int serverAt = args.indexOf(QStringLiteral("--server"));
    if (serverAt < 1 || serverAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: startup-bench --server HOST:PORT [--pairs N]\n");
        return 2;
    }
    const QString server = args.at(serverAt + 1);
    const int oneAt = args.indexOf(QStringLiteral("--one"));
    if (oneAt > 0 && oneAt + 1 < args.size()) {
        cupsSetServer(server.toLocal8Bit().constData());
        const int result = runOne(args.at(oneAt + 1) == QLatin1String("page"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return result;
    }
    const int pairsAt = args.indexOf(QStringLiteral("--pairs"));
    const int pairs = pairsAt > 0 && pairsAt + 1 < args.size() ? std::max(1, args.at(pairsAt + 1).toInt()) : 11;

    std::vector<double> editorMs;
    const auto start = [&](const QString &what, double &ms, double &kb) {
        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--server"), server, QStringLiteral("--one"), what});
        child.waitForFinished(60000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() < 2) {
            return false;
        }
        ms = figures.at(0).toDouble();
        kb = figures.at(1).toDouble();
        if (figures.size() > 2) {
            editorMs.push_back(figures.at(2).toDouble());
        }
        return true;
    };
    std::vector<double> pageMs, bareMs, pageKb, bareKb, timeRatios, peakRatios;
    for (int i = 0; i < pairs; ++i) {
        double pms, pkb, bms, bkb;
        // Alternate which goes first, so that neither always finds the caches warmer.
        const bool pageFirst = i % 2 == 0;
        if (!(pageFirst ? start(QStringLiteral("page"), pms, pkb) && start(QStringLiteral("bare"), bms, bkb)
                        : start(QStringLiteral("bare"), bms, bkb) && start(QStringLiteral("page"), pms, pkb))) {
            std::fprintf(stderr, "a start-up failed\n");
            return 1;
        }
        pageMs.push_back(pms);
        bareMs.push_back(bms);
        pageKb.push_back(pkb);
        bareKb.push_back(bkb);
        timeRatios.push_back(pms / bms);
        peakRatios.push_back(pkb / bkb);
    }
    std::printf("startup: page_ms=%.1f bare_ms=%.1f time_ratio=%.2f page_peak_kb=%.0f bare_peak_kb=%.0f peak_ratio=%.2f (%d pairs)\n",
                median(pageMs),
                median(bareMs),
                median(timeRatios),
                median(pageKb),
                median(bareKb),
                median(peakRatios),
                pairs);
    if (!editorMs.empty()) {
        std::printf("editor: open_ms=%.1f (%zu openings)\n", median(editorMs), editorMs.size());
    }
    return 0;
}
