// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/busywait.h"

#include "server/backgroundtransfer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace
{
// Holds back the window's input while the work runs.
class InputGate : public QObject
{
public:
    InputGate(QWidget *window, QAbstractButton *cancel, BackgroundTransfer &job, bool cancelOnClose)
        : m_window(window)
        , m_cancel(cancel)
        , m_job(job)
        , m_cancelOnClose(cancelOnClose)
        , m_modal(QApplication::activeModalWidget())
    {
        qApp->installEventFilter(this);
    }
    ~InputGate() override
    {
        qApp->removeEventFilter(this);
    }

    // The window whose closing waits for the end of the work.
    QPointer<QWidget> closeAsked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key bound to an action or a shortcut (a list's Insert, Space and Delete) reaches
        // the action, not a widget: it is held back as the keys are, for the widgets it
        // belongs to.
        if (event->type() == QEvent::Shortcut && !watched->isWidgetType()) {
            const QWidget *owner = ownerOf(watched);
            return owner && ((m_window && owner->window() == m_window) || (m_modal && owner->window() == m_modal));
        }
        auto widget = qobject_cast<QWidget *>(watched);
        if (!widget || !((m_window && widget->window() == m_window) || (m_modal && widget->window() == m_modal))) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Close:
            if (widget == m_window || widget == m_modal) {
                closeAsked = widget;
                if (m_cancelOnClose) {
                    m_job.abandon();
                }
                event->ignore();
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            return !(m_cancel && m_cancel->isVisible() && (widget == m_cancel));
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    // The widget an action or a shortcut acts for.
    static const QWidget *ownerOf(QObject *object)
    {
        if (auto action = qobject_cast<QAction *>(object)) {
            const QList<QWidget *> widgets = action->associatedWidgets();
            if (!widgets.isEmpty()) {
                return widgets.first();
            }
        }
        for (QObject *parent = object->parent(); parent; parent = parent->parent()) {
            if (parent->isWidgetType()) {
                return static_cast<QWidget *>(parent);
            }
        }
        return nullptr;
    }

    QPointer<QWidget> m_window;
    QAbstractButton *m_cancel;
    BackgroundTransfer &m_job;
    bool m_cancelOnClose;
    // A dialog the work was started from (the editor's Store) waits as well.
    QPointer<QWidget> m_modal;
};
}

bool BusyWait::wait(BackgroundTransfer &job, QWidget *window, QAbstractButton *cancel, Cancel allowed)
{
    if (!job.isRunning()) {
        return !job.wasCancelled();
    }
    const bool cancellable = allowed == Cancel::Allowed;
    QEventLoop loop;
    QObject::connect(&job, &BackgroundTransfer::finished, &loop, &QEventLoop::quit);
    QMetaObject::Connection clicked;
    QTimer showCancel;
    if (cancel && cancellable) {
        // A cancelled name lookup may hold its thread for long: the page stops waiting at once.
        clicked = QObject::connect(cancel, &QAbstractButton::clicked, &job, &BackgroundTransfer::abandon);
        showCancel.setSingleShot(true);
        QObject::connect(&showCancel, &QTimer::timeout, cancel, &QWidget::show);
        showCancel.start(s_cancelDelay);
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<QWidget> closeAsked;
    {
        InputGate gate(window, cancel, job, cancellable);
        while (job.isRunning()) {
            loop.exec();
            if (job.isRunning()) {
                // The application asked every event loop to end (no loop runs again until the
                // outermost has): a fetch is given up, a store is waited for without a loop.
                if (cancellable) {
                    job.abandon();
                } else {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
                }
            }
        }
        closeAsked = gate.closeAsked;
    }
    QApplication::restoreOverrideCursor();
    if (cancel) {
        QObject::disconnect(clicked);
        cancel->hide();
    }
    if (closeAsked) {
        QTimer::singleShot(0, closeAsked, &QWidget::close);
    }
    return !job.wasCancelled();
}

bool BusyWait::run(const ServerTransfer::Target &target,
                   ServerTransfer::Prompting prompting,
                   const BackgroundTransfer::Work &work,
                   QWidget *window,
                   QAbstractButton *cancel,
                   Cancel allowed)
{
    BackgroundTransfer job(target, prompting);
    job.start(work);
    return wait(job, window, cancel, allowed);
}

BusyWaiter::BusyWaiter(QWidget *widget, QAbstractButton *cancel)
    : m_widget(widget)
    , m_cancel(cancel)
{
}

bool BusyWaiter::wait(BackgroundTransfer &job, bool cancellable)
{
    ++m_waiting;
    const bool finished =
        BusyWait::wait(job, m_widget->window(), cancellable ? m_cancel : nullptr, cancellable ? BusyWait::Cancel::Allowed : BusyWait::Cancel::NotAllowed);
    // Posted, not run: a fetch or store that waits again before it returns gets them back in
    // its next wait, which defers them once more.
    if (--m_waiting == 0) {
        const auto deferred = std::exchange(m_deferred, {});
        for (const auto &operation : deferred) {
            QTimer::singleShot(0, m_widget, operation.second);
        }
    }
    return finished;
}

bool BusyWaiter::deferWhileWaiting(const QString &name, const std::function<void()> &operation)
{
    if (m_waiting == 0) {
        return false;
    }
    const bool known = std::any_of(m_deferred.cbegin(), m_deferred.cend(), [&name](const auto &deferred) {
        return deferred.first == name;
    });
    if (!known) {
        m_deferred.append({name, operation});
    }
    return true;
}
