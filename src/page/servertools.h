// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/servertransfer.h"
#include "server/storesequence.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class FileEditor;
class LogsWindow;
class QPushButton;
class QWidget;

/**
 * Which server the page edits, and what the page does with that server besides the form:
 * "Connect..." chooses another server, "Edit File..." edits the whole file as text and
 * "Logs..." reads the server's logs.
 */
class ServerTools : public QObject
{
    Q_OBJECT

public:
    struct Hooks {
        /** Stores the form's edits as Apply does; true when the server has them. */
        std::function<bool()> apply;
        /** Loads the form from target(). */
        std::function<void()> load;
        /** The server's file as last fetched or stored, and what Apply would upload now. */
        std::function<QByteArray()> serverBytes;
        std::function<QByteArray()> uploadBytes;
        /** Stores bytes as Apply does and shows the server's file in the form once stored. */
        std::function<StoreSequence::Outcome(const QByteArray &)> store;
    };

    ServerTools(const Hooks &hooks, QWidget *page);

    /** The chosen server, or the one libcups' client settings name while none was chosen. */
    ServerTransfer::Target target() const;
    QString serverName() const;

    QPushButton *connectButton() const;
    QPushButton *editButton() const;
    QPushButton *logsButton() const;
    /** The editor or logs window while it is open. */
    FileEditor *editor() const;
    LogsWindow *logsWindow() const;

Q_SIGNALS:
    /** Something the administrator should know that did not stop the work (a warning). */
    void problem(const QString &text);

public Q_SLOTS:
    /** The page's changed state; a store that went through sets it back. */
    void track(bool changed);
    /** A load ended; `loaded` says whether a file came (and then nothing is changed). */
    void loaded(bool loaded);
    /** Asks for a server and loads from it; false when the page stays with the current one. */
    bool chooseServer();
    void editFile();
    void showLogs();

private:
    /** Asks what becomes of unsaved edits; false when the administrator cancels. */
    bool settleEdits();

    Hooks m_hooks;
    QWidget *m_page;
    std::optional<ServerTransfer::Target> m_chosen;
    bool m_changed = false;
    bool m_loaded = false;
    QPushButton *m_connect;
    QPushButton *m_edit;
    QPushButton *m_logs;
    QPointer<FileEditor> m_editor;
    QPointer<LogsWindow> m_logsWindow;
};
