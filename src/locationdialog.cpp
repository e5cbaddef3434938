// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "locationdialog.h"

#include "aclwidget.h"
#include "addeditdeltreewidget.h"
#include "common.h"
#include "limitlist.h"

#include <KLocalizedString>

#include <QComboBox>
#include <QFormLayout>

LocationDialog::LocationDialog(QWidget *parent)
    : QDialog(parent)
    , m_path(new QComboBox(this))
    , m_acl(new AclWidget(this))
    , m_limits(new AddEditDelTreeWidget(this))
{
    setWindowTitle(i18n("Location"));
    // The list holds only these paths. setData() appends a path read from a block when none of
    // them matches it.
    m_path->setEditable(false);
    // Each item shows a description, while its user data holds the path that goes into the block.
    // data() reads that path and never the shown text.
    m_path->addItem(i18n("The path for all get operations (get-printers, get-jobs, etc.)"), QStringLiteral("/"));
    m_path->addItem(i18n("The path for all administration operations (add-printer, delete-printer, start-printer, etc.)"), QStringLiteral("/admin"));
    m_path->addItem(i18n("The path for access to the CUPS configuration files (cupsd.conf, client.conf, etc.)"), QStringLiteral("/admin/conf"));
    m_path->addItem(i18n("The path for access to the CUPS log files (access_log, error_log, page_log)"), QStringLiteral("/admin/log"));
    m_path->addItem(i18n("The path for all classes"), QStringLiteral("/classes"));
    m_path->addItem(i18n("The path for all jobs (hold-job, release-job, etc.)"), QStringLiteral("/jobs"));
    m_path->addItem(i18n("The path for all printers"), QStringLiteral("/printers"));
    LimitList::setup(m_limits);

    auto form = new QFormLayout;
    form->addRow(i18n("Location:"), m_path);
    form->addRow(m_acl);
    form->addRow(m_limits);

    layOutDialog(this, form, false);
    connect(m_limits, &AddEditDelTreeWidget::addItemRequested, this, &LocationDialog::addLimitItem);
    connect(m_limits, &AddEditDelTreeWidget::editItemRequested, this, &LocationDialog::editLimitItem);
}

void LocationDialog::setData(const QVariant &data)
{
    const ConfigNode node(data);
    // The node is kept so that data() can carry the block's comment over, since none of the
    // widgets holds it.
    m_original = node;
    m_acl->setData(node.toVariant());
    // The match is exact and case-sensitive. "/Admin" does not select "/admin"; it becomes an item
    // of its own, labelled with the path itself.
    int index = m_path->findData(node.value(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_path->addItem(node.value(), node.value());
        index = m_path->count() - 1;
    }
    m_path->setCurrentIndex(index);
    LimitList::addRows(m_limits, node);
}

QVariant LocationDialog::data() const
{
    // The node starts from what the access-control widget returns, so its directives become the
    // block's children. The name, path, comment and block flag are then set on top, and the limit
    // rows are written last.
    ConfigNode node(m_acl->data());
    node.setName(QStringLiteral("Location"));
    node.setValue(m_path->currentData().toString());
    // The block's own comment stays with it.
    node.setComment(m_original.comment());
    node.setBlock(true);
    LimitList::writeRows(m_limits, node);
    return node.toVariant();
}

void LocationDialog::accept()
{
    QDialog::accept();
}

void LocationDialog::addLimitItem()
{
    LimitList::edit(m_limits, nullptr, false, this);
}

void LocationDialog::editLimitItem(QTreeWidgetItem *item)
{
    // A null item does nothing here, whereas adding passes null on purpose to create a new limit.
    if (item) {
        LimitList::edit(m_limits, item, false, this);
    }
}
