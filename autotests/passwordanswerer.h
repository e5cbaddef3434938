// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Answers the page's password prompts in tests, one answer each, and notes what they offered.

#include <KPasswordDialog>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{
// Answers the password dialogs that come up, one answer each, and notes what they offered.
class Answerer : public QObject
{
public:
    using Answer = std::function<void(KPasswordDialog *)>;

    explicit Answerer(const QList<Answer> &answers)
        : m_answers(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            auto dialog = qobject_cast<KPasswordDialog *>(QApplication::activeModalWidget());
            // A prompt is answered once; one made later at the same address is another.
            m_seen.removeAll(nullptr);
            if (!dialog || m_seen.contains(dialog)) {
                return;
            }
            m_seen << dialog;
            offered << dialog->username();
            cursors << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor);
            titles << dialog->windowTitle();
            // Everything the prompt says, the error note included.
            QStringList said;
            const auto labels = dialog->findChildren<QLabel *>();
            for (QLabel *label : labels) {
                if (label->isVisibleTo(dialog) && !label->text().isEmpty()) {
                    said << label->text();
                }
            }
            texts << said.join(QLatin1Char('\n'));
            const QSize room = dialog->screen()->availableGeometry().size();
            fits << (room.expandedTo(dialog->size()) == room);
            const QPointer<KPasswordDialog> prompt(dialog);
            if (m_answers.isEmpty()) {
                dialog->reject();
            } else {
                m_answers.takeFirst()(dialog);
            }
            // A check that failed inside an answer left the prompt open: close it, so that
            // the test fails instead of waiting for ever.
            if (QTest::currentTestFailed() && prompt && prompt->isVisible()) {
                prompt->reject();
            }
        });
        m_timer.start(20);
    }

    QStringList offered;
    QStringList titles;
    // The texts each prompt showed.
    QStringList texts;
    QList<Qt::CursorShape> cursors;
    // Whether each prompt was within its screen.
    QList<bool> fits;

private:
    QList<Answer> m_answers;
    QTimer m_timer;
    QList<QPointer<KPasswordDialog>> m_seen;
};

Answerer::Answer login(const QString &user, const QString &password)
{
    return [user, password](KPasswordDialog *dialog) {
        dialog->setUsername(user);
        dialog->setPassword(password);
        dialog->accept();
    };
}

Answerer::Answer cancel()
{
    return [](KPasswordDialog *dialog) {
        dialog->reject();
    };
}

}
