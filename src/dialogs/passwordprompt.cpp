// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/passwordprompt.h"

#include <KLocalizedString>
#include <KMessageWidget>
#include <KPasswordDialog>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>

bool PasswordPrompt::ask(const QString &prompt, bool refused, QString &user, QString &password)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The dialog may outlive a nested event loop's parent; a guarded pointer tells.
    QPointer<KPasswordDialog> dialog = new KPasswordDialog(QApplication::activeWindow(), KPasswordDialog::ShowUsernameLine);
    dialog->setWindowTitle(i18n("CUPS Authentication"));
    dialog->setUsername(user);
    if (refused) {
        // The banner holds one short line (it does not wrap); the way out goes with the prompt.
        dialog->setPrompt(
            i18n("%1\n\nChanging the configuration needs a user of the scheduler's administrative group (SystemGroup in "
                 "cups-files.conf, usually root or the members of lpadmin).",
                 prompt));
        dialog->showErrorMessage(i18n("The server did not accept the user name or password."), KPasswordDialog::PasswordError);
    } else {
        dialog->setPrompt(prompt);
    }
    // Long texts wrap, and the dialog stays within the screen with its buttons in view.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        label->setWordWrap(true);
    }
    for (KMessageWidget *message : dialog->findChildren<KMessageWidget *>()) {
        message->setWordWrap(true);
    }
    // The dialog would otherwise keep the size of its unwrapped texts, however wide.
    if (dialog->layout()) {
        dialog->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    if (const QScreen *screen = dialog->screen()) {
        const QSize room = screen->availableGeometry().size() - QSize(40, 60);
        dialog->setMaximumSize(room);
        dialog->resize(dialog->sizeHint().boundedTo(room).expandedTo(QSize(qMin(room.width(), dialog->fontMetrics().averageCharWidth() * 60), 0)));
    }
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (accepted) {
        user = dialog->username();
        password = dialog->password();
    }
    delete dialog;
    QApplication::restoreOverrideCursor();
    return accepted;
}
