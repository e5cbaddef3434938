// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pagelayout.h"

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
