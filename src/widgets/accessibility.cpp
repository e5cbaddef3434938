// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/accessibility.h"

#include "widgets/accelerators.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace
{
// Counts line edits, combo boxes, spin boxes and item views as fields; makeAccessible uses it to
// pick a row's fields and to find unnamed ones.
bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractItemView *>(widget);
}

QString plainLabel(const QString &text)
{
    // "&Timeout:" becomes "Timeout": the marker goes, the text is trimmed and one trailing colon
    // is chopped, so it reads as a name.
    QString plain = KLocalizedString::removeAcceleratorMarker(text).trimmed();
    if (plain.endsWith(QLatin1Char(':'))) {
        plain.chop(1);
    }
    return plain;
}

// The fields of a form row's field part, in layout order.
void collectFields(QLayoutItem *item, QList<QWidget *> &fields)
{
    if (!item) {
        return;
    }
    // A widget ends the descent, and one that is no field (a unit label, a button) adds nothing;
    // nested layouts are walked in their own order, so the row's first field comes first.
    if (QWidget *widget = item->widget()) {
        if (isField(widget)) {
            fields.append(widget);
        }
        return;
    }
    if (QLayout *layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            collectFields(layout->itemAt(i), fields);
        }
    }
}

// What surrounds a field that has no label: the nearest titled group box or tab.
QString surroundingTitle(QWidget *widget, QWidget *top)
{
    // Climbs one level at a time with child one step behind parent, stopping once child is top, so
    // the innermost titled group box or tab wins and nothing above top is asked.
    for (QWidget *child = widget, *parent = widget->parentWidget(); parent && child != top; child = parent, parent = parent->parentWidget()) {
        if (auto group = qobject_cast<QGroupBox *>(parent); group && !group->title().isEmpty()) {
            return plainLabel(group->title());
        }
        // A tab page sits in the tab widget's stack, whose parent is the tab widget.
        if (auto tabs = qobject_cast<QTabWidget *>(parent ? parent->parentWidget() : nullptr)) {
            // indexOf gives -1 when child is not one of the tab widget's pages, and the climb goes
            // on.
            const int index = tabs->indexOf(child);
            if (index >= 0) {
                return plainLabel(tabs->tabText(index));
            }
        }
    }
    return QString();
}

// Gives the labels their mnemonics when the tree is first shown, after every text is set.
class AcceleratorsOnShow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Mnemonics wait for the first show so that texts set after makeAccessible are counted.
        if (event->type() == QEvent::Show && watched == parent()) {
            // A page sits among the settings center's buttons; a dialog has its own.
            const auto top = static_cast<QWidget *>(watched);
            // A dialog reserves no letters of its own.
            assignAccelerators(top, qobject_cast<QDialog *>(top) ? QSet<QChar>() : hostButtonLetters());
            // The filter removes and deletes itself, so later shows keep the letters already
            // given.
            deleteLater();
            watched->removeEventFilter(this);
        }
        // Never swallows the event: the widget still gets its Show.
        return false;
    }
};
}

void makeAccessible(QWidget *top)
{
    // Fields that a label already names, through a form row or a buddy; they need no accessible
    // name.
    QSet<QWidget *> named;
    const auto forms = top->findChildren<QFormLayout *>();
    for (QFormLayout *form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            auto label = qobject_cast<QLabel *>(labelItem ? labelItem->widget() : nullptr);
            if (!label) {
                continue;
            }
            QList<QWidget *> fields;
            collectFields(form->itemAt(row, QFormLayout::FieldRole), fields);
            // For label "Timeout:", the first field becomes its buddy unless it has one, and the
            // second (i = 1) is named "Timeout (part 2)".
            for (int i = 0; i < fields.size(); ++i) {
                if (i == 0) {
                    if (!label->buddy()) {
                        label->setBuddy(fields.at(i));
                    }
                } else if (fields.at(i)->accessibleName().isEmpty()) {
                    // A unit or a second value of the same row.
                    fields.at(i)->setAccessibleName(
                        i18nc("@info accessible name of the second field of a labelled row", "%1 (part %2)", plainLabel(label->text()), i + 1));
                }
                named.insert(fields.at(i));
            }
        }
    }
    const auto labels = top->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Buddies set outside form layouts name their fields too.
        if (label->buddy()) {
            named.insert(label->buddy());
        }
    }
    const auto widgets = top->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Fields in other windows are left to their own call, and a field inside a field (the line
        // edit of an editable combo box) is named by its parent.
        if (!isField(widget) || named.contains(widget) || !widget->accessibleName().isEmpty() || widget->window() != top->window()
            || isField(widget->parentWidget())) {
            continue;
        }
        // The name comes from the group box or tab, else the tooltip, else the window title.
        QString name = surroundingTitle(widget, top);
        if (name.isEmpty()) {
            name = widget->toolTip();
        }
        if (name.isEmpty()) {
            name = plainLabel(top->windowTitle());
        }
        widget->setAccessibleName(name);
    }
    // The filter is a child of top, so it goes with top if it is never shown.
    top->installEventFilter(new AcceleratorsOnShow(top));
}
