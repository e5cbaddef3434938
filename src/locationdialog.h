// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "confignode.h"

#include <QDialog>

class AclWidget;
class AddEditDelTreeWidget;
class QComboBox;
class QTreeWidgetItem;

/** Edits one Location block: its path, its access-control directives and its limits. */
class LocationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LocationDialog(QWidget *parent = nullptr);

    void setData(const QVariant &data);
    QVariant data() const;

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void addLimitItem();
    void editLimitItem(QTreeWidgetItem *item);

private:
    QComboBox *m_path;
    AclWidget *m_acl;
    AddEditDelTreeWidget *m_limits;
    ConfigNode m_original;
};
