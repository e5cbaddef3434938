// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "aclrequiredialog.h"

#include "common.h"

#include <KLocalizedString>
#include <KUser>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

// Each type item stores its keyword as data beside the translated text shown. The name list
// depends on the chosen type.
AclRequireDialog::AclRequireDialog(QWidget *parent)
    : QDialog(parent)
    , m_type(new QComboBox(this))
    , m_name(new QComboBox(this))
{
    setWindowTitle(i18n("Authentication is required for"));
    m_type->addItem(i18n("User"), QStringLiteral("user"));
    m_type->addItem(i18n("Group"), QStringLiteral("group"));
    m_type->addItem(i18n("Any valid user"), QStringLiteral("valid-user"));
    m_name->setEditable(false);

    auto row = new QHBoxLayout;
    row->addWidget(new QLabel(i18n("User or group:"), this));
    row->addWidget(m_type);
    row->addWidget(m_name);

    layOutDialog(this, row, true);

    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &AclRequireDialog::onCurrentTypeChanged);
    // The first item was selected before the connection existed, so the names for "User" are
    // filled in directly.
    onCurrentTypeChanged(0);
}

// Every switch empties the names. Index 2, any valid user, leaves the list disabled and empty.
// Users or groups get the system's names followed by @SYSTEM and @OWNER.
void AclRequireDialog::onCurrentTypeChanged(int index)
{
    m_name->clear();
    m_name->setEnabled(index != 2);
    QStringList names;
    if (index == 0) {
        names = KUser::allUserNames();
    } else if (index == 1) {
        names = KUserGroup::allGroupNames();
    } else {
        return;
    }
    names << QStringLiteral("@SYSTEM") << QStringLiteral("@OWNER");
    m_name->addItems(names);
}

bool AclRequireDialog::setType(const QVariant &keyword)
{
    // Matches the stored keyword exactly and case-sensitively. An unknown keyword leaves the
    // selection unchanged and returns false.
    const int index = m_type->findData(keyword, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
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
    // Matches the visible text, not item data.
    const int index = m_name->findText(name.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    m_name->setCurrentIndex(index);
    return true;
}

// A name not in the list, such as a user unknown on this machine, is appended and selected so that
// the value is kept.
void AclRequireDialog::addUnlistedName(const QString &name)
{
    if (!setName(name)) {
        m_name->addItem(name);
        m_name->setCurrentIndex(m_name->count() - 1);
    }
}

QVariant AclRequireDialog::name() const
{
    return nameText();
}

QString AclRequireDialog::nameText() const
{
    return m_name->currentText();
}
