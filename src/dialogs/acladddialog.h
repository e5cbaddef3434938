// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

/** Asks for one Allow or Deny rule: the action and the host, address or network. */
class AclAddDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AclAddDialog(QWidget *parent = nullptr);

    void setResource(const QString &resource);
    QString resource() const;
    bool setAction(const QVariant &keyword);
    QVariant action() const;
    QString actionText() const;

public Q_SLOTS:
    void accept() override;

private:
    QComboBox *m_action;
    QLineEdit *m_resource;
    QPushButton *m_ok = nullptr;
};
