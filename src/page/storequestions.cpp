// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/storequestions.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QMessageBox>
#include <QPushButton>

// Builds the warning from each loss that `loss` reports, the address first and then the
// configuration, and always ends with the sentence about the server's own computer; with neither
// flag set, only that sentence is shown.
bool askStoreAnyway(QWidget *parent, const QString &server, const Reachability::Loss &loss)
{
    QStringList lost;
    if (loss.address) {
        lost << i18n(
            "The new configuration no longer listens on %1, the address this page uses to reach the server: after the store neither this page "
            "nor the clients that use that address can reach it.",
            server);
    }
    if (loss.configuration) {
        lost << i18n(
            "Under the new rules the server %1 would refuse this page from where it connects, whoever signs in: it could no longer read or "
            "change the configuration.",
            server);
    }
    lost << i18n("Putting it right would then need the server's own computer.");
    QMessageBox box(QMessageBox::Warning, i18n("Cut This Page Off from the Server?"), lost.join(QLatin1Char(' ')), QMessageBox::Cancel, parent);
    // Names from the file and the server are words, never markup.
    box.setTextFormat(Qt::PlainText);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(box.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    // The store button is added with the destructive role, not as a standard button, so the answer
    // is read from clickedButton() rather than from exec()'s return value.
    QPushButton *store = box.addButton(i18n("Store Anyway"), QMessageBox::DestructiveRole);
    // Cancel stays the default so that pressing Enter leaves the file unstored.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Escape or closing the window leaves clickedButton() different from `store`, so either counts
    // as a refusal.
    return box.clickedButton() == store;
}

// The same box as askStoreAnyway(), showing the caller's text as plain text.
bool askStoreDespiteCheck(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, i18n("Store What This Computer Refuses?"), text, QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(box.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    QPushButton *store = box.addButton(i18n("Store Anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == store;
}
