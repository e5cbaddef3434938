// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "policydialog.h"

#include "addeditdeltreewidget.h"
#include "common.h"
#include "filetext.h"
#include "limitlist.h"

#include <KLocalizedString>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PolicyDialog::PolicyDialog(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_limits(new AddEditDelTreeWidget(this))
{
    setWindowTitle(i18n("Policy"));
    resize(700, 400);
    m_name->setValidator(singleWordValidator(m_name));
    LimitList::setup(m_limits);
    m_limits->header()->setStretchLastSection(true);
    m_limits->header()->resizeSection(0, 550);

    auto form = new QFormLayout;
    form->addRow(i18n("Policy name:"), m_name);
    auto fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addWidget(addButtonColumn(m_limits));
    m_ok = layOutDialog(this, fields, false)->button(QDialogButtonBox::Ok);
    connect(m_limits, &AddEditDelTreeWidget::addItemRequested, this, &PolicyDialog::addLimitItem);
    connect(m_limits, &AddEditDelTreeWidget::editItemRequested, this, &PolicyDialog::editLimitItem);
    connect(m_limits->model(), &QAbstractItemModel::rowsInserted, this, &PolicyDialog::check);
    connect(m_limits->model(), &QAbstractItemModel::rowsRemoved, this, &PolicyDialog::check);
    connect(m_name, &QLineEdit::textChanged, this, &PolicyDialog::check);
    check();
}

void PolicyDialog::check()
{
    m_ok->setEnabled(!m_name->text().isEmpty() && m_limits->topLevelItemCount() > 0);
}

void PolicyDialog::setData(const QVariant &data)
{
    const ConfigNode node(data);
    m_original = node;
    m_name->setText(shownText(node.value()));
    LimitList::addRows(m_limits, node);
}

QVariant PolicyDialog::data() const
{
    // The policy's other directives (JobPrivateAccess and the like), comments and its own
    // comment stay where they were; only the name and the limits are the dialog's.
    ConfigNode node = m_original;
    node.setName(QStringLiteral("Policy"));
    node.setValue(fileText(m_name->text(), m_original.value()));
    node.setBlock(true);
    LimitList::writeRows(m_limits, node);
    return node.toVariant();
}

void PolicyDialog::accept()
{
    QDialog::accept();
}

void PolicyDialog::editLimitItem(QTreeWidgetItem *item)
{
    if (item) {
        LimitList::edit(m_limits, item, true, this);
    }
}

void PolicyDialog::addLimitItem()
{
    LimitList::edit(m_limits, nullptr, true, this);
}
