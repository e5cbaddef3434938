// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Throughput of the cupsd.conf reader and writer on generated files of 10 k and 100 k lines,
// and the settings page's show-and-store time for a server with many locations and policies.
// Prints one line per measured subject; each figure is the median of several runs.
//   cupsconf-bench [--server HOST:PORT] [--check-file CUPSD.CONF]
//   cupsconf-bench --short   smaller inputs, and fails (exit 1) when the reader and writer or
//                            the page's show-and-store take more than 20 times as long for
//                            10 times the input: CI's guard against a quadratic path (the
//                            goal, measured with the full run, is 12)
// With --server, also compares the page's fetch-and-show of the server's file with a bare
// cupsGetFile of the same file (the server must serve it without a password).

#include "config/confignode.h"
#include "config/filediff.h"
#include "page/changeswindow.h"
#include "page/cups_configuration_module.h"
#include "server/serversession.h"
#include "server/uploadcheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// A server with many Location and Policy blocks, comments and blank lines, about `lines` long.
QByteArray generate(int lines)
{
    QByteArray text;
    text += "# Generated for the benchmark\nLogLevel warn\nMaxLogSize 1m\nListen localhost:631\nListen /run/cups/cups.sock\n\n";
    int count = 6;
    for (int i = 0; count < lines; ++i) {
        if (i % 4 == 3) {
            text += "<Policy policy" + QByteArray::number(i) + ">  # policy " + QByteArray::number(i) + "\n"
                "  JobPrivateAccess default\n  JobPrivateValues default\n"
                "  <Limit Create-Job Print-Job Print-URI Validate-Job>\n    Order deny,allow\n  </Limit>\n"
                "  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer>\n    AuthType Default\n    Require user @SYSTEM\n    Order deny,allow\n  </Limit>\n"
                "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n\n";
            count += 16;
        } else {
            text += "# Restrict access to the queue " + QByteArray::number(i) + "\n<Location /printers/queue" + QByteArray::number(i) + ">\n"
                "  Order allow,deny\n  Allow from 192.168.0.0/16\n  <Limit PUT>\n    Require user @SYSTEM\n  </Limit>\n</Location>\n\n";
            count += 9;
        }
    }
    return text;
}

template<typename F>
double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How many times as long `large` (10 times the input) takes as `small`: the small run is
// repeated 10 times and timed whole right before each large one, so that both sides of a ratio
// run about as long and meet the same load (a busy neighbour on a shared machine slows long
// runs more often than short ones); the median of the pairs' ratios, after one pair to warm up.
template<typename F, typename G>
double growth(int pairs, F &&small, G &&large)
{
    std::vector<double> ratios;
    for (int i = 0; i <= pairs; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < 10; ++k) {
            small();
        }
        const double smallNs = double(timer.nsecsElapsed()) / 10;
        timer.restart();
        large();
        const double largeNs = double(timer.nsecsElapsed());
        if (i > 0) {
            ratios.push_back(largeNs / std::max(smallNs, 1.0));
        }
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

struct CodecFigures {
    double readMs;
    double writeMs;
    int bytes;
};

CodecFigures measureCodec(int lines, int runs)
{
    const QByteArray text = generate(lines);
    // Trees are kept until all runs are done, so that freeing one is not counted as reading.
    std::vector<ConfigNode> trees;
    trees.reserve(runs);
    const double readMs = medianMs(runs, [&] {
        trees.push_back(ConfigNode::fromData(text));
    });
    const ConfigNode root = trees.back();
    trees.clear();
    QByteArray written;
    const double writeMs = medianMs(runs, [&] {
        written = root.toData();
    });
    if (written.size() < text.size() / 2) {
        std::fprintf(stderr, "the written text is too short\n");
    }
    return {readMs, writeMs, text.size()};
}

// A server with `locations` Location blocks and `policies` Policy blocks among the usual lines.
QByteArray generateServer(int locations, int policies)
{
    QByteArray text = "LogLevel warn\nMaxLogSize 1m\nListen localhost:631\nListen /run/cups/cups.sock\nBrowsing Yes\nWebInterface Yes\n";
    for (int i = 0; i < locations; ++i) {
        text += "# queue " + QByteArray::number(i) + "\n<Location /printers/q" + QByteArray::number(i)
            + ">\n  Order allow,deny\n  Allow from 10.0.0.0/8\n  <Limit PUT>\n    Require user @SYSTEM\n  </Limit>\n</Location>\n";
    }
    for (int i = 0; i < policies; ++i) {
        text += "<Policy p" + QByteArray::number(i)
            + ">\n  JobPrivateAccess default\n  <Limit Create-Job Print-Job Print-URI Validate-Job>\n    Order deny,allow\n  </Limit>\n"
              "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    }
    return text + "DefaultPolicy p0\n";
}

double measurePage(const ConfigNode &root, int runs)
{
    CupsConfigurationModule page;
    return medianMs(runs, [&] {
        page.setOptions(root);
        const ConfigNode stored = page.getOptions(true);
        if (stored.childNodes().size() < root.childNodes().size() / 2) {
            std::fprintf(stderr, "the stored tree is too small\n");
        }
    });
}

void measureFetch(const QByteArray &server)
{
    cupsSetServer(server.constData());
    CupsConfigurationModule page;
    const double pageMs = medianMs(15, [&] {
        page.access();
    });
    const double bareMs = medianMs(15, [&] {
        http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
        QTemporaryFile file;
        file.open();
        file.close();
        cupsGetFile(http, "/admin/conf/cupsd.conf", QFile::encodeName(file.fileName()).constData());
        httpClose(http);
    });
    std::printf("fetch: page_ms=%.2f bare_ms=%.2f ratio=%.2f%s\n",
                pageMs,
                bareMs,
                pageMs / bareMs,
                page.session()->isLoaded() ? "" : " (the page did not load)");
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    if (app.arguments().contains(QStringLiteral("--short"))) {
        const QByteArray codecSmall = generate(2000);
        const QByteArray codecLarge = generate(20000);
        const double codecGrowth = growth(
            15,
            [&] {
                ConfigNode::fromData(codecSmall).toData();
            },
            [&] {
                ConfigNode::fromData(codecLarge).toData();
            });
        const ConfigNode serverSmall = ConfigNode::fromData(generateServer(200, 10));
        const ConfigNode serverLarge = ConfigNode::fromData(generateServer(2000, 100));
        CupsConfigurationModule smallPage;
        CupsConfigurationModule largePage;
        const double pageGrowth = growth(
            7,
            [&] {
                smallPage.setOptions(serverSmall);
                smallPage.getOptions(true);
            },
            [&] {
                largePage.setOptions(serverLarge);
                largePage.getOptions(true);
            });
        const double pageLarge = measurePage(serverLarge, 3);
        std::printf("short: codec_growth_10x=%.1f page_growth_10x=%.1f page_ms_10x=%.1f\n", codecGrowth, pageGrowth, pageLarge);
        constexpr double bound = 20;
        if (codecGrowth > bound || pageGrowth > bound) {
            std::fprintf(stderr, "10 times the input took more than %.0f times as long: a path grows faster than the input\n", bound);
            return 1;
        }
        return 0;
    }

    const CodecFigures small = measureCodec(10000, 11);
    const CodecFigures large = measureCodec(100000, 7);
    const double mb = large.bytes / 1e6;
    std::printf("codec: read_mbps=%.0f write_mbps=%.0f growth_10x=%.1f\n",
                mb / (large.readMs / 1000.0),
                mb / (large.writeMs / 1000.0),
                (large.readMs + large.writeMs) / (small.readMs + small.writeMs));

    const double pageSmall = measurePage(ConfigNode::fromData(generateServer(300, 20)), 9);
    const double pageLarge = measurePage(ConfigNode::fromData(generateServer(3000, 200)), 5);
    std::printf("page: ms_1x=%.1f ms_10x=%.1f growth_10x=%.1f\n", pageSmall, pageLarge, pageLarge / pageSmall);

    // The preview of a store: the diff of a file with a few edited lines, 10 k and 100 k lines.
    const auto previewMs = [](int lines, int runs) {
        const QByteArray before = generate(lines);
        QByteArray after = before;
        for (int at = after.size() / 7; at < after.size(); at += after.size() / 7) {
            after.insert(after.indexOf('\n', at) + 1, "MaxJobs 123\n");
        }
        return medianMs(runs, [&] {
            FileDiff::unified(before, after, QStringLiteral("a"), QStringLiteral("b"));
        });
    };
    const double previewSmall = previewMs(10000, 9);
    const double previewLarge = previewMs(100000, 5);
    std::printf("preview: diff_ms_10k=%.1f diff_ms_100k=%.1f growth_10x=%.1f\n", previewSmall, previewLarge, previewLarge / previewSmall);

    // What the scheduler check adds to a store: cupsd -t on the loaded and on the new file
    // (--check-file FILE: of that file; by default a small generated server).
    const QStringList args = app.arguments();
    QByteArray stock = generateServer(3, 3);
    const int checkFile = args.indexOf(QStringLiteral("--check-file"));
    if (checkFile > 0 && checkFile + 1 < args.size()) {
        QFile file(args.at(checkFile + 1));
        if (file.open(QIODevice::ReadOnly)) {
            stock = file.readAll();
        }
    }
    const double checkMs = medianMs(9, [&] {
        UploadCheck::checkWithScheduler(stock, stock);
    });
    std::printf("checks: scheduler_check_ms=%.1f\n", checkMs);

    const int server = args.indexOf(QStringLiteral("--server"));
    if (server > 0 && server + 1 < args.size()) {
        measureFetch(args.at(server + 1).toLocal8Bit());
    }
    return 0;
}
