// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QTreeWidgetItem;

namespace Ui
{
class AclWidget;
}

/**
 * Edits the access-control directives of a Location, Limit or LimitExcept block: Order,
 * Satisfy, AuthType, Encryption, Allow/Deny and Require. data() gives the block's children
 * with the edits applied; what the editor does not show, and what the administrator did not
 * touch, comes back exactly as it was given.
 */
class AclWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AclWidget(QWidget *parent = nullptr);
    ~AclWidget() override;

    void setData(const QVariant &data);
    /** An unnamed node in the exchange form whose children are the block's contents. */
    QVariant data() const;
    void insertPage(QWidget *page, const QString &title, bool first);

private Q_SLOTS:
    void addAclItem();
    void editAclItem(QTreeWidgetItem *item);
    void addRequireItem();
    void editRequireItem(QTreeWidgetItem *item);

private:
    QList<QComboBox *> scalarCombos() const;
    QList<ConfigNode> aclNodes() const;
    QList<ConfigNode> requireNodes() const;
    QStringList aclRows() const;
    QStringList requireRows() const;

    std::unique_ptr<Ui::AclWidget> ui;
    // The block as given to setData(), and what the editor showed of it then.
    bool m_hasOriginal = false;
    ConfigNode m_original;
    QList<int> m_loadedIndexes;
    QStringList m_loadedAclRows;
    QStringList m_loadedRequireRows;
};
