// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingswindow.h"
#include "zarvokcmodule.h"

#include <KCModule>
#include <KLocalizedString>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <cups/cups.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
// Runs `done` (queued) once the state line has shown a busy text and hidden it again.
class LoadWatcher : public QObject
{
public:
    // Holds only the callback. With a null state widget no filter is installed, so nothing here
    // ever calls done; main covers that case with its own timers.
    LoadWatcher(QWidget *state, std::function<void()> done)
        : m_done(std::move(done))
    {
        if (state) {
            state->installEventFilter(this);
        }
    }

protected:
    // A Show arms the watcher and the next Hide disarms it and queues done. A Hide without an
    // earlier Show is ignored. Each later Show and Hide pair would queue done again. Returning
    // false lets the label handle every event as usual. Queuing with a zero timer runs done after
    // the hide has been processed, not from inside the filter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            m_busy = true;
        } else if (event->type() == QEvent::Hide && m_busy) {
            m_busy = false;
            QTimer::singleShot(0, this, m_done);
        }
        return false;
    }

private:
    std::function<void()> m_done;
    bool m_busy = false;
};

// A plugin file beside the executable wins over the one in the install directory. If neither
// exists, the install path is returned anyway and the window reports the load error.
QString defaultPluginPath()
{
    const QString name = QStringLiteral(PAGE_PLUGIN_NAME ".so");
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QDir(QStringLiteral(PAGE_PLUGIN_INSTALL_DIR)).filePath(name);
}

// --check-server works without a display: the run script asks it before any window.
int checkServer(int argc, char **argv)
{
    // Scans the raw arguments in pairs. A trailing "--server" with no value is skipped, and when
    // it is given twice the last one wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0) {
            cupsSetServer(argv[i + 1]);
        }
    }
    // Opens a blocking connection with a 2000 ms timeout only to see whether it succeeds. It is
    // closed at once and the exit status is 0 when the server answered.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
    httpClose(http);
    return http ? 0 : 1;
}
}

int main(int argc, char **argv)
{
    // Checked on the raw argv before QApplication and the parser exist, so this path returns
    // early. The parser still declares the option so that --help lists it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-server") == 0) {
            return checkServer(argc, argv);
        }
    }
    QApplication app(argc, argv);
    KLocalizedString::setApplicationDomain("zarvo_kcm_cups_manager");
    app.setApplicationName(QStringLiteral("zarvo-settings"));
    app.setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    app.setApplicationDisplayName(i18n("CUPS Server Settings"));

    QCommandLineParser parser;
    parser.setApplicationDescription(i18n("Shows the settings page of a CUPS server's configuration."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOption(QStringLiteral("server"), i18n("The CUPS server to configure."), i18n("HOST[:PORT]"));
    const QCommandLineOption userOption(QStringLiteral("user"), i18n("The user name to send to the CUPS server."), i18n("NAME"));
    const QCommandLineOption pluginOption(QStringLiteral("plugin"), i18n("The plugin file of the settings page."), i18n("PATH"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"), i18n("Load the page, save a picture of each tab into DIR and exit."), i18n("DIR"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), i18n("The window's size, for example 1024x768."), i18n("WIDTHxHEIGHT"));
    const QCommandLineOption checkOption(QStringLiteral("check-server"), i18n("Only tell whether the CUPS server answers (exit status 0) or not (1)."));
    parser.addOptions({serverOption, userOption, pluginOption, screenshotOption, sizeOption, checkOption});
    parser.process(app);

    // Server and user are set before the window is built, so any CUPS request the page makes later
    // uses them.
    if (parser.isSet(serverOption)) {
        cupsSetServer(parser.value(serverOption).toLocal8Bit().constData());
    }

    if (parser.isSet(userOption)) {
        cupsSetUser(parser.value(userOption).toLocal8Bit().constData());
    }

    // Loading the plugin happens in the constructor. A null page means it failed, and the reason
    // goes to stderr with exit status 1.
    SettingsWindow window(parser.isSet(pluginOption) ? parser.value(pluginOption) : defaultPluginPath());
    if (!window.page()) {
        std::fprintf(stderr, "%s\n", qPrintable(window.errorString()));
        return 1;
    }
    if (parser.isSet(sizeOption)) {
        // "1024x768" splits into 1024 and 768 and resizes the window. "1024", "0x768" or "axb"
        // fail the checks and are ignored, so the window keeps the size its constructor chose.
        const QStringList parts = parser.value(sizeOption).split(QLatin1Char('x'));
        if (parts.size() == 2 && parts.at(0).toInt() > 0 && parts.at(1).toInt() > 0) {
            window.resize(parts.at(0).toInt(), parts.at(1).toInt());
        }
    }

    if (parser.isSet(screenshotOption)) {
        const QString dir = parser.value(screenshotOption);
        // The result of mkpath is not checked. If no picture can be written, the list of files
        // stays empty and the exit status is 1.
        QDir().mkpath(dir);
        const auto shoot = [&window, &dir]() {
            const QStringList files = window.saveScreenshots(dir);
            for (const QString &file : files) {
                std::printf("%s\n", qPrintable(file));
            }
            // What the page said, for whoever looks at the pictures without the window.
            const QStringList said = window.messageTexts();
            for (const QString &message : said) {
                std::printf("message: %s\n", qPrintable(message));
            }
            // Ends the event loop, so app.exec returns this status. A page without a tab widget
            // yields no files and status 1.
            QCoreApplication::exit(files.isEmpty() ? 1 : 0);
        };
        // The page loads itself from a queued call once it is shown, and the window answers
        // while it waits for the server: shoot once the state line's busy text has come and
        // gone again.
        auto module = qobject_cast<KCMZS::ZarvoKCModule *>(window.page());
        // Built before show(), because showing the window starts the page's load, which shows the
        // state line that must already be watched.
        LoadWatcher watcher(module ? module->stateWidget() : nullptr, shoot);
        window.show();
        // Without a ZarvoKCModule there is no state line to watch. The shot then waits two queued
        // turns of the event loop after show(), letting the first queued work run first.
        if (!module) {
            QTimer::singleShot(0, &window, [&window, shoot]() {
                QTimer::singleShot(0, &window, shoot);
            });
        }
        return app.exec();
    }

    // Interactive run: the process ends when the window closes.
    window.show();
    return app.exec();
}
