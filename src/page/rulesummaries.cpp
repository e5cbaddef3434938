// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/rulesummaries.h"

#include <QHeaderView>
#include <QTreeWidget>

RuleSummaries::RuleSummaries(QTreeWidget *list, const QString &header, std::function<QString(const ConfigNode &)> summary)
    : QObject(list)
    , m_list(list)
    , m_summary(std::move(summary))
{
    list->setColumnCount(2);
    list->headerItem()->setText(1, header);
    // The words take the width that is left and elide there; the tooltip has them whole, so
    // the list never scrolls sideways.
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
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
        if (item->text(1) != text) {
            item->setText(1, text);
            item->setToolTip(1, text);
        }
    }
    m_writing = false;
}
