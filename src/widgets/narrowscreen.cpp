// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/narrowscreen.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Puts a tab's page into its scroll area when the tab first shows: a tab nobody opened is
// never measured, and the one shown first is measured once, with the page shown.
class PageOnFirstShow : public QObject
{
public:
    PageOnFirstShow(QScrollArea *area, QWidget *page)
        : QObject(area)
        , m_page(page)
    {
        area->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_page) {
            watched->removeEventFilter(this);
            auto area = static_cast<QScrollArea *>(watched);
            area->setWidget(m_page);
            // The tab's own background shows through, as it does without a scroll area.
            m_page->setAutoFillBackground(false);
            area->viewport()->setAutoFillBackground(false);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_page;
};
}

void scrollEachTab(QTabWidget *tabs)
{
    // Swapping the pages is no change of tab for those who listen.
    const QSignalBlocker blocker(tabs);
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        QLayout *layout = page->layout();
        if (!layout) {
            continue;
        }
        // A tab that holds tabs of its own scrolls each of those instead (a hidden one too,
        // whose width would otherwise still count).
        if (layout->count() == 1 && qobject_cast<QTabWidget *>(layout->itemAt(0)->widget())) {
            scrollEachTab(static_cast<QTabWidget *>(layout->itemAt(0)->widget()));
            continue;
        }
        auto scrollArea = new QScrollArea;
        scrollArea->setObjectName(page->objectName() + QLatin1String("ScrollArea"));
        scrollArea->setWidgetResizable(true);
        scrollArea->setFrameShape(QFrame::NoFrame);
        // No stop of its own for Tab: it shows no focus, and it scrolls to each field that
        // takes the focus.
        scrollArea->setFocusPolicy(Qt::NoFocus);
        // The scroll area takes the page's place in the tabs; the page itself moves as a
        // whole, its widgets stay where they are.
        const QString text = tabs->tabText(i);
        const QIcon icon = tabs->tabIcon(i);
        const QString toolTip = tabs->tabToolTip(i);
        const QString whatsThis = tabs->tabWhatsThis(i);
        const bool enabled = tabs->isTabEnabled(i);
        const bool visible = tabs->isTabVisible(i);
        // Inserted before the page goes, so that the shown tab changes once at most.
        tabs->insertTab(i + 1, scrollArea, icon, text);
        tabs->removeTab(i);
        tabs->setTabToolTip(i, toolTip);
        tabs->setTabWhatsThis(i, whatsThis);
        tabs->setTabEnabled(i, enabled);
        tabs->setTabVisible(i, visible);
        // Only once out of the tabs: taking it from them any earlier would close its tab.
        page->hide();
        page->setParent(scrollArea);
        new PageOnFirstShow(scrollArea, page);
    }
    tabs->setCurrentIndex(current);
}

namespace
{
// Paints a combo box as QComboBox does, with its current text elided at the end when the box
// is narrower than the text: the style would cut it mid-word without a sign.
class ElidingComboPainter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only paint events, and only of a combo box that still is one (not one being destroyed).
        if (event->type() != QEvent::Paint) {
            return false;
        }
        auto combo = qobject_cast<QComboBox *>(watched);
        if (!combo || combo->isEditable()) {
            return false;
        }
        QStylePainter painter(combo);
        painter.setPen(combo->palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        if (combo->view() && combo->view()->isVisible()) {
            option.state |= QStyle::State_On;
        }
        option.currentText = combo->currentText();
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
        option.currentText = combo->fontMetrics().elidedText(option.currentText, Qt::ElideRight, room);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }
};
}

void elideComboTexts(QWidget *root)
{
    auto painter = new ElidingComboPainter(root);
    const auto combos = root->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        if (!combo->isEditable()) {
            combo->installEventFilter(painter);
        }
    }
}

void fitNarrowScreens(QTabWidget *tabs, const QList<QComboBox *> &keepWidth)
{
    elideComboTexts(tabs);
    const auto forms = tabs->findChildren<QFormLayout *>();
    for (QFormLayout *form : forms) {
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    }
    // A list keeps a usable width: its row puts it under its label rather than squeeze it.
    const auto lists = tabs->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *list : lists) {
        list->setMinimumWidth(qMax(list->minimumWidth(), 240));
    }
    const auto combos = tabs->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        // Without a size hint of their own the layouts may narrow them to a dozen characters.
        // (A size-adjust policy would do the same, but builds every box's popup at once.)
        if (!keepWidth.contains(combo)) {
            combo->setSizePolicy(QSizePolicy::Ignored, combo->sizePolicy().verticalPolicy());
            combo->setMinimumWidth(combo->fontMetrics().averageCharWidth() * 12 + combo->iconSize().width() + 32);
            // Its smallest size is then that width too, without measuring every item for it.
            combo->setMinimumContentsLength(1);
        }
    }
}

namespace
{
class NarrowStacker : public QObject
{
public:
    NarrowStacker(QWidget *owner, QBoxLayout *layout)
        : QObject(owner)
        , m_layout(layout)
    {
        owner->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            const auto owner = static_cast<QWidget *>(watched);
            // What the items need side by side: the widths they ask for and the spacing. Their
            // minimum widths would not do: a form that may wrap its rows has a small one, and
            // squeezed to it beside its neighbour, it draws its fields over that neighbour.
            int needed = 0;
            for (int i = 0; i < m_layout->count(); ++i) {
                const QLayoutItem *item = m_layout->itemAt(i);
                needed += item->sizeHint().expandedTo(item->minimumSize()).width() + (i > 0 ? m_layout->spacing() : 0);
            }
            const QMargins margins = m_layout->contentsMargins();
            const bool narrow = owner->width() < needed + margins.left() + margins.right();
            const QBoxLayout::Direction wanted = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
            if (m_layout->direction() != wanted) {
                m_layout->setDirection(wanted);
            }
        }
        return false;
    }

private:
    QBoxLayout *m_layout;
};
}

void settleLayouts()
{
    // A layout that changes size asks its parent's layout in a new event; a page is a few
    // layouts deep.
    for (int depth = 0; depth < 8; ++depth) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void stackWhenNarrow(QWidget *owner, QBoxLayout *layout)
{
    new NarrowStacker(owner, layout);
}

namespace
{
// Asks its window for the width of its widest group only; its stacker does the rest.
class ButtonRow : public QWidget
{
public:
    explicit ButtonRow(QWidget *parent)
        : QWidget(parent)
    {
    }

    QSize minimumSizeHint() const override
    {
        const QSize whole = QWidget::minimumSizeHint();
        int widest = 0;
        for (int i = 0; i < layout()->count(); ++i) {
            widest = std::max(widest, layout()->itemAt(i)->minimumSize().width());
        }
        return QSize(widest, whole.height());
    }
};
}

QWidget *buttonRow(const QList<QList<QWidget *>> &groups, QWidget *parent)
{
    auto row = new ButtonRow(parent);
    auto layout = new QHBoxLayout(row);
    layout->setContentsMargins(QMargins());
    for (const QList<QWidget *> &group : groups) {
        auto side = new QHBoxLayout;
        for (QWidget *button : group) {
            side->addWidget(button);
        }
        layout->addLayout(side);
        // At the group's own width, also when it is on a line of its own.
        layout->setAlignment(side, Qt::AlignLeft);
    }
    layout->addStretch(1);
    stackWhenNarrow(row, layout);
    return row;
}
