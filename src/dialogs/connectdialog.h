// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/servertransfer.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/**
 * Chooses the server a page edits: its name (host and port, or a local socket's path), the
 * encryption, the user name, or one of the servers used before.
 */
class ConnectDialog : public QDialog
{
    Q_OBJECT

public:
    /** Starts from `current`, offering `recent` (newest first) below the fields. */
    ConnectDialog(const ServerTransfer::Target &current, const QList<ServerTransfer::Target> &recent, QWidget *parent = nullptr);

    /** The chosen server; valid once the dialog was accepted. */
    ServerTransfer::Target target() const;

    void accept() override;

private:
    void showTarget(const ServerTransfer::Target &target);
    void check();

    QLineEdit *m_server;
    QLabel *m_problem;
    QComboBox *m_encryption;
    QLineEdit *m_user;
    QListWidget *m_recent;
    QPushButton *m_ok;
    QList<ServerTransfer::Target> m_recentTargets;
};
