// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/acladddialog.h"

#include "config/listenaddress.h"
#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AclAddDialog::AclAddDialog(QWidget *parent)
    : QDialog(parent)
    , m_action(new QComboBox(this))
    , m_resource(new QLineEdit(this))
{
    setWindowTitle(i18n("ACL rule"));
    m_action->addItem(i18n("Allow"), QStringLiteral("Allow"));
    m_action->addItem(i18n("Deny"), QStringLiteral("Deny"));
    m_resource->setValidator(singleWordValidator(m_resource));

    // A network the scheduler cannot read is said beside the field.
    auto problem = new QLabel(this);
    problem->setObjectName(QStringLiteral("lResourceProblem"));
    problem->setWordWrap(true);
    problem->setVisible(false);

    auto form = new QFormLayout;
    form->addRow(i18n("Action:"), m_action);
    form->addRow(i18n("Enter resource string:"), m_resource);
    form->addRow(QString(), problem);

    m_resource->setPlaceholderText(i18n("e.g. 192.168.1.0/24 or @LOCAL"));
    // The forms the scheduler reads, where an administrator thinks of an address.
    auto forms = new QLabel(i18n("An address (192.168.1.5), a network (192.168.1.0/24 or 192.168.1.0/255.255.255.0), a host name (printhost or "
                                 "*.example.com), @LOCAL (the local networks) or @IF(name) (the network of one interface)."),
                            this);
    forms->setObjectName(QStringLiteral("lResourceForms"));
    forms->setWordWrap(true);
    form->insertRow(2, QString(), forms);
    // A rule without a host means nothing to the scheduler and would not be stored.
    QPushButton *ok = layOutDialog(this, form, true)->button(QDialogButtonBox::Ok);
    const auto check = [this, ok, problem]() {
        const QString text = addressProblem(m_resource->text(), AddressUse::AccessRule);
        problem->setText(text);
        problem->setVisible(!text.isEmpty());
        ok->setEnabled(!m_resource->text().trimmed().isEmpty() && text.isEmpty());
    };
    m_ok = ok;
    connect(m_resource, &QLineEdit::textChanged, this, check);
    check();
    // The address is what is typed; Action keeps its first choice more often than not.
    m_resource->setFocus();
}

void AclAddDialog::setResource(const QString &resource)
{
    m_resource->setText(resource);
}

QString AclAddDialog::resource() const
{
    return m_resource->text();
}

bool AclAddDialog::setAction(const QVariant &keyword)
{
    const int index = m_action->findData(keyword, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    m_action->setCurrentIndex(index);
    return true;
}

QVariant AclAddDialog::action() const
{
    return m_action->currentData();
}

QString AclAddDialog::actionText() const
{
    return m_action->currentText();
}

void AclAddDialog::accept()
{
    if (!m_ok->isEnabled()) {
        return;
    }
    QDialog::accept();
}
