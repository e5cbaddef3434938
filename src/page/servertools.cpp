// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/servertools.h"

#include "dialogs/connectdialog.h"
#include "page/fileeditor.h"
#include "server/common.h"
#include "page/logswindow.h"
#include "server/serverchoice.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QMessageBox>
#include <QPushButton>

ServerTools::ServerTools(const Hooks &hooks, QWidget *page)
    : QObject(page)
    , m_hooks(hooks)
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
}

ServerTransfer::Target ServerTools::target() const
{
    return m_chosen ? *m_chosen : ServerTransfer::currentTarget();
}

QString ServerTools::serverName() const
{
    return ServerTransfer::targetName(target());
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

void ServerTools::loaded(bool loaded)
{
    m_loaded = loaded;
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
    QMessageBox question(
        QMessageBox::Warning,
        i18n("Unsaved Changes"),
        i18n("The settings of %1 have been changed.\nDo you want to apply the changes or discard them before connecting to another server?", serverName()),
        QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel,
        m_page);
    question.setDefaultButton(QMessageBox::Apply);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Apply)), KStandardGuiItem::Apply);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Discard)), KStandardGuiItem::Discard);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    const auto answer = question.exec();
    if (answer == QMessageBox::Cancel) {
        return false;
    }
    // A store that does not go through keeps the page on this server with its edits.
    return answer == QMessageBox::Discard || m_hooks.apply();
}

bool ServerTools::chooseServer()
{
    const ServerTransfer::Target current = target();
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
    if (m_loaded) {
        problem.clear();
        ServerChoice::remember(current, &problem);
        problems << problem;
    }
    m_chosen = chosen;
    // What an open logs window shows belongs to the server left behind.
    if (m_logsWindow) {
        m_logsWindow->close();
    }
    if (!chosen.user.isEmpty()) {
        rememberPasswordUser(QString::fromLocal8Bit(chosen.user));
    }
    m_hooks.load();
    if (m_loaded) {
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
    FileEditor::Hooks hooks;
    hooks.serverBytes = m_hooks.serverBytes;
    hooks.store = m_hooks.store;
    hooks.target = target();
    FileEditor editor(m_hooks.uploadBytes(), hooks, m_page);
    m_editor = &editor;
    editor.exec();
}

void ServerTools::showLogs()
{
    if (!m_logsWindow) {
        m_logsWindow = new LogsWindow(target(), m_page);
        m_logsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_logsWindow->show();
    m_logsWindow->raise();
    m_logsWindow->activateWindow();
    m_logsWindow->refresh();
}
