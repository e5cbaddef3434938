// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QStringList>
#include <QWidget>

/** What the tests of several units share. */
namespace TestHelpers
{
/** A widget under `root` by its object name; a test that names a widget the page lacks stops here. */
template<typename T>
T *widget(const QWidget &root, const char *name)
{
    T *found = root.findChild<T *>(QLatin1String(name));
    if (!found) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

#ifdef CORPUS_DIR
/** A file of the collected corpus; a missing one stops the test, it is never read as empty. */
inline QByteArray corpus(const char *name)
{
    QFile file(QDir(QStringLiteral(CORPUS_DIR)).filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("the corpus file %s is missing", name);
    }
    return file.readAll();
}
#endif

/**
 * Lets the layouts under `root` settle: turns of the event loop until no widget's geometry
 * changed in three turns in a row (at most a hundred). A check of sizes made then does not
 * pass only because a layout had not caught up yet.
 */
inline bool settle(QWidget *root)
{
    const auto geometries = [root]() {
        QList<QRect> all{root->geometry()};
        const auto children = root->findChildren<QWidget *>();
        for (const QWidget *child : children) {
            all << child->geometry();
        }
        return all;
    };
    QList<QRect> last = geometries();
    int still = 0;
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QList<QRect> now = geometries();
        still = now == last ? still + 1 : 0;
        if (still >= 3) {
            return true;
        }
        last = now;
    }
    return false;
}

/**
 * The windows a test function left behind once deferred deletions ran: every top-level
 * widget of this program's own classes, every dialog, and every other one still shown (Qt
 * and KDE keep hidden ones of their own, such as the desktop widget and the tool tip label).
 * Empty when none is left.
 */
inline QStringList windowsLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        const QString type = QString::fromLatin1(window->metaObject()->className());
        const bool qtOwn = type.startsWith(QLatin1Char('Q')) || type.startsWith(QLatin1Char('K'));
        if (window->isVisible() || !qtOwn || window->inherits("QDialog")) {
            left << QStringLiteral("%1 \"%2\"").arg(type, window->windowTitle());
        }
    }
    return left;
}
}

/** In a test class's cleanup(): the test function closed and deleted every window it opened. */
#define VERIFY_NO_WINDOW_LEFT()                                                                                                                                \
    do {                                                                                                                                                       \
        const QStringList left = TestHelpers::windowsLeft();                                                                                                   \
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("windows left behind: ") + left.join(QStringLiteral(", "))));                                       \
    } while (false)
