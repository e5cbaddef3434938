// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/locationdialog.h"

#include "dialogs/aclwidget.h"
#include "dialogs/limitlist.h"
#include "widgets/addeditdeltreewidget.h"
#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>

LocationDialog::LocationDialog(QWidget *parent)
    : QDialog(parent)
    , m_path(new QComboBox(this))
    , m_acl(new AclWidget(this))
    , m_limits(new AddEditDelTreeWidget(this))
{
    setWindowTitle(i18n("Location"));
    m_path->setEditable(false);
    m_path->addItem(i18n("The path for all get operations (get-printers, get-jobs, etc.)"), QStringLiteral("/"));
    m_path->addItem(i18n("The path for all administration operations (add-printer, delete-printer, start-printer, etc.)"), QStringLiteral("/admin"));
    m_path->addItem(i18n("The path for access to the CUPS configuration files (cupsd.conf, client.conf, etc.)"), QStringLiteral("/admin/conf"));
    m_path->addItem(i18n("The path for access to the CUPS log files (access_log, error_log, page_log)"), QStringLiteral("/admin/log"));
    m_path->addItem(i18n("The path for all classes"), QStringLiteral("/classes"));
    m_path->addItem(i18n("The path for all jobs (hold-job, release-job, etc.)"), QStringLiteral("/jobs"));
    m_path->addItem(i18n("The path for all printers"), QStringLiteral("/printers"));
    LimitList::setup(m_limits);

    // The items' long descriptions do not set the dialog's width (the list shows them whole):
    // the dialog stays within small screens.
    m_path->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_path->setMinimumContentsLength(30);
    // What the chosen item stands for, and why it cannot be taken, under the combo box:
    // beside it they widened the dialog.
    m_pathShown = new QLabel(this);
    m_pathShown->setObjectName(QStringLiteral("lPathShown"));
    m_pathShown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pathProblem = new QLabel(this);
    m_pathProblem->setObjectName(QStringLiteral("lPathProblem"));
    m_pathProblem->setWordWrap(true);
    m_pathProblem->hide();
    // A path the list does not offer (a queue the server has not reported, a path of the web
    // interface): typed, it joins the list and is chosen.
    m_otherPath = new QLineEdit(this);
    m_otherPath->setObjectName(QStringLiteral("eOtherPath"));
    m_otherPath->setValidator(singleWordValidator(m_otherPath));
    m_otherPath->setPlaceholderText(i18n("A path the list does not have, e.g. /printers/office"));
    m_otherPath->setClearButtonEnabled(true);
    connect(m_otherPath, &QLineEdit::editingFinished, this, &LocationDialog::takeOtherPath);
    takeOnEnter(m_otherPath, [this]() {
        takeOtherPath();
    });
    connect(m_otherPath, &QLineEdit::textEdited, this, &LocationDialog::checkPath);

    auto form = new QFormLayout;
    form->addRow(i18n("Location:"), m_path);
    form->addRow(QString(), m_pathShown);
    form->addRow(i18n("Other path:"), m_otherPath);
    form->addRow(QString(), m_pathProblem);
    form->addRow(m_acl);
    form->addRow(addButtonColumn(m_limits));

    m_ok = layOutDialog(this, form, false)->button(QDialogButtonBox::Ok);
    connect(m_path, qOverload<int>(&QComboBox::currentIndexChanged), this, &LocationDialog::checkPath);
    connect(m_limits, &AddEditDelTreeWidget::addItemRequested, this, &LocationDialog::addLimitItem);
    connect(m_limits, &AddEditDelTreeWidget::editItemRequested, this, &LocationDialog::editLimitItem);
    checkPath();
}

void LocationDialog::setData(const QVariant &data)
{
    const ConfigNode node(data);
    m_original = node;
    m_hasOriginal = true;
    m_acl->setData(node.toVariant());
    int index = m_path->findData(node.value(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_path->addItem(node.value(), node.value());
        index = m_path->count() - 1;
    }
    m_path->setCurrentIndex(index);
    checkPath();
    LimitList::addRows(m_limits, node);
}

QVariant LocationDialog::data() const
{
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
    if (!m_ok->isEnabled()) {
        return;
    }
    QDialog::accept();
}

void LocationDialog::setQueues(const QStringList &printers, const QStringList &classes)
{
    // Thousands of queues are offered in linear time: a set tells what is there already.
    QSet<QString> offered;
    for (int i = 0; i < m_path->count(); ++i) {
        offered.insert(m_path->itemData(i).toString());
    }
    const auto offer = [this, &offered](const QString &path, const QString &text) {
        if (!offered.contains(path)) {
            offered.insert(path);
            m_path->addItem(text, path);
        }
    };
    for (const QString &name : printers) {
        offer(QStringLiteral("/printers/") + name, i18n("The path for the printer %1", name));
    }
    for (const QString &name : classes) {
        offer(QStringLiteral("/classes/") + name, i18n("The path for the class %1", name));
    }
    checkPath();
}

void LocationDialog::setTakenPaths(const QStringList &paths)
{
    m_takenPaths = paths;
    if (!m_hasOriginal) {
        for (int i = 0; i < m_path->count(); ++i) {
            if (!m_takenPaths.contains(m_path->itemData(i).toString())) {
                m_path->setCurrentIndex(i);
                break;
            }
        }
    }
    checkPath();
}

namespace
{
// Why the scheduler could not take `path` for a location, or nothing.
QString pathProblem(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        return i18n("A location's path starts with \"/\".");
    }
    // A ">" would end the <Location> line early.
    if (path.contains(QLatin1Char('<')) || path.contains(QLatin1Char('>'))) {
        return i18n("A location's path holds no \"<\" or \">\".");
    }
    return QString();
}
}

void LocationDialog::takeOtherPath()
{
    const QString path = m_otherPath->text().trimmed();
    if (path.isEmpty() || !pathProblem(path).isEmpty()) {
        checkPath();
        return;
    }
    int index = m_path->findData(path, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_path->addItem(path, path);
        index = m_path->count() - 1;
    }
    m_path->setCurrentIndex(index);
    m_otherPath->clear();
    checkPath();
}

void LocationDialog::checkPath()
{
    // Each item's path in its tool tip too (items come later as well: the queues, the
    // location edited); a path that has an entry already is shown, greyed, and cannot be
    // chosen.
    auto model = qobject_cast<QStandardItemModel *>(m_path->model());
    for (int i = 0; i < m_path->count(); ++i) {
        const QString path = m_path->itemData(i).toString();
        const bool taken = m_takenPaths.contains(path);
        m_path->setItemData(i, taken ? i18n("%1: this location already has its own entry.", path) : path, Qt::ToolTipRole);
        if (QStandardItem *item = model ? model->item(i) : nullptr) {
            item->setEnabled(!taken || i == m_path->currentIndex());
        }
    }
    m_pathShown->setText(i18n("Path: %1", m_path->currentData().toString()));
    const bool taken = m_takenPaths.contains(m_path->currentData().toString());
    // What is typed in the other path field and cannot be a path is said as it is typed.
    const QString typed = m_otherPath->text().trimmed();
    const QString typedProblem = typed.isEmpty() ? QString() : pathProblem(typed);
    const QString problem = !typedProblem.isEmpty() ? typedProblem : taken ? i18n("This location already has its own entry.") : QString();
    m_pathProblem->setText(problem);
    m_pathProblem->setVisible(!problem.isEmpty());
    m_ok->setEnabled(!taken && typedProblem.isEmpty());
}

void LocationDialog::addLimitItem()
{
    LimitList::edit(m_limits, nullptr, false, this);
}

void LocationDialog::editLimitItem(QTreeWidgetItem *item)
{
    if (item) {
        LimitList::edit(m_limits, item, false, this);
    }
}
