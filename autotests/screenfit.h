// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Checks shared by the English and the Russian page: the page fits a 1024x768 screen with
// the stock file loaded, and every field can be told apart by assistive technology.

#include "config/confignode.h"
#include "page/cups_configuration_module.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cups/cups.h>

namespace ScreenFit
{
inline ConfigNode stockFile()
{
    QFile file(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    if (!file.open(QIODevice::ReadOnly)) {
        return ConfigNode();
    }
    return ConfigNode::fromFileData(file.readAll());
}

// The fields of a widget tree: what takes typed or chosen input.
inline QList<QWidget *> fields(QWidget *top)
{
    QList<QWidget *> result;
    const auto widgets = top->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const bool field = qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QAbstractItemView *>(widget);
        // Line edits inside combo and spin boxes belong to them.
        if (field && widget->window() == top->window() && !qobject_cast<QComboBox *>(widget->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget()) && !qobject_cast<QAbstractItemView *>(widget->parentWidget())
            && widget->objectName() != QLatin1String("qt_scrollarea_viewport")) {
            result.append(widget);
        }
    }
    return result;
}

// Fields that neither a label names (as its buddy) nor an accessible name describes.
inline QStringList unnamedFields(QWidget *top)
{
    QSet<QWidget *> buddies;
    const auto labels = top->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy()) {
            buddies.insert(label->buddy());
        }
    }
    QStringList unnamed;
    const auto all = fields(top);
    for (QWidget *field : all) {
        if (!buddies.contains(field) && field->accessibleName().isEmpty()) {
            unnamed.append(field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className()) : field->objectName());
        }
    }
    return unnamed;
}

inline void checkPage()
{
    // Nothing listens there: the load the page starts when shown fails at once.
    cupsSetServer("127.0.0.1:1");
    CupsConfigurationModule page;
    page.setOptions(stockFile());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QSize minimum = page.minimumSizeHint().expandedTo(page.minimumSize());
    qInfo() << "minimum size of the page:" << minimum;
    QVERIFY2(minimum.width() <= 1000 && minimum.height() <= 620, qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
    QCOMPARE(unnamedFields(&page), QStringList());

    // Tab goes from a list to the buttons beside it, as the layout shows them. (The page
    // tried to load itself when shown; nothing answers here, which disabled the form.)
    auto tabs = page.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QTRY_VERIFY(!tabs->isEnabled());
    tabs->setEnabled(true);
    auto listen = page.findChild<QWidget *>(QStringLiteral("twListen"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(listen)) {
            tabs->setCurrentIndex(i);
        }
    }
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    listen->setFocus();
    QTRY_VERIFY(listen->hasFocus());
    QTest::keyClick(listen, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page.findChild<QWidget *>(QStringLiteral("twListenAdd")));
}
}
