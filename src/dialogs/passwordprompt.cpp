// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "passwordprompt.h"

#include <KLocalizedString>
#include <KPasswordDialog>

#include <QApplication>
#include <QPointer>

bool askPassword(const QString &prompt, bool refused, QString &user, QString &password)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The dialog may outlive a nested event loop's parent; a guarded pointer tells.
    QPointer<KPasswordDialog> dialog = new KPasswordDialog(QApplication::activeWindow(), KPasswordDialog::ShowUsernameLine);
    dialog->setWindowTitle(i18n("CUPS Authentication"));
    dialog->setPrompt(prompt);
    dialog->setUsername(user);
    if (refused) {
        dialog->showErrorMessage(i18n("The server did not accept the user name or password. Changing the configuration needs a user of the scheduler's "
                                      "administrative group (SystemGroup in cups-files.conf, usually root or the members of lpadmin)."),
                                 KPasswordDialog::PasswordError);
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
