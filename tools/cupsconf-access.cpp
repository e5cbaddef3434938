// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Answers who may do what on a scheduler that runs a given cupsd.conf:
//   cupsconf-access FILE --client ADDRESS [--via ADDRESS[:PORT]|SOCKET] [--local-net CIDR]...
//                   [--user NAME [--groups G,...]] [--queue NAME[=POLICY]]... [--system-groups G,...]
// One line per question, tab-separated: the answer, the question and the file's lines that
// decided it.

#include "config/accessmodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace
{
// Exits with status 2 for any bad or missing argument, which keeps it apart from status 1 for a
// file that cannot be opened.
int usage()
{
    std::fprintf(stderr,
                 "usage: cupsconf-access FILE --client ADDRESS [--via ADDRESS[:PORT]|SOCKET] [--local-net CIDR]...\n"
                 "                       [--user NAME [--groups G,...]] [--queue NAME[=POLICY]]... [--system-groups G,...]\n");
    return 2;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QString file;
    AccessModel::Client client;
    QList<AccessModel::Queue> queues;
    bool haveClient = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Moves i past the value, so the loop never reads that value as the FILE argument. An
        // option given last gets an empty string instead.
        const auto next = [&]() -> QString {
            return i + 1 < arguments.size() ? arguments.at(++i) : QString();
        };
        if (argument == QLatin1String("--client")) {
            client.address = next();
            // A later --client with no value empties the address and clears this flag again.
            haveClient = !client.address.isEmpty();
        } else if (argument == QLatin1String("--via")) {
            client.via = next();
            // A --via value that starts with '/' counts as a socket path. Such a client passes the
            // check below even without --client.
            client.socket = client.via.startsWith(QLatin1Char('/'));
        } else if (argument == QLatin1String("--local-net")) {
            client.localNetworks << AccessModel::Network{QString(), next()};
        } else if (argument == QLatin1String("--user")) {
            client.user.name = next();
        } else if (argument == QLatin1String("--groups")) {
            // Empty pieces are dropped, so "a,,b" gives ["a", "b"] and an empty value gives no
            // groups.
            client.user.groups = next().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (argument == QLatin1String("--system-groups")) {
            client.systemGroups = next().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (argument == QLatin1String("--queue")) {
            const QString value = next();
            const int equals = value.indexOf(QLatin1Char('='));
            // "--queue print=strict" gives the name "print" and the policy "strict". "--queue
            // print" gives the name "print" with an empty policy.
            queues << AccessModel::Queue{equals < 0 ? value : value.left(equals), equals < 0 ? QString() : value.mid(equals + 1)};
        } else if (argument.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usage();
        } else {
            file = argument;
        }
    }
    if (file.isEmpty() || (!haveClient && !client.socket)) {
        return usage();
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cupsconf-access: cannot read %s: %s\n", qPrintable(file), qPrintable(in.errorString()));
        return 1;
    }
    const AccessModel model = AccessModel::fromData(in.readAll());
    if (queues.isEmpty()) {
        // A queue that follows the default policy.
        queues << AccessModel::Queue{QStringLiteral("*"), QString()};
    }
    for (const AccessModel::Question question : AccessModel::allQuestions()) {
        // A question that is not about a queue is asked once, with a default-constructed Queue. A
        // queue question is asked once for each --queue.
        const QList<AccessModel::Queue> asked = AccessModel::isQueueQuestion(question) ? queues : QList<AccessModel::Queue>{AccessModel::Queue()};
        for (const AccessModel::Queue &queue : asked) {
            const AccessModel::Answer answer = model.ask(question, client, queue);
            QStringList lines;
            // The deciding lines are printed as a comma list, such as "12,40", or as nothing when
            // there are none.
            for (int line : answer.lines) {
                lines << QString::number(line);
            }
            std::printf("%s\t%s\t%s\n",
                        qPrintable(answer.text()),
                        qPrintable(AccessModel::questionKey(question, queue.name)),
                        qPrintable(lines.join(QLatin1Char(','))));
        }
    }
    // The exit status is 0 whatever the answers were.
    return 0;
}
