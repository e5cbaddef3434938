// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

class AddEditDelTreeWidget;
class QTreeWidgetItem;
class QWidget;

/**
 * The limit lists of the location and policy dialogs: one row per Limit or LimitExcept
 * block, holding the whole block.
 */
namespace LimitList
{
void setup(AddEditDelTreeWidget *list);
void fillRow(QTreeWidgetItem *item, const QVariant &block);
void addRows(AddEditDelTreeWidget *list, const ConfigNode &parent);
/** Writes the rows into `parent` in place of its Limit and LimitExcept blocks. */
void writeRows(const AddEditDelTreeWidget *list, ConfigNode &parent);
/** Runs the limit dialog for a new row (item null) or for an existing one. */
void edit(AddEditDelTreeWidget *list, QTreeWidgetItem *item, bool operations, QWidget *parent);
}
