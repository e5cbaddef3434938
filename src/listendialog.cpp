// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "listendialog.h"

#include <KLocalizedString>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Returns one pattern that is built on the first call and shared afterwards. It accepts any run of
// characters that are neither whitespace nor '#', and it also accepts empty text.
const QRegularExpression &singleWordPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[^\\s#]*"));
    return pattern;
}
}

ListenDialog::ListenDialog(QWidget *parent)
    : QDialog(parent)
    , m_address(new QLineEdit(this))
    , m_port(new QSpinBox(this))
    , m_ssl(new QCheckBox(i18n("SSL"), this))
{
    // The validator is parented to the line edit, so it is destroyed along with it. A space or a
    // '#' is refused as it is typed.
    m_address->setValidator(new QRegularExpressionValidator(singleWordPattern(), m_address));
    m_port->setRange(0, 65535);
    // The spin box shows 631 until setPort() is called. The range covers every TCP port number, 0
    // included.
    m_port->setValue(631);

    auto form = new QFormLayout;
    form->addRow(i18n("Address:"), m_address);
    form->addRow(i18n("Port:"), m_port);
    // The SSL row has no label of its own: the checkbox carries its text.
    form->addRow(m_ssl);

    auto line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto layout = new QVBoxLayout;
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addWidget(buttons);
    setLayout(layout);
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
    // An address that starts with '/' always reports port 0, whatever the spin box holds. For
    // example, "/run/x" gives 0, while "localhost" with 631 in the spin box gives 631.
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
