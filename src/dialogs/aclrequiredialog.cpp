// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/aclrequiredialog.h"

#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>
#include <KUser>

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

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
    completer->setCaseSensitivity(Qt::CaseSensitive);
    m_otherName->setCompleter(completer);
    connect(m_otherName, &QLineEdit::editingFinished, this, [this]() {
        const QString typed = m_otherName->text().trimmed();
        if (!typed.isEmpty() && m_name->isEnabled()) {
            addUnlistedName(typed);
        }
    });
    auto other = new QFormLayout;
    other->addRow(i18n("Other name:"), m_otherName);
    auto fields = new QVBoxLayout;
    fields->addLayout(row);
    fields->addLayout(other);

    layOutDialog(this, fields, true);

    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &AclRequireDialog::onCurrentTypeChanged);
    onCurrentTypeChanged(0);
}

void AclRequireDialog::onCurrentTypeChanged(int index)
{
    m_name->clear();
    m_name->setEnabled(index != 2);
    m_otherName->setEnabled(index != 2);
    QStringList names;
    if (index == 0) {
        names = KUser::allUserNames();
    } else if (index == 1) {
        names = KUserGroup::allGroupNames();
    } else {
        return;
    }
    // The lists keep the system's own order; the "Other name" field completes any of them.
    m_completions->setStringList(names);
    names << QStringLiteral("@SYSTEM") << QStringLiteral("@OWNER");
    m_name->addItems(names);
}

bool AclRequireDialog::setType(const QVariant &keyword)
{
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
    const int index = m_name->findText(name.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    m_name->setCurrentIndex(index);
    return true;
}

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
