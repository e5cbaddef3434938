// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>

class QComboBox;
class QFormLayout;

/**
 * Chooses the policies one printer or class follows: the operation policy (who may do what
 * with its jobs and settings) among the policies of the configuration, and the error policy
 * (what happens to a job the printer cannot print).
 */
class QueuePolicyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QueuePolicyDialog(QWidget *parent = nullptr);

    /**
     * Shows the queue `name` (a class when `isClass`) following `opPolicy` and `errorPolicy`;
     * `policies` are the policies it may follow. A current policy the list lacks stays
     * offered, so that OK without a choice changes nothing.
     */
    void setQueue(const QString &name, bool isClass, const QStringList &policies, const QString &opPolicy, const QString &errorPolicy);

    QString opPolicy() const;
    QString errorPolicy() const;

private:
    QComboBox *m_opPolicy;
    QComboBox *m_errorPolicy;
    QFormLayout *m_form;
};
