// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>

class QComboBox;
class QCompleter;
class QLineEdit;
class QStringListModel;

/** Asks for one Require rule: a user, a group, or any valid user. */
class AclRequireDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AclRequireDialog(QWidget *parent = nullptr);

    /**
     * Whether the dialogs opened from now on offer this computer's users and groups: only
     * when the server edited is this computer's scheduler.
     */
    static void setLocalAccountsShown(bool shown);

    bool setType(const QVariant &keyword);
    QVariant type() const;
    QString typeText() const;
    bool setName(const QVariant &name);
    /**
     * Adds a name this machine does not list (the server is often another machine) and
     * selects it, so that editing a rule never silently names someone else.
     */
    void addUnlistedName(const QString &name);
    QVariant name() const;
    QString nameText() const;

private Q_SLOTS:
    void onCurrentTypeChanged(int index);

private:
    QComboBox *m_type;
    QComboBox *m_name;
    // A user or @group the list lacks: the server being edited may have accounts this
    // machine does not know. An entered name joins the list and is chosen.
    QLineEdit *m_otherName;
    QStringListModel *m_completions;
};
