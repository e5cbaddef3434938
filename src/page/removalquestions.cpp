// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "removalquestions.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

namespace
{
bool askToRemove(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Cancel, parent);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(box.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    QPushButton *remove = box.addButton(i18n("Remove"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == remove;
}
}

bool confirmPolicyRemoval(QWidget *parent, QComboBox *defaultPolicy, const QString &name)
{
    const int index = defaultPolicy->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 || index != defaultPolicy->currentIndex()) {
        return true;
    }
    // The combo box moves to the next entry, or to the previous one from the last.
    const int next = index + 1 < defaultPolicy->count() ? index + 1 : index - 1;
    const QString consequence =
        next >= 0 ? i18n("The policy \"%1\" will become the default policy.", defaultPolicy->itemText(next)) : i18n("No policy will be the default policy.");
    return askToRemove(parent, i18n("Remove the Default Policy"), i18n("The policy \"%1\" is the default policy. %2", name, consequence));
}

bool confirmListenRemoval(QWidget *parent, int count)
{
    if (count > 1) {
        return true;
    }
    return askToRemove(parent,
                       i18n("Remove the Last Address"),
                       i18n("This is the only address the server listens on. Without an address, neither clients nor this page can reach the server."));
}
