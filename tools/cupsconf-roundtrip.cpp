// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Reads a cupsd.conf and writes what this project would make of it.
//   --codec IN OUT           the reader and writer alone
//   IN OUT                   what storing from the settings page uploads after loading IN
//   --accept-dialogs IN OUT  the same, after opening every location and policy, and every
//                            limit inside them, in its dialog and pressing OK unchanged

#include "config/confignode.h"
#include "dialogs/limitdialog.h"
#include "dialogs/locationdialog.h"
#include "dialogs/policydialog.h"
#include "modaldriver.h"
#include "page/cups_configuration_module.h"
#include "widgets/addeditdeltreewidget.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: cupsconf-roundtrip [--codec | --accept-dialogs] IN OUT\n");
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

int s_acceptedDialogs = 0;
// A window no step expects (a refusal, a question), or a dialog that does not take OK
// unchanged, ends the run as a failure instead of waiting for an answer nobody gives.
bool s_unexpected = false;

// Inside an open location or policy dialog: every limit row through its dialog, then OK.
template<typename T>
void acceptWithLimits(T *dialog)
{
    auto limits = dialog->template findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"));
    for (int i = 0; limits && i < limits->topLevelItemCount(); ++i) {
        whenShown<LimitDialog>([](LimitDialog *limit) {
            limit->accept();
            if (limit->isVisible()) {
                std::fprintf(stderr, "%s does not take OK unchanged\n", qPrintable(limit->windowTitle()));
                s_unexpected = true;
                limit->reject();
                return;
            }
            ++s_acceptedDialogs;
        });
        QMetaObject::invokeMethod(dialog, "editLimitItem", Q_ARG(QTreeWidgetItem *, limits->topLevelItem(i)));
    }
    dialog->accept();
    if (dialog->isVisible()) {
        std::fprintf(stderr, "%s does not take OK unchanged\n", qPrintable(dialog->windowTitle()));
        s_unexpected = true;
        dialog->reject();
        return;
    }
    ++s_acceptedDialogs;
}

void acceptEveryDialog(CupsConfigurationModule &page)
{
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "unexpected window: %s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
            s_unexpected = true;
            box->reject();
        }
    });
    watch.start(100);
    auto locations = page.findChild<QTreeWidget *>(QStringLiteral("twLocation"));
    for (int i = 0; i < locations->topLevelItemCount(); ++i) {
        whenShown<LocationDialog>(acceptWithLimits<LocationDialog>);
        page.editLocationItem(locations->topLevelItem(i));
    }
    auto policies = page.findChild<QTreeWidget *>(QStringLiteral("twPolicy"));
    for (int i = 0; i < policies->topLevelItemCount(); ++i) {
        whenShown<PolicyDialog>(acceptWithLimits<PolicyDialog>);
        page.editPolicyItem(policies->topLevelItem(i));
    }
}

// The same steps as a fetch and a store of the page, without the server.
int pageRoundTrip(const QString &in, const QString &out, bool acceptDialogs)
{
    ConfigNode root;
    if (!read(in, root)) {
        return 1;
    }
    CupsConfigurationModule page;
    page.setOptions(root);
    if (acceptDialogs) {
        acceptEveryDialog(page);
        std::printf("dialogs accepted: %d\n", s_acceptedDialogs);
        if (s_unexpected) {
            return 1;
        }
    }
    return write(page.getOptions(true), out);
}
}

Q_DECLARE_METATYPE(QTreeWidgetItem *)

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
    if (args.size() == 3 && args.first() == QLatin1String("--accept-dialogs")) {
        return pageRoundTrip(args.at(1), args.at(2), true);
    }
    if (args.size() == 2 && !args.first().startsWith(QLatin1String("--"))) {
        return pageRoundTrip(args.at(0), args.at(1), false);
    }
    return usage();
}
