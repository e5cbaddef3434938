// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Drives the modal windows a test opens, one step each: a step gets the window that has
// come up and handles it. A step may open another modal window; the next step handles that.

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

class ModalSteps : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalSteps(const QList<Step> &steps)
        : m_steps(steps)
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            QWidget *window = QApplication::activeModalWidget();
            m_seen.removeAll(nullptr);
            if (!window || m_seen.contains(window) || m_steps.isEmpty()) {
                return;
            }
            m_seen << window;
            ++handled;
            // Run outside this timer's own call, which Qt does not repeat while it lasts: a
            // step that opens a window returns only once the next step has closed it. A window still
            // open after its step (one whose check failed) is closed, so that the test goes on.
            const QPointer<QWidget> target(window);
            QTimer::singleShot(0, this, [step = m_steps.takeFirst(), target]() {
                if (target) {
                    step(target);
                }
                if (target && target->isVisible()) {
                    target->hide();
                }
            });
        });
        m_timer.start(20);
    }

    bool isDone() const
    {
        return m_steps.isEmpty();
    }

    int handled = 0;

private:
    QList<Step> m_steps;
    QTimer m_timer;
    // Every window is handled once, also when it is active again after one it opened.
    QList<QPointer<QWidget>> m_seen;
};
