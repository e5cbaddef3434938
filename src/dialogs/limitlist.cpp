// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/limitlist.h"

#include "dialogs/limitdialog.h"
#include "kcm_cups_debug.h"
#include "widgets/addeditdeltreewidget.h"

#include <KLocalizedString>

namespace LimitList
{
namespace
{
// The two directive names that make a child a limit block. The list is static, so the returned
// reference stays valid.
const QStringList &limitNames()
{
    static const QStringList names{QStringLiteral("Limit"), QStringLiteral("LimitExcept")};
    return names;
}
}

// Makes the list flat: limit blocks are shown one per row, with no expanding of children.
void setup(AddEditDelTreeWidget *list)
{
    list->setObjectName(QStringLiteral("twLimits"));
    list->setHeaderLabels({i18n("Limits"), i18n("Except")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setExpandsOnDoubleClick(false);
}

// Column 0 shows the block's value, meaning its names; column 1 shows whether it is a LimitExcept.
// The whole block is kept in UserRole, and writeRows reads it back from there.
void fillRow(QTreeWidgetItem *item, const QVariant &block)
{
    const ConfigNode node(block);
    item->setText(0, node.value());
    item->setText(1, node.name() == QLatin1String("LimitExcept") ? i18n("yes") : i18n("no"));
    item->setData(0, Qt::UserRole, block);
}

// Takes only Limit and LimitExcept children, in the order the parent holds them, and skips every
// other directive.
void addRows(AddEditDelTreeWidget *list, const ConfigNode &parent)
{
    for (const ConfigNode &child : parent.childNodes()) {
        if (limitNames().contains(child.name())) {
            fillRow(new QTreeWidgetItem(list), child.toVariant());
        }
    }
}

// Hands the rows' blocks, in list order, to replaceChildNodes together with both limit names. A
// reordered or shortened list therefore decides the parent's limit children.
void writeRows(const AddEditDelTreeWidget *list, ConfigNode &parent)
{
    QList<ConfigNode> limits;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const ConfigNode limit(list->topLevelItem(i)->data(0, Qt::UserRole));
        qCDebug(KCM_CUPS).noquote() << "added" << limit.dump();
        limits << limit;
    }
    parent.replaceChildNodes(limitNames(), limits);
}

// A null item means a new limit. Its row is created only after OK, so Cancel leaves the list
// unchanged. `operations` chooses between IPP operations and HTTP methods.
void edit(AddEditDelTreeWidget *list, QTreeWidgetItem *item, bool operations, QWidget *parent)
{
    LimitDialog dialog(operations, parent);
    if (item) {
        dialog.setData(item->data(0, Qt::UserRole));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    fillRow(item ? item : new QTreeWidgetItem(list), dialog.data());
}
}
