// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Reads a cupsd.conf and writes what this project would make of it.
//   --codec IN OUT           the reader and writer alone

#include "confignode.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: cupsconf-roundtrip --codec IN OUT\n");
    return 2;
}

void printLastError()
{
    const QString error = ConfigNode::lastError();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }
}

int codecRoundTrip(const QString &in, const QString &out)
{
    const ConfigNode root = ConfigNode::fromFile(in);
    printLastError();
    if (root.isEmpty()) {
        std::fprintf(stderr, "%s: nothing read\n", qPrintable(in));
        return 1;
    }
    if (!root.toFile(out)) {
        printLastError();
        return 1;
    }
    return 0;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QLatin1String("--codec")) {
        return codecRoundTrip(args.at(1), args.at(2));
    }
    return usage();
}
