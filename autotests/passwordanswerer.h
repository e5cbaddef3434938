// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Answers the page's password prompts in tests, one answer each, and notes what they offered.

#include "modaldriver.h"

#include <KPasswordDialog>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{
// Answers the password dialogs that come up, one answer each (a prompt beyond the answers
// is cancelled), and notes what they offered.
class Answerer
{
public:
    using Answer = std::function<void(KPasswordDialog *)>;

    explicit Answerer(const QList<Answer> &answers)
    {
        QList<ModalDriver::Step> steps;
        for (const Answer &answer : answers) {
            steps << [this, answer](QWidget *window) {
                note(static_cast<KPasswordDialog *>(window));
                answer(static_cast<KPasswordDialog *>(window));
            };
        }
        m_driver = std::make_unique<ModalDriver>(steps, &KPasswordDialog::staticMetaObject);
        m_driver->setAfterLast([this](QWidget *window) {
            note(static_cast<KPasswordDialog *>(window));
            static_cast<KPasswordDialog *>(window)->reject();
        });
    }

    QStringList offered;
    QStringList titles;
    // The texts each prompt showed.
    QStringList texts;
    QList<Qt::CursorShape> cursors;
    // Whether each prompt was within its screen.
    QList<bool> fits;

private:
    void note(KPasswordDialog *dialog)
    {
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
    }

    std::unique_ptr<ModalDriver> m_driver;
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
