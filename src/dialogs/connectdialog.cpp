// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/connectdialog.h"

#include "server/serverchoice.h"

#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Builds the recent list in the same order as `recent` is kept in m_recentTargets, so a list row
// indexes that copy directly. showTarget(current) runs last because check() needs m_ok, which
// exists only once layOutDialog has added the buttons.
ConnectDialog::ConnectDialog(const ServerTransfer::Target &current, const QList<ServerTransfer::Target> &recent, QWidget *parent)
    : QDialog(parent)
    , m_server(new QLineEdit(this))
    , m_problem(new QLabel(this))
    , m_encryption(new QComboBox(this))
    , m_user(new QLineEdit(this))
    , m_recent(new QListWidget(this))
    , m_recentTargets(recent)
{
    setWindowTitle(i18n("Connect to a CUPS Server"));
    m_server->setObjectName(QStringLiteral("leServer"));
    m_server->setPlaceholderText(i18n("printhost.example.com:631"));
    m_server->setToolTip(
        i18n("A host name or address with an optional port after a colon ([::1]:631 for an IPv6 address), or the path of the "
             "scheduler's local socket (/run/cups/cups.sock)."));
    m_problem->setObjectName(QStringLiteral("lServerProblem"));
    m_problem->setWordWrap(true);
    // Stays hidden until check() finds a problem with the server text.
    m_problem->setVisible(false);
    // libcups' encryption settings, in its own order.
    m_encryption->setObjectName(QStringLiteral("cbEncryption"));
    // Each item holds the encryption value as an int; showTarget finds it with findData and
    // target() reads it back with currentData.
    m_encryption->addItem(i18n("If requested"), int(ServerTransfer::IfRequested));
    m_encryption->addItem(i18n("Required"), int(ServerTransfer::Required));
    m_encryption->addItem(i18n("Never"), int(ServerTransfer::Never));
    m_encryption->addItem(i18n("Always (TLS from the first byte)"), int(ServerTransfer::Always));
    m_user->setObjectName(QStringLiteral("leUser"));
    // The user name is one word: singleWordValidator rejects white space and "#".
    m_user->setValidator(singleWordValidator(m_user));
    m_recent->setObjectName(QStringLiteral("lwRecent"));
    for (const ServerTransfer::Target &target : recent) {
        const QString server = ServerChoice::text(target);
        // The user is named where it is not the one the page would send anyway.
        const bool sameUser = target.user.isEmpty() || target.user == current.user;
        // For example, a recent target with user "alice" while the current user is "bob" shows the
        // server text followed by "(as alice)".
        m_recent->addItem(sameUser ? server : i18nc("@item server and user name", "%1 (as %2)", server, QString::fromLocal8Bit(target.user)));
    }

    auto form = new QFormLayout;
    form->addRow(i18n("Server:"), m_server);
    form->addRow(QString(), m_problem);
    form->addRow(i18n("Encryption:"), m_encryption);
    form->addRow(i18n("User name:"), m_user);
    form->addRow(i18n("Recent servers:"), m_recent);
    // With no recent servers, the list and its label are both hidden, so the form ends at the user
    // name.
    m_recent->setVisible(!recent.isEmpty());
    form->labelForField(m_recent)->setVisible(!recent.isEmpty());

    // The OK button is kept, renamed "Connect", so that check() can enable or disable it.
    m_ok = layOutDialog(this, form, true)->button(QDialogButtonBox::Ok);
    m_ok->setText(i18n("Connect"));
    connect(m_server, &QLineEdit::textChanged, this, &ConnectDialog::check);
    // Row -1 means no current row and is skipped. Any other row indexes m_recentTargets because
    // items were added in its order.
    connect(m_recent, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            showTarget(m_recentTargets.at(row));
        }
    });
    // A double-click or Enter on a recent server accepts at once. accept() still refuses while the
    // server text does not parse.
    connect(m_recent, &QListWidget::itemActivated, this, &ConnectDialog::accept);
    showTarget(current);
}

void ConnectDialog::showTarget(const ServerTransfer::Target &target)
{
    m_server->setText(ServerChoice::text(target));
    // A value with no matching item gives -1, and the first item ("If requested") is chosen
    // instead.
    const int encryption = m_encryption->findData(target.encryption);
    m_encryption->setCurrentIndex(encryption >= 0 ? encryption : 0);
    m_user->setText(QString::fromLocal8Bit(target.user));
    // Makes the problem label and the OK button match the text just set.
    check();
}

// Parses into a throwaway target, because only the verdict and the problem text are used. OK is
// enabled exactly when the text parses.
void ConnectDialog::check()
{
    ServerTransfer::Target target;
    QString problem;
    const bool ok = ServerChoice::parse(m_server->text(), &target, &problem);
    m_problem->setText(ok ? QString() : problem);
    m_problem->setVisible(!ok);
    m_ok->setEnabled(ok);
}

// Parses the server text again and ignores the verdict, relying on accept() having let only
// parseable text through. Encryption and user then come from their own fields. The user is trimmed
// and converted to the local 8-bit encoding.
ServerTransfer::Target ConnectDialog::target() const
{
    ServerTransfer::Target target;
    QString problem;
    ServerChoice::parse(m_server->text(), &target, &problem);
    target.encryption = m_encryption->currentData().toInt();
    target.user = m_user->text().trimmed().toLocal8Bit();
    return target;
}

void ConnectDialog::accept()
{
    // Covers accepts that do not come from the button, such as an activated recent item, while the
    // server text is invalid.
    if (!m_ok->isEnabled()) {
        return;
    }
    QDialog::accept();
}
