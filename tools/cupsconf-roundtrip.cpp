// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Reads a cupsd.conf and writes what this project would make of it.
//   --codec IN OUT           the reader and writer alone
//   IN OUT                   what storing from the settings page uploads after loading IN

#include "confignode.h"
#include "cups_configuration_module.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: cupsconf-roundtrip [--codec] IN OUT\n");
    return 2;
}

void printLastError()
{
    const QString error = ConfigNode::lastError();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }
}

bool read(const QString &in, ConfigNode &root)
{
    root = ConfigNode::fromFile(in);
    printLastError();
    if (root.isEmpty()) {
        std::fprintf(stderr, "%s: nothing read\n", qPrintable(in));
        return false;
    }
    return true;
}

int write(const ConfigNode &root, const QString &out)
{
    if (!root.toFile(out)) {
        printLastError();
        return 1;
    }
    return 0;
}

int codecRoundTrip(const QString &in, const QString &out)
{
    ConfigNode root;
    return read(in, root) ? write(root, out) : 1;
}

// The same steps as a fetch and a store of the page, without the server.
int pageRoundTrip(const QString &in, const QString &out)
{
    ConfigNode root;
    if (!read(in, root)) {
        return 1;
    }
    CupsConfigurationModule page;
    page.setOptions(root);
    return write(page.getOptions(true), out);
}
}

int main(int argc, char **argv)
{
    // The page is a widget tree, but nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QLatin1String("--codec")) {
        return codecRoundTrip(args.at(1), args.at(2));
    }
    if (args.size() == 2 && !args.first().startsWith(QLatin1String("--"))) {
        return pageRoundTrip(args.at(0), args.at(1));
    }
    return usage();
}
