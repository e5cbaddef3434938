// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/accessmodel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

/**
 * "Check Access...": who may do what on the server once it runs the file as it stands in the
 * form. The administrator names a client (this computer, a computer of the local network, a
 * computer elsewhere, or an address) and optionally a user; each question shows the
 * scheduler's answer and the lines that decide it.
 */
class AccessCheckWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AccessCheckWindow(QWidget *parent = nullptr);

    /** The file to judge on `server`, and the server's queues with the policies they will follow. */
    void setFile(const QString &server, const QByteArray &bytes, const QList<AccessModel::Queue> &queues);

    /** An answer in words: "Allowed", "After signing in: any user with a password", "Refused". */
    static QString answerWords(const AccessModel::Answer &answer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QLabel *m_subject;
    QComboBox *m_client;
    QLineEdit *m_user;
    QLineEdit *m_groups;
    QCheckBox *m_local;
    QTableWidget *m_answers;
    AccessModel m_model;
    QList<AccessModel::Queue> m_queues;
};
