// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "common.h"

#include "accelerators.h"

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

QValidator *singleWordValidator(QObject *parent)
{
    // Accepts any text without whitespace or '#', the empty text included, so a value stays a
    // single word of its line.
    static const QRegularExpression pattern(QStringLiteral("[^\\s#]*"));
    return new QRegularExpressionValidator(pattern, parent);
}

namespace
{
bool isField(const QWidget *widget)
{
    // The widget kinds counted as input fields; labels, buttons and plain containers are not.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractItemView *>(widget);
}

QString plainLabel(const QString &text)
{
    // "&Port:" becomes "Port": the accelerator marker, surrounding spaces and one trailing colon
    // go.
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
    // A widget ends the search: fields inside a widget that is not a field are not collected.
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
    // Walks up from the field only as far as top, so a title outside top is never used; the first
    // titled group box or tab page on the way wins.
    for (QWidget *child = widget, *parent = widget->parentWidget(); parent && child != top; child = parent, parent = parent->parentWidget()) {
        if (auto group = qobject_cast<QGroupBox *>(parent); group && !group->title().isEmpty()) {
            return plainLabel(group->title());
        }
        // A tab page sits in the tab widget's stack, whose parent is the tab widget.
        if (auto tabs = qobject_cast<QTabWidget *>(parent ? parent->parentWidget() : nullptr)) {
            // child is the tab page, the widget directly inside the tab widget's stack.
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
        // Only the first Show of the watched top widget counts; the filter is gone after it.
        if (event->type() == QEvent::Show && watched == parent()) {
            // A page sits among the settings center's buttons; a dialog has its own.
            const auto top = static_cast<QWidget *>(watched);
            // A dialog starts with no letters taken; a page avoids the letters hostButtonLetters()
            // returns for the buttons around it.
            assignAccelerators(top, qobject_cast<QDialog *>(top) ? QSet<QChar>() : hostButtonLetters());
            // deleteLater rather than delete, because the filter is still running inside event
            // dispatch.
            deleteLater();
            watched->removeEventFilter(this);
        }
        // The Show event always goes on to the widget.
        return false;
    }
};
}

void makeAccessible(QWidget *top)
{
    QSet<QWidget *> named;
    const auto forms = top->findChildren<QFormLayout *>();
    for (QFormLayout *form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            // Rows whose label part is not a QLabel are skipped.
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            auto label = qobject_cast<QLabel *>(labelItem ? labelItem->widget() : nullptr);
            if (!label) {
                continue;
            }
            QList<QWidget *> fields;
            collectFields(form->itemAt(row, QFormLayout::FieldRole), fields);
            // A row labelled "&Timeout:" holding a spin box and a unit combo: the spin box becomes
            // the buddy, the combo is named "Timeout (part 2)".
            for (int i = 0; i < fields.size(); ++i) {
                if (i == 0) {
                    // A buddy set earlier is kept.
                    if (!label->buddy()) {
                        label->setBuddy(fields.at(i));
                    }
                } else if (fields.at(i)->accessibleName().isEmpty()) {
                    // A unit or a second value of the same row.
                    fields.at(i)->setAccessibleName(
                        i18nc("@info accessible name of the second field of a labelled row", "%1 (part %2)", plainLabel(label->text()), i + 1));
                }
                // Every field of a labelled row counts as named, even one that already had a name.
                named.insert(fields.at(i));
            }
        }
    }
    const auto labels = top->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // A buddy set anywhere else already gets its label's name.
        if (label->buddy()) {
            named.insert(label->buddy());
        }
    }
    const auto widgets = top->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Skipped: named fields, fields in another window, and fields inside another field, such
        // as the line edit of an editable combo box.
        if (!isField(widget) || named.contains(widget) || !widget->accessibleName().isEmpty() || widget->window() != top->window()
            || isField(widget->parentWidget())) {
            continue;
        }
        // Fallbacks in order: group box or tab title, the tool tip, the window title.
        QString name = surroundingTitle(widget, top);
        if (name.isEmpty()) {
            name = widget->toolTip();
        }
        if (name.isEmpty()) {
            name = plainLabel(top->windowTitle());
        }
        widget->setAccessibleName(name);
    }
    // The filter is a child of top, so it is destroyed with top even if top is never shown.
    top->installEventFilter(new AcceleratorsOnShow(top));
}

void translateButtons(QDialogButtonBox *buttons)
{
    // Qt's own button texts are not translated here; KDE's are.
    const QList<QPair<QDialogButtonBox::StandardButton, KStandardGuiItem::StandardItem>> items{
        {QDialogButtonBox::Ok, KStandardGuiItem::Ok},
        {QDialogButtonBox::Cancel, KStandardGuiItem::Cancel},
        {QDialogButtonBox::Close, KStandardGuiItem::Close},
        {QDialogButtonBox::Apply, KStandardGuiItem::Apply},
    };
    for (const auto &item : items) {
        // Buttons the box does not have are skipped.
        if (QPushButton *button = buttons->button(item.first)) {
            KStandardGuiItem::assign(button, item.second);
        }
    }
}

namespace
{
// Passes the wheel over an unfocused field on to what the field is in.
class WheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto field = qobject_cast<QWidget *>(watched);
        // Other events, and the wheel over a focused field, reach the field as usual.
        if (event->type() != QEvent::Wheel || !field || field->hasFocus()) {
            return false;
        }
        // What the field is in turns as if the wheel had turned over it: the nearest scroll
        // area, else the field's parent.
        QWidget *parent = field->parentWidget();
        for (QWidget *up = parent; up; up = up->parentWidget()) {
            if (auto area = qobject_cast<QAbstractScrollArea *>(up)) {
                // The viewport is the widget that receives a scroll area's wheel events.
                parent = area->viewport();
                break;
            }
        }
        if (parent) {
            auto wheel = static_cast<QWheelEvent *>(event);
            // Same deltas, buttons, modifiers and phase; only the local position is mapped to the
            // receiver.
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
        // The unfocused field never sees the wheel, even when no receiver is found, so scrolling
        // past it cannot change its value.
        return true;
    }
};
}

void wheelOnlyWhenFocused(QWidget *root)
{
    // One filter for the whole application, owned by qApp and shared by every root.
    static WheelGuard *const guard = new WheelGuard(qApp);
    // Only widgets that exist now are covered; fields added later get no filter.
    const QList<QWidget *> fields = root->findChildren<QWidget *>();
    for (QWidget *field : fields) {
        if (qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QComboBox *>(field)) {
            // StrongFocus takes focus by tab or click but not by the wheel, so turning the wheel
            // over an unfocused field never focuses it.
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(guard);
        }
    }
}

void resizeWithinScreen(QWidget *window, const QSize &preferred)
{
    QSize size = preferred;
    // Only shrinks: a 1920x1080 available area bounds the size to 1880x1020, so 2000x500 becomes
    // 1880x500.
    if (const QScreen *screen = window->screen()) {
        // Room for the window's frame and title.
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    }
    window->resize(size);
}

QDialogButtonBox *layOutDialog(QDialog *dialog, QLayout *fields, bool separator)
{
    auto layout = new QVBoxLayout;
    layout->addLayout(fields);
    if (separator) {
        auto line = new QFrame(dialog);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
    }
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    translateButtons(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The layout is set before sizeHint() is read below, so the hint covers the fields, separator
    // and buttons.
    dialog->setLayout(layout);
    // Wide enough for its texts and the hints below its fields, which wrap; a dialog that
    // gave itself a size keeps it; and none is larger than the screen it opens on.
    QSize size(qMax(dialog->sizeHint().width(), dialog->fontMetrics().averageCharWidth() * 60), dialog->sizeHint().height());
    // WA_Resized is set once resize() has been called, and that size wins where it is larger; an
    // average character of 7 pixels makes the width at least 420.
    if (dialog->testAttribute(Qt::WA_Resized)) {
        size = size.expandedTo(dialog->size());
    }
    resizeWithinScreen(dialog, size);
    // Accessibility and wheel handling run last, once every field is in the dialog.
    makeAccessible(dialog);
    wheelOnlyWhenFocused(dialog);
    return buttons;
}

void keepOnOneLine(QLineEdit *field)
{
    // The field is also the context, so the connection ends with it.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
        // Line feed, carriage return, the Unicode line and paragraph separators, next line, and
        // NUL.
        static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\x{0000}]"));
        if (!text.contains(breaks)) {
            return;
        }
        const int cursor = field->cursorPosition();
        QString flat = text;
        flat.replace(breaks, QStringLiteral(" "));
        // Each break becomes one space, so the length and cursor position stay the same; the
        // textChanged this emits finds no break and returns.
        field->setText(flat);
        field->setCursorPosition(cursor);
        const QString note = i18n("Line breaks were replaced by spaces: in the configuration file each setting stands on one line.");
        // The note stays as the tool tip after the bubble closes.
        field->setToolTip(note);
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
    });
}
