// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#ifdef QT_TESTLIB_LIB
#include <QTest>
#endif
#include <QTimer>

#include <functional>

/**
 * Runs `action` on the next modal dialog of type T once it shows, from inside that
 * dialog's event loop: how code that opens a dialog with exec() can be driven without a
 * person.
 */
template<typename T>
void whenShown(const std::function<void(T *)> &action)
{
    auto timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action]() {
        if (auto dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            const QPointer<QWidget> window(dialog);
            action(dialog);
#ifdef QT_TESTLIB_LIB
            // A check that failed inside the action returned before the dialog was
            // answered: close it, so that the test fails instead of waiting for ever.
            if (QTest::currentTestFailed() && window && window->isVisible()) {
                window->close();
            }
#endif
        }
    });
    timer->start(2);
}

/**
 * Answers the next question of a removal with its Remove (destructive) button, or with the
 * other one; `text`, when given, receives what the question said.
 */
inline void answerNextRemoval(bool remove, QString *text = nullptr)
{
    whenShown<QMessageBox>([remove, text](QMessageBox *box) {
        if (text) {
            *text = box->text();
        }
        const auto buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if ((box->buttonRole(button) == QMessageBox::DestructiveRole) == remove) {
                button->click();
                return;
            }
        }
    });
}

inline void confirmNextRemoval()
{
    answerNextRemoval(true);
}
