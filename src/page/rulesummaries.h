// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QObject>

#include <functional>

class QTreeWidget;

/**
 * Keeps a column of a list of blocks (locations, policies) saying in a few words what the
 * block each row holds means (who may do what there, who follows it); it follows every change
 * of the rows. The words of the last column take the width that is left.
 */
class RuleSummaries : public QObject
{
    Q_OBJECT

public:
    RuleSummaries(QTreeWidget *list, const QString &header, std::function<QString(const ConfigNode &)> summary, int column = 1);

public Q_SLOTS:
    /** Writes every row's words again (what they draw on changed beside the rows). */
    void refresh();

private:
    void refreshRows(int first, int last);

    QTreeWidget *m_list;
    std::function<QString(const ConfigNode &)> m_summary;
    int m_column;
    bool m_writing = false;
};
