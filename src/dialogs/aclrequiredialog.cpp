// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/aclrequiredialog.h"

#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>
#include <KUser>

#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

// The list only offers names; one it lacks comes in through the Other name field, which adds it to
// this list and selects it.
AclRequireDialog::AclRequireDialog(QWidget *parent)
    : QDialog(parent)
    , m_type(new QComboBox(this))
    , m_name(new QComboBox(this))
    , m_otherName(new QLineEdit(this))
    , m_completions(new QStringListModel(this))
{
    setWindowTitle(i18n("Authentication is required for"));
    m_type->addItem(i18n("User"), QStringLiteral("user"));
    m_type->addItem(i18n("Group"), QStringLiteral("group"));
    m_type->addItem(i18n("Any valid user"), QStringLiteral("valid-user"));
    m_name->setEditable(false);

    m_name->setAccessibleName(i18n("Name"));

    auto row = new QHBoxLayout;
    auto label = new QLabel(i18n("User or group:"), this);
    label->setBuddy(m_type);
    row->addWidget(label);
    row->addWidget(m_type);
    row->addWidget(m_name);

    m_otherName->setObjectName(QStringLiteral("eOtherName"));
    m_otherName->setValidator(singleWordValidator(m_otherName));
    m_otherName->setPlaceholderText(i18n("A name the list does not have, e.g. alice or @lpadmin"));
    m_otherName->setClearButtonEnabled(true);
    auto completer = new QCompleter(m_completions, m_otherName);
    // Completion keeps case as typed, matching the exact-case search in setName().
    completer->setCaseSensitivity(Qt::CaseSensitive);
    m_otherName->setCompleter(completer);
    const auto takeOtherName = [this]() {
        const QString typed = m_otherName->text().trimmed();
        // Ignored while Any valid user is chosen, when both fields are disabled; an empty field
        // changes nothing.
        if (!typed.isEmpty() && m_name->isEnabled()) {
            addUnlistedName(typed);
        }
    };
    // editingFinished comes when Return is pressed or the field loses focus, so a typed name is
    // added to the list either way.
    connect(m_otherName, &QLineEdit::editingFinished, this, takeOtherName);
    takeOnEnter(m_otherName, takeOtherName);
    auto other = new QFormLayout;
    other->addRow(i18n("Other name:"), m_otherName);
    auto fields = new QVBoxLayout;
    fields->addLayout(row);
    fields->addLayout(other);

    layOutDialog(this, fields, true);

    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &AclRequireDialog::onCurrentTypeChanged);
    // The type combo is already on its first entry, set before the connection existed, so this
    // direct call fills in the names for User.
    onCurrentTypeChanged(0);
}

namespace
{
// Shared by every dialog and read when the type changes, so setLocalAccountsShown() affects the
// dialogs opened after it.
bool s_localAccounts = true;

// The range of ordinary users' ids on this computer (login.defs, with its defaults).
QPair<qint64, qint64> ordinaryUserIds()
{
    // Used when login.defs cannot be opened or lacks the line; a later line of the file overrides
    // an earlier one.
    qint64 first = 1000;
    qint64 last = 60000;
    QFile defs(QStringLiteral("/etc/login.defs"));
    if (defs.open(QIODevice::ReadOnly)) {
        while (!defs.atEnd()) {
            // Each line is read up to 4096 bytes, whitespace is collapsed, then split on spaces:
            // "UID_MIN   500" gives the words UID_MIN and 500, so first becomes 500; "#UID_MIN
            // 500" has another first word and is skipped, as is a line whose second word is not a
            // number.
            const QList<QByteArray> words = defs.readLine(4096).simplified().split(' ');
            bool ok = false;
            const qint64 value = words.value(1).toLongLong(&ok);
            if (ok && words.value(0) == "UID_MIN") {
                first = value;
            } else if (ok && words.value(0) == "UID_MAX") {
                last = value;
            }
        }
    }
    return {first, last};
}

// The people who log in to this computer: system accounts (daemon, bin, lp, nobody...) are
// never who a print rule is about.
QStringList ordinaryUserNames()
{
    const auto ids = ordinaryUserIds();
    QStringList names;
    const QList<KUser> users = KUser::allUsers();
    for (const KUser &user : users) {
        const qint64 id = user.userId().nativeId();
        // Both ends count: with the defaults, ids 1000 and 60000 are ordinary, 999 is not.
        if (id >= ids.first && id <= ids.second) {
            names << user.loginName();
        }
    }
    return names;
}
}

void AclRequireDialog::setLocalAccountsShown(bool shown)
{
    s_localAccounts = shown;
}

void AclRequireDialog::onCurrentTypeChanged(int index)
{
    // Clearing first drops the names of the previous type, including one added by
    // addUnlistedName().
    m_name->clear();
    // Index 2 is Any valid user, which names no one.
    m_name->setEnabled(index != 2);
    m_otherName->setEnabled(index != 2);
    if (index == 2) {
        return;
    }
    // Every name of the system in its order, then the scheduler's own names; the first is
    // selected. The "Other name" field takes any other, and completes this computer's
    // ordinary accounts where they mean something (its own scheduler).
    const QStringList names = index == 0 ? KUser::allUserNames() : KUserGroup::allGroupNames();
    m_name->addItems(names + QStringList{QStringLiteral("@SYSTEM"), QStringLiteral("@OWNER")});
    // Completion offers only ordinary users (not all accounts) or all groups, and nothing when
    // local accounts are not shown.
    m_completions->setStringList(s_localAccounts ? (index == 0 ? ordinaryUserNames() : KUserGroup::allGroupNames()) : QStringList());
}

bool AclRequireDialog::setType(const QVariant &keyword)
{
    // Exact, case-sensitive match on the item data (user, group, valid-user); an unknown keyword
    // returns false and leaves the type as it was.
    const int index = m_type->findData(keyword, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    // Changing the index refills the name list, so the type must be set before the name.
    m_type->setCurrentIndex(index);
    return true;
}

QVariant AclRequireDialog::type() const
{
    return m_type->currentData();
}

QString AclRequireDialog::typeText() const
{
    return m_type->currentText();
}

bool AclRequireDialog::setName(const QVariant &name)
{
    // Looked up by the shown text, which is the name itself.
    const int index = m_name->findText(name.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    m_name->setCurrentIndex(index);
    return true;
}

void AclRequireDialog::addUnlistedName(const QString &name)
{
    // A name already listed is only selected, so it never appears twice.
    if (!setName(name)) {
        m_name->addItem(name);
        m_name->setCurrentIndex(m_name->count() - 1);
    }
}

QVariant AclRequireDialog::name() const
{
    // The selected text, which may be a name added by addUnlistedName().
    return nameText();
}

QString AclRequireDialog::nameText() const
{
    return m_name->currentText();
}
