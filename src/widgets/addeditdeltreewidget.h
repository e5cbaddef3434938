// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QTreeWidget>

#include <functional>

class QAction;

/**
 * A tree list with its own "Add...", "Edit..." and "Delete" commands (context menu and
 * keys Insert, Space or Enter, and Delete). Adding and editing are requests its owner answers;
 * deleting announces the current row and then removes it.
 */
class AddEditDelTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit AddEditDelTreeWidget(QWidget *parent = nullptr);

    /**
     * A question asked before a row is deleted; returning false keeps the row. Used where a
     * deletion has consequences beyond the row (the default policy, the last address).
     */
    void setDeleteGuard(const std::function<bool(QTreeWidgetItem *)> &guard);
    /** Rows that only change: no "Add..." and no "Delete" (a list the server fills). */
    void setEditOnly();
    /** Whether a row other than `except` has `text` in its first column, compared exactly. */
    bool hasRow(const QString &text, const QTreeWidgetItem *except = nullptr) const;

Q_SIGNALS:
    void addItemRequested();
    void editItemRequested(QTreeWidgetItem *item);
    void aboutToDeleteItem(QTreeWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void editActivated();
    void deleteActivated();
    void updateActions();

private:
    QAction *m_addAction;
    QAction *m_editAction;
    QAction *m_deleteAction;
    std::function<bool(QTreeWidgetItem *)> m_deleteGuard;
    bool m_editOnly = false;
};

/**
 * Puts a column of visible "Add...", "Edit..." and "Remove" buttons (those the list offers)
 * to the right of the list, each triggering (and enabled as) the list's own command. When the list already sits
 * in a layout, the list and its buttons take its place there; the returned container is
 * what to put in a layout otherwise.
 */
QWidget *addButtonColumn(AddEditDelTreeWidget *list);
