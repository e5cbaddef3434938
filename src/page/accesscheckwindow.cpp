// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/accesscheckwindow.h"

#include "config/accessrules.h"

#include <KLocalizedString>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// Stand-ins for a client of a kind: documentation addresses, the first on the server's
// local network (and named by no address rule of a real site), the second not.
const char *const localNetworkClient = "192.0.2.10";
const char *const localNetwork = "192.0.2.0/24";
const char *const elsewhereClient = "198.51.100.7";

QString questionWords(AccessModel::Question question, const QString &queue)
{
    switch (question) {
    case AccessModel::Question::Print:
        return i18n("Print on %1", queue);
    case AccessModel::Question::CancelOther:
        return i18n("Cancel another user's job on %1", queue);
    case AccessModel::Question::Pause:
        return i18n("Pause %1", queue);
    case AccessModel::Question::AddModify:
        return i18n("Change the settings of %1", queue);
    case AccessModel::Question::Web:
        return i18n("Open the web interface");
    case AccessModel::Question::ConfRead:
        return i18n("Read the configuration");
    case AccessModel::Question::ConfWrite:
        return i18n("Change the configuration");
    case AccessModel::Question::LogRead:
        return i18n("Read the error log");
    }
    return QString();
}
}

QString AccessCheckWindow::answerWords(const AccessModel::Answer &answer)
{
    switch (answer.verdict) {
    case AccessModel::Verdict::Allowed:
        return i18n("Allowed");
    case AccessModel::Verdict::Unreachable:
        return i18n("Cannot connect: the server does not listen there");
    case AccessModel::Verdict::Refused:
        return answer.noLimit ? i18n("Refused: no limit of the policy names this operation, so the server fails it") : i18n("Refused");
    case AccessModel::Verdict::SignIn:
        break;
    }
    QStringList names;
    for (const QString &name : answer.names) {
        names << (name.compare(QLatin1String("@OWNER"), Qt::CaseInsensitive) == 0 ? i18n("the job's owner") : name);
    }
    const QString who = names.isEmpty() ? i18n("any user with a password") : AccessRules::joined(names);
    return answer.kerberos ? i18n("After signing in with a Kerberos ticket: %1", who) : i18n("After signing in: %1", who);
}

AccessCheckWindow::AccessCheckWindow(QWidget *parent)
    : QDialog(parent)
    , m_client(new QComboBox(this))
    , m_user(new QLineEdit(this))
    , m_groups(new QLineEdit(this))
    , m_local(new QCheckBox(i18n("This address is on the server's &local network"), this))
    , m_answers(new QTreeWidget(this))
{
    setWindowTitle(i18n("Check Access"));
    setObjectName(QStringLiteral("AccessCheckWindow"));
    m_client->setObjectName(QStringLiteral("cbAccessClient"));
    m_client->setEditable(true);
    m_client->addItem(i18n("this computer"), QStringLiteral("127.0.0.1"));
    m_client->addItem(i18n("a computer of the local network"), QString::fromLatin1(localNetworkClient));
    m_client->addItem(i18n("a computer elsewhere"), QString::fromLatin1(elsewhereClient));
    m_client->setToolTip(i18n("Choose a kind of client, or type an address"));
    m_user->setObjectName(QStringLiteral("leAccessUser"));
    m_user->setPlaceholderText(i18n("nobody signed in"));
    m_groups->setObjectName(QStringLiteral("leAccessGroups"));
    m_groups->setPlaceholderText(i18n("groups, separated by commas"));
    m_local->setObjectName(QStringLiteral("chbAccessLocal"));
    m_answers->setObjectName(QStringLiteral("twAccessAnswers"));
    m_answers->setHeaderLabels({i18n("Question"), i18n("Answer"), i18n("Lines")});
    m_answers->setRootIsDecorated(false);
    m_answers->setWordWrap(true);
    m_answers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto form = new QFormLayout;
    form->addRow(i18n("&Client:"), m_client);
    form->addRow(QString(), m_local);
    form->addRow(i18n("&User:"), m_user);
    form->addRow(i18n("&Groups:"), m_groups);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_answers, 1);
    layout->addWidget(buttons);

    connect(m_client, &QComboBox::currentTextChanged, this, &AccessCheckWindow::refresh);
    connect(m_user, &QLineEdit::textChanged, this, &AccessCheckWindow::refresh);
    connect(m_groups, &QLineEdit::textChanged, this, &AccessCheckWindow::refresh);
    connect(m_local, &QCheckBox::toggled, this, &AccessCheckWindow::refresh);
}

void AccessCheckWindow::setFile(const QByteArray &bytes, const QList<AccessModel::Queue> &queues)
{
    m_model = AccessModel::fromData(bytes);
    m_queues = queues;
    if (m_queues.isEmpty()) {
        m_queues << AccessModel::Queue{i18nc("a queue that follows the default policy", "a queue"), QString()};
    }
    refresh();
}

void AccessCheckWindow::refresh()
{
    AccessModel::Client client;
    const int preset = m_client->findText(m_client->currentText());
    const QString address = preset >= 0 ? m_client->itemData(preset).toString() : m_client->currentText().trimmed();
    client.address = address;
    m_local->setEnabled(preset < 0);
    if (preset == 1 || preset == 2) {
        client.localNetworks << AccessModel::Network{QString(), QString::fromLatin1(localNetwork)};
    } else if (preset < 0 && m_local->isChecked()) {
        client.localNetworks << AccessModel::Network{QString(), address};
    }
    client.user.name = m_user->text().trimmed();
    client.user.groups = m_groups->text().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    m_answers->clear();
    for (const AccessModel::Question question : AccessModel::allQuestions()) {
        const QList<AccessModel::Queue> asked = AccessModel::isQueueQuestion(question) ? m_queues : QList<AccessModel::Queue>{AccessModel::Queue()};
        for (const AccessModel::Queue &queue : asked) {
            const AccessModel::Answer answer = m_model.ask(question, client, queue);
            QStringList lines;
            for (int line : answer.lines) {
                lines << QString::number(line);
            }
            auto item = new QTreeWidgetItem(m_answers, {questionWords(question, queue.name), answerWords(answer), lines.join(QStringLiteral(", "))});
            item->setToolTip(1, item->text(1));
            item->setData(0, Qt::UserRole, AccessModel::questionKey(question, queue.name));
            item->setData(1, Qt::UserRole, answer.text());
        }
    }
}
