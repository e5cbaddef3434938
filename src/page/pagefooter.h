// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/queues.h"

#include <QDateTime>
#include <QObject>

class FormUpload;
class PendingChanges;
class QBoxLayout;
class QLabel;
class QPushButton;
class QueuePolicies;
class ServerSession;
class ServerTools;
class QWidget;

/**
 * What stands below the tabs in every host: "Show Changes...", "Check Access...", "Edit
 * File...", "Restore..." and "Logs...", and under them the state line with the server's name,
 * a Cancel button while the page waits for the server, and "Connect...".
 */
class PageFooter : public QObject
{
    Q_OBJECT

public:
    /** Puts the footer into `layout` after the widget at `below`. */
    PageFooter(QBoxLayout *layout,
               int below,
               ServerSession *session,
               PendingChanges *pending,
               ServerTools *tools,
               const QueuePolicies *queues,
               FormUpload *form,
               QWidget *page);

    /** Shown while the page waits for the server; ends the wait. */
    QPushButton *cancelButton() const;
    /** Paints the state line now: a load or store holds the event loop. */
    void repaintState();

Q_SIGNALS:
    /** A backup was chosen in Restore...: store `bytes`, then give the queues back `queues`. */
    void restoreRequested(const QByteArray &bytes, const QList<QueueChange> &queues, const QDateTime &saved);

private:
    void showState(const QString &text);
    void checkAccess();
    void chooseBackup();

    ServerSession *m_session;
    const QueuePolicies *m_queues;
    FormUpload *m_form;
    QWidget *m_page;
    QLabel *m_state;
    QPushButton *m_showChanges;
    QPushButton *m_checkAccess;
    QPushButton *m_restore;
    QPushButton *m_cancel;
};
