// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/listendialog.h"

#include "config/listenaddress.h"

#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidgetItem>

// Calling checkAddress at the end sets the problem label and OK for the starting empty text,
// before any edit has fired textChanged.
ListenDialog::ListenDialog(QWidget *parent)
    : QDialog(parent)
    , m_address(new QLineEdit(this))
    , m_port(new QSpinBox(this))
    , m_ssl(new QCheckBox(i18n("SSL"), this))
{
    m_address->setValidator(singleWordValidator(m_address));
    // Port 0 is allowed because a socket path has no port, and port() reports 0 for one.
    m_port->setRange(0, 65535);
    m_port->setValue(631);
    m_address->setPlaceholderText(i18n("Empty: every network interface (*)"));

    // An address the scheduler cannot read is said beside the field, and OK waits for a good one.
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lAddressProblem"));
    m_problem->setWordWrap(true);
    m_problem->setVisible(false);

    auto form = new QFormLayout;
    form->addRow(i18n("Address:"), m_address);
    form->addRow(QString(), m_problem);
    form->addRow(i18n("Port:"), m_port);
    form->addRow(m_ssl);

    m_ok = layOutDialog(this, form, true)->button(QDialogButtonBox::Ok);
    connect(m_address, &QLineEdit::textChanged, this, &ListenDialog::checkAddress);
    // "host:port" typed whole: the port goes to its field once the address is left.
    connect(m_address, &QLineEdit::editingFinished, this, &ListenDialog::movePort);
    checkAddress();
}

void ListenDialog::movePort()
{
    QString host;
    int port = 0;
    // A value is taken as typed "host:port" only when a port was found, the host is not empty, and
    // the host differs from the trimmed text. For example, "printhost:8631" becomes address
    // "printhost" and port 8631. Text that splits into itself is left alone.
    splitListenEntry(m_address->text(), &host, &port);
    if (port > 0 && !host.isEmpty() && host != m_address->text().trimmed()) {
        m_port->setValue(port);
        m_address->setText(host);
    }
}

void ListenDialog::checkAddress()
{
    QString host;
    int port = 0;
    splitListenEntry(m_address->text(), &host, &port);
    // This is the same test movePort uses, so the address is judged as it will read once the port
    // has been moved out.
    const bool movable = port > 0 && !host.isEmpty() && host != m_address->text().trimmed();
    QString problem = addressProblem(movable ? host : m_address->text(), AddressUse::Listen);
    // A colon left in the address is no form the scheduler reads: an IPv6 address goes in
    // brackets, a port in its own field.
    if (problem.isEmpty() && !movable && !m_address->text().trimmed().startsWith(QLatin1Char('[')) && m_address->text().contains(QLatin1Char(':'))) {
        problem = i18n("The scheduler cannot read %1 as an address. Write an IPv6 address in brackets, such as [2001:db8::1], and the port in its own field.",
                       m_address->text().trimmed());
    }
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    // accept() relies on this flag, so OK stays disabled and refuses while any problem is shown.
    m_ok->setEnabled(problem.isEmpty());
}

void ListenDialog::accept()
{
    // Setting the moved host fires textChanged, and so checkAddress, so the enabled test below
    // sees the address as it will be stored.
    movePort();
    if (!m_ok->isEnabled()) {
        return;
    }
    QDialog::accept();
}

void ListenDialog::setAddress(const QString &address)
{
    m_address->setText(address);
}

QString ListenDialog::address() const
{
    return m_address->text();
}

void ListenDialog::setPort(int port)
{
    m_port->setValue(port);
}

int ListenDialog::port() const
{
    // A text starting with "/" is a socket path, so the spin box value is ignored for it.
    return m_address->text().startsWith(QLatin1Char('/')) ? 0 : m_port->value();
}

void ListenDialog::setSsl(bool ssl)
{
    m_ssl->setChecked(ssl);
}

bool ListenDialog::isSsl() const
{
    return m_ssl->isChecked();
}

void ListenDialog::splitEntry(const QString &entry, QString *address, int *port)
{
    // A static entry point, so code outside a dialog can split a Listen value the same way.
    splitListenEntry(entry, address, port);
}

void ListenDialog::writeRow(QTreeWidgetItem *item) const
{
    // With port 0 there is no ":port" suffix, and an empty address shows as "*". For example,
    // address "" with port 631 gives "*:631".
    const QString portPart = port() != 0 ? QStringLiteral(":%1").arg(port()) : QString();
    item->setText(0, (address().isEmpty() ? QStringLiteral("*") : address()) + portPart);
    item->setText(1, isSsl() ? i18n("yes") : i18n("no"));
    // The bool is kept beside the translated "yes"/"no", so readers of the row need not parse the
    // shown text.
    item->setData(1, Qt::UserRole, isSsl());
}
