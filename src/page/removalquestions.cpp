// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "removalquestions.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QComboBox>
#include <QLocale>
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

bool confirmPolicyRemoval(QWidget *parent, QComboBox *defaultPolicy, const QString &name, const QStringList &queues, bool queuesKnown)
{
    const int index = defaultPolicy->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const bool isDefault = index >= 0 && index == defaultPolicy->currentIndex();
    if (!isDefault && queues.isEmpty()) {
        return true;
    }
    // The queues that name the policy refuse everything once it is gone.
    QString users;
    if (!queues.isEmpty()) {
        users = i18np("The queue %2 uses it and will refuse every operation until a policy named \"%3\" exists again.",
                      "The queues %2 use it and will refuse every operation until a policy named \"%3\" exists again.",
                      queues.size(),
                      QLocale().createSeparatedList(queues),
                      name);
    } else if (queuesKnown) {
        users = i18n("No queue of the server uses it.");
    }
    if (!isDefault) {
        return askToRemove(parent, i18n("Remove a Policy in Use"), i18n("The policy \"%1\" is in use. %2", name, users));
    }
    // The combo box moves to the next entry, or to the previous one from the last.
    const int next = index + 1 < defaultPolicy->count() ? index + 1 : index - 1;
    const QString consequence =
        next >= 0 ? i18n("The policy \"%1\" will become the default policy.", defaultPolicy->itemText(next)) : i18n("No policy will be the default policy.");
    QString text = i18n("The policy \"%1\" is the default policy. %2", name, consequence);
    if (!users.isEmpty()) {
        text += QLatin1Char(' ') + users;
    }
    return askToRemove(parent, i18n("Remove the Default Policy"), text);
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
