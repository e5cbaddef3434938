// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/storesequence.h"

#include <QObject>
#include <QPointer>

#include <optional>

class FileEditor;
class FormUpload;
class LogsWindow;
class ServerSession;
class QPushButton;
class QWidget;

/**
 * The buttons that act on the session's server beside the form: "Connect..." chooses another
 * server, "Edit File..." edits the whole file as text and "Logs..." reads the server's logs.
 */
class ServerTools : public QObject
{
    Q_OBJECT

public:
    ServerTools(ServerSession *session, FormUpload *form, QWidget *page);

    QPushButton *connectButton() const;
    QPushButton *editButton() const;
    QPushButton *logsButton() const;
    /** The editor or logs window while it is open. */
    FileEditor *editor() const;
    LogsWindow *logsWindow() const;

Q_SIGNALS:
    /** Something the administrator should know that did not stop the work (a warning). */
    void problem(const QString &text);
    /** The form's edits are to be stored as Apply stores them. */
    void applyRequested();
    /** The form is to be loaded from the session's server, which was just chosen. */
    void loadRequested();
    /** The editor asks for `bytes` to be stored as Apply stores. */
    void storeRequested(const QByteArray &bytes);

public Q_SLOTS:
    /** The page's changed state; a store that went through sets it back. */
    void track(bool changed);
    /** Asks for a server and loads from it; false when the page stays with the current one. */
    bool chooseServer();
    void editFile();
    void showLogs();

private:
    /** Asks what becomes of unsaved edits; false when the administrator cancels. */
    bool settleEdits();
    void loadedChanged(bool loaded);

    ServerSession *m_session;
    FormUpload *m_form;
    QWidget *m_page;
    bool m_changed = false;
    // What became of the last store, as the session told it.
    std::optional<StoreSequence::Outcome> m_outcome;
    QPushButton *m_connect;
    QPushButton *m_edit;
    QPushButton *m_logs;
    QPointer<FileEditor> m_editor;
    QPointer<LogsWindow> m_logsWindow;
};
