// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/rulesummaries.h"

#include <QHeaderView>
#include <QTreeWidget>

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
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, &RuleSummaries::refresh);
    connect(list->model(), &QAbstractItemModel::dataChanged, this, &RuleSummaries::refresh);
}

void RuleSummaries::refresh()
{
    if (m_writing) {
        return;
    }
    m_writing = true;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        const QString text = m_summary(ConfigNode(item->data(0, Qt::UserRole)));
        if (item->text(m_column) != text) {
            item->setText(m_column, text);
            item->setToolTip(m_column, text);
        }
    }
    m_writing = false;
}
