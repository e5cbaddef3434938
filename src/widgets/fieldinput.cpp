// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/fieldinput.h"

#include "widgets/addeditdeltreewidget.h"

#include <KColorScheme>
#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

// Lets through any run of characters with neither white space nor "#", the empty text included.
// The validator matches the whole text, so "Listen 631" and "a#b" are refused as typed, while
// "localhost:631" passes. The returned validator belongs to `parent`.
QValidator *singleWordValidator(QObject *parent)
{
    // Compiled once, on the first call, and shared by every validator this returns.
    static const QRegularExpression pattern(QStringLiteral("[^\\s#]*"));
    return new QRegularExpressionValidator(pattern, parent);
}

namespace
{
// Passes the wheel over an unfocused field on to what the field is in.
class WheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true keeps the wheel from the field, so its value does not change. The event is
    // rebuilt rather than forwarded because its position must be relative to the widget that
    // receives it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto field = qobject_cast<QWidget *>(watched);
        // Anything but a wheel event, and any wheel over a field that has the focus, reaches the
        // field unchanged.
        if (event->type() != QEvent::Wheel || !field || field->hasFocus()) {
            return false;
        }
        // What the field is in turns as if the wheel had turned over it: the nearest scroll
        // area, else the field's parent.
        QWidget *parent = field->parentWidget();
        // Walks up from the parent. A field on a page inside a scroll area sends the wheel to that
        // area's viewport, where a scroll area takes its wheel events. With no scroll area above,
        // the field's parent gets it.
        for (QWidget *up = parent; up; up = up->parentWidget()) {
            if (auto area = qobject_cast<QAbstractScrollArea *>(up)) {
                parent = area->viewport();
                break;
            }
        }
        if (parent) {
            auto wheel = static_cast<QWheelEvent *>(event);
            // The same wheel, with its local position recomputed for the target from the global
            // one; the deltas, buttons, modifiers and phase carry over.
            QWheelEvent passed(parent->mapFromGlobal(wheel->globalPosition().toPoint()),
                               wheel->globalPosition(),
                               wheel->pixelDelta(),
                               wheel->angleDelta(),
                               wheel->buttons(),
                               wheel->modifiers(),
                               wheel->phase(),
                               wheel->inverted(),
                               wheel->source());
            QCoreApplication::sendEvent(parent, &passed);
        }
        // Consumed even when no parent got it, so an unfocused field never changes by wheel.
        return true;
    }
};
}

void wheelOnlyWhenFocused(QWidget *root)
{
    // One filter, owned by the application and created on the first call, serves every root this
    // is called for.
    static WheelGuard *const guard = new WheelGuard(qApp);
    const QList<QWidget *> fields = root->findChildren<QWidget *>();
    for (QWidget *field : fields) {
        if (qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QComboBox *>(field)) {
            // StrongFocus leaves out wheel focus, so the wheel never gives these fields the focus
            // and the guard keeps passing it on.
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(guard);
        }
    }
}

void keepOnOneLine(QLineEdit *field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
        static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\x{0000}]"));
        if (!text.contains(breaks)) {
            return;
        }
        // Each break becomes exactly one space, so the text keeps its length and the cursor stays
        // valid: "a\r\nb" with the cursor at 4 becomes "a  b" with the cursor still at 4. setText
        // emits textChanged again, and that call returns at once because no break is left.
        const int cursor = field->cursorPosition();
        QString flat = text;
        flat.replace(breaks, QStringLiteral(" "));
        field->setText(flat);
        field->setCursorPosition(cursor);
        const QString note = i18n("Line breaks were replaced by spaces: in the configuration file each setting stands on one line.");
        field->setToolTip(note);
        // Shown at the field's lower left corner right away; the tooltip alone would appear only
        // on hover.
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
    });
}

QLabel *showProblemBelow(QLineEdit *field, QString (*check)(const QString &))
{
    // The label shares the field's parent so it can sit in the same layout. It is named after the
    // field and stays hidden until the check reports something.
    auto problem = new QLabel(field->parentWidget());
    problem->setObjectName(field->objectName() + QLatin1String("Problem"));
    problem->setWordWrap(true);
    QPalette palette = problem->palette();
    palette.setColor(QPalette::WindowText, KColorScheme(QPalette::Active).foreground(KColorScheme::NegativeText).color());
    problem->setPalette(palette);
    problem->hide();
    int row = -1;
    QFormLayout::ItemRole role;
    // Only the top layout of the field's parent widget is searched; row stays -1 when the field is
    // not a widget of that form.
    auto form = qobject_cast<QFormLayout *>(field->parentWidget() ? field->parentWidget()->layout() : nullptr);
    if (form) {
        form->getWidgetPosition(field, &row, &role);
    }
    if (row >= 0) {
        // The problem gets a new row of its own right below the field, with an empty label.
        form->insertRow(row + 1, QString(), problem);
    } else if (auto box = qobject_cast<QBoxLayout *>(field->parentWidget() ? field->parentWidget()->layout() : nullptr)) {
        box->insertWidget(box->indexOf(field) + 1, problem);
    }
    // Runs on each change and once now, so a field that starts with a wrong text shows its problem
    // at once. The text also becomes the field's accessible description, and that description is
    // emptied when the text is fine.
    const auto update = [field, problem, check]() {
        const QString text = check(field->text());
        problem->setText(text);
        problem->setVisible(!text.isEmpty());
        field->setAccessibleDescription(text);
    };
    // The label is the context, so the check stops once the label is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, problem, update);
    update();
    return problem;
}

namespace
{
class EnterTaker : public QObject
{
public:
    // Parented to the field, so it is deleted with it; takeOnEnter keeps no pointer to it.
    EnterTaker(QLineEdit *field, const std::function<void()> &take)
        : QObject(field)
        , m_take(take)
    {
        field->installEventFilter(this);
    }

    // Return and keypad Enter are consumed, so neither the field nor the dialog sees them; every
    // other event passes on.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            return false;
        }
        m_take();
        return true;
    }

private:
    std::function<void()> m_take;
};
}

void takeOnEnter(QLineEdit *field, const std::function<void()> &take)
{
    new EnterTaker(field, take);
}

// Each connection has `context` as its context, so `edited` stops running once `context` is
// destroyed. Widgets added under `root` later are not connected.
void notifyEveryEdit(QWidget *root, QObject *context, const std::function<void()> &edited)
{
    const auto checkBoxes = root->findChildren<QCheckBox *>();
    for (QCheckBox *widget : checkBoxes) {
        QObject::connect(widget, &QCheckBox::toggled, context, edited);
    }
    const auto comboBoxes = root->findChildren<QComboBox *>();
    for (QComboBox *widget : comboBoxes) {
        QObject::connect(widget, qOverload<int>(&QComboBox::currentIndexChanged), context, edited);
    }
    const auto spinBoxes = root->findChildren<QSpinBox *>();
    for (QSpinBox *widget : spinBoxes) {
        QObject::connect(widget, qOverload<int>(&QSpinBox::valueChanged), context, edited);
    }
    const auto lineEdits = root->findChildren<QLineEdit *>();
    for (QLineEdit *widget : lineEdits) {
        // Connected before `edited`, and slots run in connection order, so a pasted line break is
        // already a space by the time `edited` runs.
        keepOnOneLine(widget);
        QObject::connect(widget, &QLineEdit::textChanged, context, edited);
    }
    const auto lists = root->findChildren<AddEditDelTreeWidget *>();
    for (AddEditDelTreeWidget *widget : lists) {
        // Only deletion counts as an edit here; adding and editing are requests that the list's
        // owner answers.
        QObject::connect(widget, &AddEditDelTreeWidget::aboutToDeleteItem, context, edited);
    }
}

void clearEntries(QWidget *root)
{
    const auto checkBoxes = root->findChildren<QCheckBox *>();
    for (QCheckBox *box : checkBoxes) {
        // Signals are blocked so that callbacks connected by notifyEveryEdit do not run for the
        // clearing.
        const QSignalBlocker blocker(box);
        // Tristate is turned off first, so a partly checked box ends fully unchecked.
        box->setTristate(false);
        box->setChecked(false);
    }
    const auto lineEdits = root->findChildren<QLineEdit *>();
    for (QLineEdit *edit : lineEdits) {
        const QSignalBlocker blocker(edit);
        edit->clear();
    }
    const auto lists = root->findChildren<QListWidget *>();
    for (QListWidget *list : lists) {
        const QSignalBlocker blocker(list);
        // Every item is set unchecked, including one that had no check state before.
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(Qt::Unchecked);
        }
    }
}
