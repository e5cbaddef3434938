// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/addeditdeltreewidget.h"
#include "testhelpers.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Lets QVariant hold QTreeWidgetItem pointers, so the spies below can hand back the item that each
// signal carried through value<QTreeWidgetItem *>().
Q_DECLARE_METATYPE(QTreeWidgetItem *)

class AddEditDelTreeWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void initTestCase()
    {
        // Registers the type at run time as well, so QSignalSpy can record the item argument of
        // addItemRequested, editItemRequested and aboutToDeleteItem.
        qRegisterMetaType<QTreeWidgetItem *>();
    }
    void commands();
    void signalsAndStates();
    void keys();
    void editOnly();
    void tabOrder();
};

void AddEditDelTreeWidgetTest::commands()
{
    // A bare list with no rows. Its context menu is built from its own actions, in the order Add,
    // Edit, Delete, and later tests rely on that order when they index actions().
    AddEditDelTreeWidget list(nullptr);
    QCOMPARE(list.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction *> actions = list.actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Add..."));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Edit..."));
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Delete"));
    QCOMPARE(actions.at(0)->shortcut(), QKeySequence(Qt::Key_Insert));
    QCOMPARE(actions.at(1)->shortcut(), QKeySequence(Qt::Key_Space));
    QCOMPARE(actions.at(2)->shortcut(), QKeySequence(Qt::Key_Delete));
    QVERIFY(actions.at(0)->isEnabled());
    // With no current row, only Add starts enabled.
    QVERIFY(!actions.at(1)->isEnabled());
    QVERIFY(!actions.at(2)->isEnabled());
}

void AddEditDelTreeWidgetTest::signalsAndStates()
{
    AddEditDelTreeWidget list(nullptr);
    QSignalSpy add(&list, &AddEditDelTreeWidget::addItemRequested);
    QSignalSpy edit(&list, &AddEditDelTreeWidget::editItemRequested);
    QSignalSpy remove(&list, &AddEditDelTreeWidget::aboutToDeleteItem);
    QVERIFY(add.isValid() && edit.isValid() && remove.isValid());
    QAction *addAction = list.actions().at(0);
    QAction *editAction = list.actions().at(1);
    QAction *deleteAction = list.actions().at(2);

    // Without a current row, edit and delete do nothing even when triggered directly.
    editAction->trigger();
    deleteAction->trigger();
    QCOMPARE(edit.count(), 0);
    QCOMPARE(remove.count(), 0);

    // Add only asks. The widget emits addItemRequested but inserts no row itself, so any row has
    // to come from whoever handles the signal.
    addAction->trigger();
    QCOMPARE(add.count(), 1);
    QCOMPARE(list.topLevelItemCount(), 0);

    auto first = new QTreeWidgetItem(&list, {QStringLiteral("a"), QStringLiteral("x")});
    auto second = new QTreeWidgetItem(&list, {QStringLiteral("b"), QStringLiteral("y")});
    // Once a current row exists, Edit and Delete become enabled.
    list.setCurrentItem(second);
    QVERIFY(editAction->isEnabled() && deleteAction->isEnabled());

    editAction->trigger();
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.last().at(0).value<QTreeWidgetItem *>(), second);
    // Editing also selects the row it edits.
    QVERIFY(second->isSelected());

    // A double click on any column, here column 1, requests an edit of that row instead of editing
    // the cell in place: the text of column 0 stays "a".
    Q_EMIT list.itemDoubleClicked(first, 1);
    QCOMPARE(edit.count(), 2);
    QCOMPARE(edit.last().at(0).value<QTreeWidgetItem *>(), first);
    QCOMPARE(first->text(0), QStringLiteral("a"));

    list.setCurrentItem(first);
    // Delete emits aboutToDeleteItem with the current item and then takes the row out of the list.
    // This leaves one row, "b".
    deleteAction->trigger();
    QCOMPARE(remove.count(), 1);
    QCOMPARE(remove.last().at(0).value<QTreeWidgetItem *>(), first);
    QCOMPARE(list.topLevelItemCount(), 1);
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("b"));

    list.setCurrentItem(list.topLevelItem(0));
    deleteAction->trigger();
    QCOMPARE(remove.count(), 2);
    QCOMPARE(list.topLevelItemCount(), 0);
    // Removing the last row turns Edit and Delete off again.
    QVERIFY(!editAction->isEnabled());
    QVERIFY(!deleteAction->isEnabled());
}

void AddEditDelTreeWidgetTest::keys()
{
    AddEditDelTreeWidget list(nullptr);
    list.show();
    // The key shortcuts only reach the list once its window is shown and active.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QSignalSpy add(&list, &AddEditDelTreeWidget::addItemRequested);
    QSignalSpy remove(&list, &AddEditDelTreeWidget::aboutToDeleteItem);
    QSignalSpy edit(&list, &AddEditDelTreeWidget::editItemRequested);

    // Enter without a row is left to the dialog around the list.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    // The Return press is left unaccepted, so it can travel on to the widget that owns the list.
    QVERIFY(!enter.isAccepted());
    QCOMPARE(edit.count(), 0);

    // Delete with no row does nothing; Insert asks for a new row whether or not a row exists.
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(remove.count(), 0);
    QTest::keyClick(&list, Qt::Key_Insert);
    QCOMPARE(add.count(), 1);

    list.setCurrentItem(new QTreeWidgetItem(&list, {QStringLiteral("a")}));
    // Enter on a row edits it, as a double click does.
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(edit.count(), 1);
    // The edit request carries the row that was current when Return was pressed.
    QCOMPARE(edit.first().first().value<QTreeWidgetItem *>(), list.currentItem());
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(remove.count(), 1);
    QCOMPARE(list.topLevelItemCount(), 0);
}

// A list the server fills: rows only change.
void AddEditDelTreeWidgetTest::editOnly()
{
    QWidget window;
    auto list = new AddEditDelTreeWidget(&window);
    list->setObjectName(QStringLiteral("twQueues"));
    // Edit-only mode, set before addButtonColumn runs, so only the Edit button is made. The
    // buttons are found by the list's object name followed by Add, Edit or Remove.
    list->setEditOnly();
    auto layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    addButtonColumn(list);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy add(list, &AddEditDelTreeWidget::addItemRequested);
    QSignalSpy remove(list, &AddEditDelTreeWidget::aboutToDeleteItem);
    QSignalSpy edit(list, &AddEditDelTreeWidget::editItemRequested);
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("twQueuesEdit")));
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("twQueuesAdd")));
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("twQueuesRemove")));

    list->setCurrentItem(new QTreeWidgetItem(list, {QStringLiteral("office")}));
    list->setFocus();
    // In edit-only mode the Insert and Delete keys neither emit a signal nor remove the row; Space
    // and the Edit button still ask for an edit.
    QTest::keyClick(list, Qt::Key_Insert);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(add.count(), 0);
    QCOMPARE(remove.count(), 0);
    QCOMPARE(list->topLevelItemCount(), 1);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(edit.count(), 1);
    window.findChild<QPushButton *>(QStringLiteral("twQueuesEdit"))->click();
    QCOMPARE(edit.count(), 2);
}

QTEST_MAIN(AddEditDelTreeWidgetTest)

void AddEditDelTreeWidgetTest::tabOrder()
{
    // Tab goes from the field before the list to the list, then to its buttons, then on.
    QWidget window;
    auto layout = new QVBoxLayout(&window);
    auto first = new QLineEdit(&window);
    auto list = new AddEditDelTreeWidget(&window);
    list->setObjectName(QStringLiteral("twList"));
    auto last = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(list);
    layout->addWidget(last);
    addButtonColumn(list);
    QStringList order;
    // Walks the focus chain from the first field until it comes back around, keeping only widgets
    // that take Tab focus. The two fields are named by role and every other widget by its object
    // name.
    QWidget *widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            order << (widget == first ? QStringLiteral("first") : widget == last ? QStringLiteral("last") : widget->objectName());
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    // The buttons follow the list directly in the order Add, Edit, Remove, and the field after the
    // list comes next.
    QCOMPARE(order,
             QStringList({QStringLiteral("first"),
                          QStringLiteral("twList"),
                          QStringLiteral("twListAdd"),
                          QStringLiteral("twListEdit"),
                          QStringLiteral("twListRemove"),
                          QStringLiteral("last")}));
}

#include "addeditdeltreewidgettest.moc"
