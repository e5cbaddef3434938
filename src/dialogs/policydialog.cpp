// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/policydialog.h"

#include "config/accessmodel.h"
#include "config/accessrules.h"
#include "config/filetext.h"
#include "dialogs/limitlist.h"
#include "widgets/addeditdeltreewidget.h"
#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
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

    auto form = new QFormLayout;
    m_form = form;
    form->addRow(i18n("Policy name:"), m_name);
    auto fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addWidget(addButtonColumn(m_limits));
    // Operations that a later limit names in vain, said where the limits are made.
    m_shadowed = new QLabel(this);
    m_shadowed->setObjectName(QStringLiteral("lShadowedOperations"));
    m_shadowed->setWordWrap(true);
    m_shadowed->hide();
    fields->addWidget(m_shadowed);
    m_ok = layOutDialog(this, fields, false)->button(QDialogButtonBox::Ok);
    // The limits' names take the room, "Except" the rest; on a narrow screen the names give
    // way first, so that the list never scrolls sideways.
    m_limits->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_limits->header()->resizeSection(0, qMin(550, width() - 150));
    connect(m_limits, &AddEditDelTreeWidget::addItemRequested, this, &PolicyDialog::addLimitItem);
    connect(m_limits, &AddEditDelTreeWidget::editItemRequested, this, &PolicyDialog::editLimitItem);
    connect(m_limits->model(), &QAbstractItemModel::rowsInserted, this, &PolicyDialog::check);
    connect(m_limits->model(), &QAbstractItemModel::rowsRemoved, this, &PolicyDialog::check);
    connect(m_limits->model(), &QAbstractItemModel::dataChanged, this, &PolicyDialog::check);
    connect(m_name, &QLineEdit::textChanged, this, &PolicyDialog::check);
    check();
}

void PolicyDialog::check()
{
    m_ok->setEnabled(!m_name->text().isEmpty() && m_limits->topLevelItemCount() > 0);
    markShadowed();
}

void PolicyDialog::markShadowed()
{
    if (m_marking) {
        return;
    }
    m_marking = true;
    // The rows in order, as the policy will hold them: the scheduler keeps the first limit
    // that names an operation (it adds each to a sorted list after its equals and finds the
    // first), so a later limit's name has no effect.
    ConfigNode policy(QStringLiteral("Policy"), QString(), false);
    for (int i = 0; i < m_limits->topLevelItemCount(); ++i) {
        policy.addChildNode(ConfigNode(m_limits->topLevelItem(i)->data(0, Qt::UserRole)));
    }
    QStringList notes;
    QSet<int> rows;
    const QList<QPair<int, QStringList>> shadowed = AccessRules::shadowedOperations(policy);
    for (const auto &limit : shadowed) {
        const QString note = i18np("%2 is already governed by a limit above; the scheduler uses the first limit that names an operation.",
                                   "%2 are already governed by a limit above; the scheduler uses the first limit that names an operation.",
                                   limit.second.size(),
                                   AccessRules::joined(limit.second));
        rows.insert(limit.first);
        notes << note;
        m_limits->topLevelItem(limit.first)->setToolTip(0, note);
        m_limits->topLevelItem(limit.first)->setIcon(0, QIcon::fromTheme(QStringLiteral("dialog-warning")));
    }
    for (int i = 0; i < m_limits->topLevelItemCount(); ++i) {
        if (!rows.contains(i) && !m_limits->topLevelItem(i)->toolTip(0).isEmpty()) {
            m_limits->topLevelItem(i)->setToolTip(0, QString());
            m_limits->topLevelItem(i)->setIcon(0, QIcon());
        }
    }
    // An operation that no limit names (and no "All" covers) fails on every queue that
    // follows the policy: the scheduler has no rule to judge it by.
    policy.setValue(QStringLiteral("checked"));
    policy.setBlock(true);
    ConfigNode root;
    root.addChildNode(policy);
    const QStringList unnamed = AccessModel::fromData(root.toData()).unnamedOperations(policy.value());
    if (!unnamed.isEmpty() && m_limits->topLevelItemCount() > 0) {
        notes << i18np("No limit names %2: the server fails it on every queue that follows this policy. Add a limit for it, or one for All.",
                       "No limit names %2: the server fails them on every queue that follows this policy. Add a limit for them, or one for All.",
                       unnamed.size(),
                       AccessRules::joined(unnamed));
    }
    notes.removeDuplicates();
    m_shadowed->setText(notes.join(QLatin1Char(' ')));
    m_shadowed->setVisible(!notes.isEmpty());
    m_marking = false;
}

void PolicyDialog::setData(const QVariant &data)
{
    const ConfigNode node(data);
    m_original = node;
    m_name->setText(shownText(node.value()));
    LimitList::addRows(m_limits, node);
}

void PolicyDialog::offerCopies(const QList<ConfigNode> &policies)
{
    m_copies.clear();
    for (const ConfigNode &policy : policies) {
        // "default" first: what a queue follows unless told otherwise is the usual start.
        if (policy.value().compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
            m_copies.prepend(policy);
        } else {
            m_copies.append(policy);
        }
    }
    if (m_copies.isEmpty() || m_copyOf) {
        return;
    }
    m_copyOf = new QComboBox(this);
    m_copyOf->setObjectName(QStringLiteral("cbPolicyCopyOf"));
    for (const ConfigNode &policy : std::as_const(m_copies)) {
        m_copyOf->addItem(shownText(policy.value()));
    }
    m_copyOf->addItem(i18n("nothing (an empty policy)"));
    m_copyOf->setToolTip(i18n("A new policy starts with the limits of the one chosen here; a policy without a limit for an operation fails it"));
    m_form->addRow(i18n("Start as a copy of:"), m_copyOf);
    connect(m_copyOf, qOverload<int>(&QComboBox::currentIndexChanged), this, &PolicyDialog::copyChosen);
    copyChosen(0);
}

ConfigNode PolicyDialog::limitRows() const
{
    ConfigNode rows(QStringLiteral("Policy"), QString(), false);
    LimitList::writeRows(m_limits, rows);
    return rows;
}

void PolicyDialog::copyChosen(int index)
{
    if (index == m_copied) {
        return;
    }
    // Limits edited since the last copy are work: replacing them asks first.
    if (m_copied >= 0 && limitRows() != m_copiedRows) {
        QMessageBox question(QMessageBox::Question,
                             i18n("Replace the Limits?"),
                             i18n("The limits were changed. Replace them with those of the policy chosen?"),
                             QMessageBox::Cancel,
                             this);
        question.addButton(i18n("Replace"), QMessageBox::AcceptRole);
        question.setDefaultButton(QMessageBox::Cancel);
        KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
        if (question.exec() == QMessageBox::Cancel) {
            const QSignalBlocker blocker(m_copyOf);
            m_copyOf->setCurrentIndex(m_copied);
            return;
        }
    }
    m_copied = index;
    m_limits->clear();
    if (index < m_copies.size()) {
        // The copy keeps the policy's other lines (JobPrivateAccess and the like) too.
        m_original = m_copies.at(index);
        m_original.setValue(QString());
        LimitList::addRows(m_limits, m_original);
    } else {
        m_original = ConfigNode();
    }
    m_copiedRows = limitRows();
    check();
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
