// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pagelayout.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

void scrollEachTab(QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *tab = tabs->widget(i);
        QLayout *layout = tab->layout();
        if (!layout) {
            continue;
        }
        // A tab that holds tabs of its own scrolls each of those instead (a hidden one too,
        // whose width would otherwise still count).
        if (layout->count() == 1 && qobject_cast<QTabWidget *>(layout->itemAt(0)->widget())) {
            scrollEachTab(static_cast<QTabWidget *>(layout->itemAt(0)->widget()));
            continue;
        }
        auto content = new QWidget;
        content->setObjectName(tab->objectName() + QLatin1String("Content"));
        // Takes the layout and the widgets in it over from the tab.
        content->setLayout(layout);
        auto scrollArea = new QScrollArea(tab);
        scrollArea->setObjectName(tab->objectName() + QLatin1String("ScrollArea"));
        scrollArea->setWidgetResizable(true);
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setWidget(content);
        auto tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->addWidget(scrollArea);
    }
}

void fitNarrowScreens(QTabWidget *tabs, const QList<QComboBox *> &keepWidth)
{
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
            // What the items need side by side: their minimum widths and the spacing.
            int needed = 0;
            for (int i = 0; i < m_layout->count(); ++i) {
                needed += m_layout->itemAt(i)->minimumSize().width() + (i > 0 ? m_layout->spacing() : 0);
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

void stackWhenNarrow(QWidget *owner, QBoxLayout *layout)
{
    new NarrowStacker(owner, layout);
}
