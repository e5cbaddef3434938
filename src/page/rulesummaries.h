// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QObject>

#include <functional>

class QTreeWidget;

/**
 * Keeps a second column of a list of blocks (locations, policies) saying in a few words who
 * may do what there, from the block each row holds; it follows every change of the rows.
 */
class RuleSummaries : public QObject
{
    Q_OBJECT

public:
    RuleSummaries(QTreeWidget *list, const QString &header, std::function<QString(const ConfigNode &)> summary);

public Q_SLOTS:
    /** Writes every row's words again (what they draw on changed beside the rows). */
    void refresh();

private:
    QTreeWidget *m_list;
    std::function<QString(const ConfigNode &)> m_summary;
    bool m_writing = false;
};
