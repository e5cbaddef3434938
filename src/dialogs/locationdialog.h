// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QDialog>

class AclWidget;
class AddEditDelTreeWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

/** Edits one Location block: its path, its access-control directives and its limits. */
class LocationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LocationDialog(QWidget *parent = nullptr);

    void setData(const QVariant &data);
    QVariant data() const;

    /**
     * Offers /printers/NAME and /classes/NAME after the fixed paths, for every queue the
     * server reports, so that per-queue restrictions can be made.
     */
    void setQueues(const QStringList &printers, const QStringList &classes);
    /**
     * Paths that already have a block elsewhere: their items are greyed and cannot be chosen,
     * and a typed one disables OK and says why, so nothing entered is lost to a refusal after
     * the dialog closed. A new block starts on the first free path.
     */
    void setTakenPaths(const QStringList &paths);

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void addLimitItem();
    void editLimitItem(QTreeWidgetItem *item);

private:
    void checkPath();
    /** Chooses the path typed in the other path field, added to the list when it is new. */
    void takeOtherPath();

    QComboBox *m_path;
    QLabel *m_pathShown = nullptr;
    QLabel *m_pathProblem;
    QLineEdit *m_otherPath;
    QPushButton *m_ok;
    QStringList m_takenPaths;
    bool m_hasOriginal = false;
    AclWidget *m_acl;
    AddEditDelTreeWidget *m_limits;
    ConfigNode m_original;
};
