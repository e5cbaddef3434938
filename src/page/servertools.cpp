// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/servertools.h"

#include "dialogs/connectdialog.h"
#include "page/fileeditor.h"
#include "page/formupload.h"
#include "page/logswindow.h"
#include "server/passwordcallback.h"
#include "server/serverchoice.h"
#include "server/serversession.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QMessageBox>
#include <QPushButton>

ServerTools::ServerTools(ServerSession *session, FormUpload *form, QWidget *page)
    : QObject(page)
    , m_session(session)
    , m_form(form)
    , m_page(page)
    , m_connect(new QPushButton(QIcon::fromTheme(QStringLiteral("network-connect")), i18n("Connect..."), page))
    , m_edit(new QPushButton(QIcon::fromTheme(QStringLiteral("document-edit")), i18n("Edit File..."), page))
    , m_logs(new QPushButton(QIcon::fromTheme(QStringLiteral("text-x-log")), i18n("Logs..."), page))
{
    m_connect->setObjectName(QStringLiteral("pbConnect"));
    m_connect->setToolTip(i18n("Edit the configuration of another CUPS server"));
    m_edit->setObjectName(QStringLiteral("pbEditFile"));
    m_edit->setToolTip(i18n("Edit the whole configuration file as text, with the same checks as Apply"));
    m_logs->setObjectName(QStringLiteral("pbLogs"));
    m_logs->setToolTip(i18n("Read the server's error, access and page logs"));
    for (QPushButton *button : {m_connect, m_edit, m_logs}) {
        button->setAutoDefault(false);
    }
    m_edit->setEnabled(false);
    m_logs->setEnabled(false);
    connect(m_connect, &QPushButton::clicked, this, &ServerTools::chooseServer);
    connect(m_edit, &QPushButton::clicked, this, &ServerTools::editFile);
    connect(m_logs, &QPushButton::clicked, this, &ServerTools::showLogs);
    connect(m_session, &ServerSession::loadedChanged, this, &ServerTools::loadedChanged);
    connect(m_session, &ServerSession::storeFinished, this, [this](const StoreSequence::Outcome &outcome) {
        m_outcome = outcome;
    });
}

QPushButton *ServerTools::connectButton() const
{
    return m_connect;
}

QPushButton *ServerTools::editButton() const
{
    return m_edit;
}

QPushButton *ServerTools::logsButton() const
{
    return m_logs;
}

FileEditor *ServerTools::editor() const
{
    return m_editor;
}

LogsWindow *ServerTools::logsWindow() const
{
    return m_logsWindow;
}

void ServerTools::track(bool changed)
{
    m_changed = changed;
}

void ServerTools::loadedChanged(bool loaded)
{
    // Filling the form marks it changed on the way; what it shows now is the server's file.
    if (loaded) {
        m_changed = false;
    }
    m_edit->setEnabled(loaded);
    m_logs->setEnabled(loaded);
}

bool ServerTools::settleEdits()
{
    if (!m_changed) {
        return true;
    }
    QMessageBox question(QMessageBox::Warning,
                         i18n("Unsaved Changes"),
                         i18n("The settings of %1 have been changed.\nDo you want to apply the changes or discard them before connecting to another server?",
                              m_session->serverName()),
                         QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel,
                         m_page);
    question.setDefaultButton(QMessageBox::Apply);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Apply)), KStandardGuiItem::Apply);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Discard)), KStandardGuiItem::Discard);
    // "Discard" in the words of the question: the changes are not applied.
    question.button(QMessageBox::Discard)->setText(i18nc("@action:button the changes are not applied", "Discard"));
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    const auto answer = question.exec();
    if (answer == QMessageBox::Cancel) {
        return false;
    }
    if (answer == QMessageBox::Discard) {
        return true;
    }
    // A store that does not go through keeps the page on this server with its edits; one
    // that never told its outcome did not go through.
    m_outcome.reset();
    Q_EMIT applyRequested();
    return m_outcome && m_outcome->stored;
}

bool ServerTools::chooseServer()
{
    const ServerTransfer::Target current = m_session->target();
    QStringList problems;
    QString problem;
    ConnectDialog dialog(current, ServerChoice::recent(&problem), m_page);
    problems << problem;
    if (dialog.exec() != QDialog::Accepted || !settleEdits()) {
        problems.removeAll(QString());
        problems.removeDuplicates();
        for (const QString &text : qAsConst(problems)) {
            Q_EMIT this->problem(text);
        }
        return false;
    }
    const ServerTransfer::Target chosen = dialog.target();
    // The server left behind is offered again, below the new one.
    if (m_session->isLoaded()) {
        problem.clear();
        ServerChoice::remember(current, &problem);
        problems << problem;
    }
    m_session->choose(chosen);
    // What an open logs window shows belongs to the server left behind.
    if (m_logsWindow) {
        m_logsWindow->close();
    }
    if (!chosen.user.isEmpty()) {
        rememberPasswordUser(QString::fromLocal8Bit(chosen.user));
    }
    Q_EMIT loadRequested();
    if (m_session->isLoaded()) {
        problem.clear();
        ServerChoice::remember(chosen, &problem);
        problems << problem;
    }
    // Said after the load, which begins with an empty message area.
    problems.removeAll(QString());
    problems.removeDuplicates();
    for (const QString &text : qAsConst(problems)) {
        Q_EMIT this->problem(text);
    }
    return true;
}

void ServerTools::editFile()
{
    // The server's own bytes while the form has no edits, so that lines nobody typed in keep
    // every byte; with edits, what Apply would upload.
    FileEditor editor(m_changed ? m_form->uploadBytes() : m_session->serverBytes(), m_session, m_page);
    connect(&editor, &FileEditor::storeRequested, this, &ServerTools::storeRequested);
    m_editor = &editor;
    editor.exec();
}

void ServerTools::showLogs()
{
    if (!m_logsWindow) {
        m_logsWindow = new LogsWindow(m_session->target(), m_page);
        m_logsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_logsWindow->show();
    m_logsWindow->raise();
    m_logsWindow->activateWindow();
    m_logsWindow->refresh();
}
