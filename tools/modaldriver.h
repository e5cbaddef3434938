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
 * Drives the modal windows that code opens with exec(), without a person: each window that
 * becomes the active modal one is handed once, to the next step, from inside its own event
 * loop. A driver with a type takes only windows of that type. No window is handed to two
 * drivers. Under Qt Test, a window still open after a step whose check failed is closed, so
 * that the test fails instead of waiting for ever.
 */
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalDriver(const QList<Step> &steps, const QMetaObject *type = nullptr)
        : m_steps(steps)
        , m_type(type)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::look);
        m_timer.start(5);
    }

    bool isDone() const
    {
        return m_steps.isEmpty();
    }

    /** Windows that come after the last step are handed to `step` (a prompt asked again, say). */
    void setAfterLast(const Step &step)
    {
        m_afterLast = step;
    }

    /** The driver goes once its last step has run. */
    void deleteWhenDone()
    {
        m_deleteWhenDone = true;
    }

    /** How many windows were handed to a step. */
    int handled = 0;

private:
    static QList<QPointer<QWidget>> &claimed()
    {
        static QList<QPointer<QWidget>> windows;
        return windows;
    }

    void look()
    {
        QWidget *window = QApplication::activeModalWidget();
        claimed().removeAll(nullptr);
        if (!window || claimed().contains(window) || (m_steps.isEmpty() && !m_afterLast) || (m_type && !window->metaObject()->inherits(m_type))) {
            return;
        }
        claimed() << window;
        ++handled;
        const bool last = m_steps.size() == 1;
        const Step step = m_steps.isEmpty() ? m_afterLast : m_steps.takeFirst();
        // Run outside this timer's own call, which Qt does not repeat while it lasts: a step
        // that opens a window returns only once the next step has closed it.
        const QPointer<QWidget> target(window);
        QTimer::singleShot(0, this, [this, step, target, last]() {
            if (target) {
                step(target);
            }
#ifdef QT_TESTLIB_LIB
            if (QTest::currentTestFailed() && target && target->isVisible()) {
                target->close();
            }
#endif
            if (last && m_deleteWhenDone) {
                deleteLater();
            }
        });
    }

    QList<Step> m_steps;
    Step m_afterLast;
    const QMetaObject *m_type;
    QTimer m_timer;
    bool m_deleteWhenDone = false;
};

/** Runs `action` on the next modal window of type T once it shows. */
template<typename T>
void whenShown(const std::function<void(T *)> &action)
{
    auto driver = new ModalDriver({[action](QWidget *window) {
                                      action(static_cast<T *>(window));
                                  }},
                                  &T::staticMetaObject);
    driver->deleteWhenDone();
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
