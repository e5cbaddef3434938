// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QTreeWidget>

class QAction;

/**
 * A tree list with its own "Add...", "Edit..." and "Delete" commands (context menu and
 * keys Insert, Space and Delete). Adding and editing are requests its owner answers;
 * deleting announces the current row and then removes it.
 */
class AddEditDelTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit AddEditDelTreeWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    void addItemRequested();
    void editItemRequested(QTreeWidgetItem *item);
    void aboutToDeleteItem(QTreeWidgetItem *item);

private Q_SLOTS:
    void editActivated();
    void deleteActivated();
    void updateActions();

private:
    QAction *m_addAction;
    QAction *m_editAction;
    QAction *m_deleteAction;
};
