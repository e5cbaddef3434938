// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QDialog>

class AddEditDelTreeWidget;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

/** Edits one Policy block: its name and its limits. OK needs a name and a limit. */
class PolicyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PolicyDialog(QWidget *parent = nullptr);

    void setData(const QVariant &data);
    QVariant data() const;

    /**
     * For a new policy: offers to start as a copy of one of `policies` ("default" first, and
     * chosen), or empty. Choosing another one after the limits were edited asks first.
     */
    void offerCopies(const QList<ConfigNode> &policies);

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void editLimitItem(QTreeWidgetItem *item);
    void addLimitItem();
    void check();

private:
    /** Marks the limits whose operations an earlier limit already names. */
    void markShadowed();
    void copyChosen(int index);
    /** The limits as the list holds them. */
    ConfigNode limitRows() const;

    QLineEdit *m_name;
    AddEditDelTreeWidget *m_limits;
    QPushButton *m_ok;
    ConfigNode m_original;
    QLabel *m_shadowed;
    bool m_marking = false;
    QFormLayout *m_form = nullptr;
    QComboBox *m_copyOf = nullptr;
    QList<ConfigNode> m_copies;
    int m_copied = -1;
    ConfigNode m_copiedRows;
};
