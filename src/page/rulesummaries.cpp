// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/rulesummaries.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

RuleSummaries::RuleSummaries(QTreeWidget *list, const QString &header, std::function<QString(const ConfigNode &)> summary, int column)
    : QObject(list)
    , m_list(list)
    , m_summary(std::move(summary))
    , m_column(column)
{
    list->setColumnCount(qMax(list->columnCount(), column + 1));
    list->headerItem()->setText(column, header);
    // The words of the last column take the width that is left and elide there; the tooltip
    // has them whole, so the list never scrolls sideways.
    if (column == list->columnCount() - 1) {
        list->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    // Only the rows that came or changed are written again: a server with thousands of
    // locations fills its list row by row.
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            refreshRows(first, last);
        }
    });
    connect(list->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (!topLeft.parent().isValid()) {
            refreshRows(topLeft.row(), bottomRight.row());
        }
    });
}

void RuleSummaries::refresh()
{
    refreshRows(0, m_list->topLevelItemCount() - 1);
}

void RuleSummaries::refreshRows(int first, int last)
{
    if (m_writing) {
        return;
    }
    m_writing = true;
    for (int i = std::max(first, 0); i <= last && i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        const QString text = m_summary(ConfigNode(item->data(0, Qt::UserRole)));
        if (item->text(m_column) != text) {
            item->setText(m_column, text);
            item->setToolTip(m_column, text);
        }
    }
    m_writing = false;
}
