// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/addeditdeltreewidget.h"

#include <KLocalizedString>

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPushButton>

AddEditDelTreeWidget::AddEditDelTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
    , m_addAction(new QAction(QIcon::fromTheme(QStringLiteral("list-add")), i18n("Add..."), this))
    , m_editAction(new QAction(QIcon::fromTheme(QStringLiteral("document-properties")), i18n("Edit..."), this))
    , m_deleteAction(new QAction(QIcon::fromTheme(QStringLiteral("list-remove")), i18n("Delete"), this))
{
    m_addAction->setShortcut(Qt::Key_Insert);
    m_editAction->setShortcut(Qt::Key_Space);
    m_deleteAction->setShortcut(Qt::Key_Delete);
    // Single keys act on the list only while it has focus: elsewhere Space toggles a check
    // box and Delete edits text, and each list of a dialog has its own Insert.
    for (QAction *action : {m_addAction, m_editAction, m_deleteAction}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    m_editAction->setEnabled(false);
    m_deleteAction->setEnabled(false);

    addAction(m_addAction);
    addAction(m_editAction);
    addAction(m_deleteAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Values show whole: the columns fit their content and the last one takes the rest.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);

    connect(m_addAction, &QAction::triggered, this, &AddEditDelTreeWidget::addItemRequested);
    connect(m_editAction, &QAction::triggered, this, &AddEditDelTreeWidget::editActivated);
    connect(m_deleteAction, &QAction::triggered, this, &AddEditDelTreeWidget::deleteActivated);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &AddEditDelTreeWidget::updateActions);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        Q_EMIT editItemRequested(item);
    });
}

void AddEditDelTreeWidget::keyPressEvent(QKeyEvent *event)
{
    // Enter on a row edits it, as a double click does; without a row it is the dialog's.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier && currentItem()) {
        editActivated();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void AddEditDelTreeWidget::editActivated()
{
    QTreeWidgetItem *item = currentItem();
    if (!item) {
        return;
    }
    item->setSelected(true);
    Q_EMIT editItemRequested(item);
}

void AddEditDelTreeWidget::deleteActivated()
{
    QTreeWidgetItem *item = currentItem();
    if (!item) {
        return;
    }
    // A guard may wait for an answer (a question, the server) while the list changes: the row
    // is found again afterwards, and one that went meanwhile is not touched.
    const QPersistentModelIndex row(indexFromItem(item));
    if (m_deleteGuard && !m_deleteGuard(item)) {
        return;
    }
    item = row.isValid() ? itemFromIndex(row) : nullptr;
    if (!item) {
        return;
    }
    Q_EMIT aboutToDeleteItem(item);
    delete item;
}

void AddEditDelTreeWidget::setDeleteGuard(const std::function<bool(QTreeWidgetItem *)> &guard)
{
    m_deleteGuard = guard;
}

void AddEditDelTreeWidget::setEditOnly()
{
    m_editOnly = true;
    for (QAction *action : {m_addAction, m_deleteAction}) {
        action->setVisible(false);
        action->setEnabled(false);
    }
}

void AddEditDelTreeWidget::updateActions()
{
    const bool hasItem = currentItem() != nullptr;
    m_editAction->setEnabled(hasItem);
    m_deleteAction->setEnabled(hasItem && !m_editOnly);
}

QWidget *addButtonColumn(AddEditDelTreeWidget *list)
{
    auto container = new QWidget(list->parentWidget());
    container->setObjectName(list->objectName() + QLatin1String("Box"));
    container->setSizePolicy(list->sizePolicy());
    QWidget *parent = list->parentWidget();
    if (parent && parent->layout()) {
        delete parent->layout()->replaceWidget(list, container);
    }
    auto row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(list);
    auto column = new QVBoxLayout;
    row->addLayout(column);

    // The buttons follow their list when tabbing, wherever the list sits in the chain.
    QWidget *previous = list;
    const QList<QAction *> commands = list->actions();
    Q_ASSERT(commands.size() >= 3);
    const QStringList texts{i18n("Add..."), i18n("Edit..."), i18n("Remove")};
    const QStringList names{QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Remove")};
    for (int i = 0; i < 3; ++i) {
        QAction *action = commands.at(i);
        if (!action->isVisible()) {
            continue;
        }
        auto button = new QPushButton(action->icon(), texts.at(i), container);
        button->setObjectName(list->objectName() + names.at(i));
        // Enter in a dialog's field must not add or remove rows.
        button->setAutoDefault(false);
        button->setEnabled(action->isEnabled());
        QObject::connect(action, &QAction::changed, button, [button, action]() {
            button->setEnabled(action->isEnabled());
        });
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        column->addWidget(button);
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    column->addStretch();
    return container;
}

bool AddEditDelTreeWidget::hasRow(const QString &text, const QTreeWidgetItem *except) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        if (item != except && item->text(0) == text) {
            return true;
        }
    }
    return false;
}
