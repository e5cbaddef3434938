// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/removalquestions.h"

#include "config/accessrules.h"
#include "config/filetext.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QComboBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace
{
// Shows a warning with Cancel as the default button next to a destructive Remove button. Only a
// click on Remove returns true, so Escape or closing the window keeps the item.
bool askToRemove(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Cancel, parent);
    // Names from the file and the server are words, never markup.
    box.setTextFormat(Qt::PlainText);
    // The Cancel button takes the standard KDE text and icon.
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(box.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    QPushButton *remove = box.addButton(i18n("Remove"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == remove;
}
}

bool confirmPolicyRemoval(QWidget *parent, QComboBox *defaultPolicy, const QString &name, const PolicyUsers &users, const QList<ConfigNode> &policies)
{
    // The name is looked up exactly, case included, among the entries of the default-policy combo
    // box.
    const int index = defaultPolicy->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The policy is the default only when its entry is the current one.
    const bool isDefault = index >= 0 && index == defaultPolicy->currentIndex();
    const bool used = !users.printers.isEmpty() || !users.classes.isEmpty();
    // No question is asked for a policy that is neither the default nor used, when the server
    // answered or there was no server to ask. A server that was asked but did not answer still
    // leads to a question.
    if (!isDefault && !used && (users.known || !users.asked)) {
        return true;
    }
    // The combo box moves to the next entry, or to the previous one from the last.
    const int next = index + 1 < defaultPolicy->count() ? index + 1 : index - 1;
    const QString newDefault = isDefault ? (next >= 0 ? defaultPolicy->itemText(next) : QString()) : defaultPolicy->currentData().toString();
    // What the scheduler applies in its place: the default policy when it exists, else the
    // one named "default", else one it builds itself.
    const auto find = [&policies, &name](const QString &wanted) -> const ConfigNode * {
        for (const ConfigNode &policy : policies) {
            if (policy.value() != name && policy.value().compare(wanted, Qt::CaseInsensitive) == 0) {
                return &policy;
            }
        }
        return nullptr;
    };
    // The fallback is the new default when one remains, else a policy named "default", else none,
    // which means the scheduler's built-in policy.
    const ConfigNode *fallback = newDefault.isEmpty() ? nullptr : find(newDefault);
    if (!fallback) {
        fallback = find(QStringLiteral("default"));
    }
    const ConfigNode *removed = nullptr;
    // The last block whose name matches exactly is the one compared for passwords.
    for (const ConfigNode &policy : policies) {
        removed = policy.value() == name ? &policy : removed;
    }
    const int count = users.printers.size() + users.classes.size();
    QString instead = fallback
        ? i18np("After the store it will follow the policy \"%2\".", "After the store they will follow the policy \"%2\".", count, fallback->value())
        : i18np(
            "After the store it will follow the scheduler's built-in policy, which lets only the job's owner and "
            "administrators change jobs and only administrators manage the queues.",
            "After the store they will follow the scheduler's built-in policy, which lets only the job's owner and "
            "administrators change jobs and only administrators manage the queues.",
            count);
    // The password note needs both blocks, and it is added only when the fallback asks for a
    // password to print and the removed policy does not.
    if (fallback && removed && AccessRules::asksForPassword(*fallback, "Print-Job") && !AccessRules::asksForPassword(*removed, "Print-Job")) {
        instead += QLatin1Char(' ') + i18n("That policy asks for a password to print, which \"%1\" does not.", name);
    }

    // who stays empty only when no queue uses the policy and there was no server to ask.
    QString who;
    if (used) {
        QStringList named;
        for (const QString &printer : users.printers) {
            named << i18nc("a printer queue in a list", "the queue %1", visibleText(printer));
        }
        for (const QString &klass : users.classes) {
            named << i18nc("a class of printers in a list", "the class %1", visibleText(klass));
        }
        who = i18np("%2 uses it.", "%2 use it.", named.size(), AccessRules::joined(named));
        // Only the first letter of the sentence is raised.
        who[0] = who.at(0).toUpper();
        who += QLatin1Char(' ') + instead;
    } else if (users.asked && !users.known) {
        who = i18n("The server did not tell which queues use it, so this page does not know whether any do.");
    } else if (users.asked) {
        who = i18n("No queue of the server uses it.");
    }
    // Reaching this point without being the default means the policy is used or the server gave no
    // answer. The title is the same either way, and the text says "is" or "may be".
    if (!isDefault) {
        return askToRemove(parent,
                           i18n("Remove a Policy in Use"),
                           used ? i18n("The policy \"%1\" is in use. %2", name, who) : i18n("The policy \"%1\" may be in use. %2", name, who));
    }
    // The consequence names the entry the combo box moves to, matching the choice of next above.
    const QString consequence =
        next >= 0 ? i18n("The policy \"%1\" will become the default policy.", defaultPolicy->itemText(next)) : i18n("No policy will be the default policy.");
    return askToRemove(parent,
                       i18n("Remove the Default Policy"),
                       who.isEmpty() ? i18n("The policy \"%1\" is the default policy. %2", name, consequence)
                                     : i18n("The policy \"%1\" is the default policy. %2 %3", name, consequence, who));
}

bool confirmListenRemoval(QWidget *parent, int count)
{
    // More than one address leaves one to listen on, so only removing the last one (count 1 or
    // less) asks.
    if (count > 1) {
        return true;
    }
    return askToRemove(parent,
                       i18n("Remove the Last Address"),
                       i18n("This is the only address the server listens on. Without an address, neither clients nor this page can reach the server."));
}
