// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/accesscheckwindow.h"

#include "config/accessrules.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Stand-ins for a client of a kind: documentation addresses, the first on the server's
// local network (and named by no address rule of a real site), the second not.
const char *const localNetworkClient = "192.0.2.10";
// This is the local network that both non-local presets are judged against. localNetworkClient
// lies inside this /24 and elsewhereClient lies outside it.
const char *const localNetwork = "192.0.2.0/24";
const char *const elsewhereClient = "198.51.100.7";

// Puts a question into words for one queue. Questions that are not about a queue ignore `queue`,
// and a value outside the listed ones gives an empty string.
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
    // Allowed, Unreachable and Refused return at once. Only SignIn goes on to name who may sign
    // in.
    switch (answer.verdict) {
    case AccessModel::Verdict::Allowed:
        return i18n("Allowed");
    case AccessModel::Verdict::Unreachable:
        return i18n("Cannot connect: the server does not listen there");
    case AccessModel::Verdict::Refused:
        // When noLimit is set, the longer text is chosen, explaining that no limit of the policy
        // covers the operation.
        return answer.noLimit ? i18n("Refused: no limit of the policy names this operation, so the server fails it") : i18n("Refused");
    case AccessModel::Verdict::SignIn:
        break;
    }
    QStringList names;
    for (const QString &name : answer.names) {
        // "@OWNER", in any letter case, is shown as the job's owner. Every other name, '@' groups
        // included, is shown as written.
        names << (name.compare(QLatin1String("@OWNER"), Qt::CaseInsensitive) == 0 ? i18n("the job's owner") : name);
    }
    // Who may sign in: any one of them.
    QString who = names.value(0, i18n("any user with a password"));
    // The names are joined with commas, and "or" goes before the last one. For ["admin", "@OWNER",
    // "@lpadmin"], who is "admin", then "admin, the job's owner" at i = 1, then "admin, the job's
    // owner or @lpadmin" at i = 2. A single name stays as it is.
    for (int i = 1; i < names.size(); ++i) {
        who = i + 1 == names.size() ? i18nc("the last two of people who may sign in", "%1 or %2", who, names.at(i))
                                    : i18nc("two of people who may sign in, more follow", "%1, %2", who, names.at(i));
    }
    // Kerberos is checked first, so an answer marked both kerberos and byName is worded as
    // Kerberos.
    if (answer.kerberos) {
        return i18n("After signing in with a Kerberos ticket: %1", who);
    }
    return answer.byName ? i18n("By the user name the request gives, without a password: %1", who) : i18n("After signing in: %1", who);
}

AccessCheckWindow::AccessCheckWindow(QWidget *parent)
    : QDialog(parent)
    , m_subject(new QLabel(this))
    , m_client(new QComboBox(this))
    , m_user(new QLineEdit(this))
    , m_groups(new QLineEdit(this))
    , m_local(new QCheckBox(i18n("On the server's local &network"), this))
    , m_answers(new QTableWidget(0, 3, this))
{
    setWindowTitle(i18n("Check Access"));
    setObjectName(QStringLiteral("AccessCheckWindow"));
    resizeWithinScreen(this, QSize(760, 560));
    m_subject->setObjectName(QStringLiteral("lAccessSubject"));
    m_subject->setWordWrap(true);
    m_client->setObjectName(QStringLiteral("cbAccessClient"));
    // The combo is editable so that an address can be typed. NoInsert keeps typed text out of the
    // list, so the three presets stay the only items and refresh() can tell them apart by index.
    m_client->setEditable(true);
    m_client->setInsertPolicy(QComboBox::NoInsert);
    // Each preset shows words and keeps its address as user data, and refresh() hands that address
    // to the model.
    m_client->addItem(i18n("this computer"), QStringLiteral("127.0.0.1"));
    m_client->addItem(i18n("a computer of the local network"), QString::fromLatin1(localNetworkClient));
    m_client->addItem(i18n("a computer elsewhere"), QString::fromLatin1(elsewhereClient));
    // The tooltip indexes 1 and 2 depend on the order of the addItem calls above, just as
    // refresh() does when it picks the local network.
    m_client->setItemData(1, i18n("An address of the server's own networks (what @LOCAL names) that no address rule names"), Qt::ToolTipRole);
    m_client->setItemData(2, i18n("An address outside the server's networks that no address rule names"), Qt::ToolTipRole);
    m_client->setToolTip(i18n("Choose a kind of client, or type an IPv4 or IPv6 address"));
    m_user->setObjectName(QStringLiteral("leAccessUser"));
    m_user->setPlaceholderText(i18n("nobody signed in"));
    m_user->setValidator(singleWordValidator(m_user));
    m_groups->setObjectName(QStringLiteral("leAccessGroups"));
    m_groups->setPlaceholderText(i18n("the user's groups, separated by commas"));
    m_local->setObjectName(QStringLiteral("chbAccessLocal"));
    m_local->setToolTip(i18n("For a typed address: whether it belongs to one of the server's own networks"));
    m_answers->setObjectName(QStringLiteral("twAccessAnswers"));
    m_answers->setHorizontalHeaderLabels({i18n("Question"), i18n("Answer"), i18n("Lines")});
    m_answers->setAccessibleName(i18n("Answers"));
    m_answers->verticalHeader()->hide();
    m_answers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_answers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_answers->setShowGrid(false);
    m_answers->setWordWrap(true);
    m_answers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The question and the answer share the room and wrap; the lines, which can be many, also
    // wrap, in a narrow column.
    m_answers->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_answers->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_answers->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    // The third column is fixed at the width of four three-digit numbers with their separators,
    // and longer lists wrap within it.
    m_answers->horizontalHeader()->resizeSection(2, m_answers->fontMetrics().horizontalAdvance(QStringLiteral("000, 000, 000, 000")));
    // Rows take the height their wrapped texts need at the width they end up with.
    m_answers->viewport()->installEventFilter(this);

    auto form = new QFormLayout;
    form->addRow(i18n("Cli&ent:"), m_client);
    form->addRow(QString(), m_local);
    form->addRow(i18n("&User:"), m_user);
    form->addRow(i18n("&Groups:"), m_groups);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    translateButtons(buttons);
    // Enter in a field asks again; only Close or Escape closes the window.
    for (QAbstractButton *button : buttons->buttons()) {
        if (auto push = qobject_cast<QPushButton *>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
    // Only rejected is connected, because the box holds nothing but Close.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_subject);
    layout->addLayout(form);
    // The stretch of 1 lets the table take any height the window gains.
    layout->addWidget(m_answers, 1);
    layout->addWidget(buttons);

    // Each change in any field asks every question again, including each keystroke while typing.
    connect(m_client, &QComboBox::currentTextChanged, this, &AccessCheckWindow::refresh);
    connect(m_user, &QLineEdit::textChanged, this, &AccessCheckWindow::refresh);
    connect(m_groups, &QLineEdit::textChanged, this, &AccessCheckWindow::refresh);
    connect(m_local, &QCheckBox::toggled, this, &AccessCheckWindow::refresh);
    wheelOnlyWhenFocused(this);
    makeAccessible(this);
}

bool AccessCheckWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Rows are resized on the next pass of the event loop rather than here, so that the columns
    // have already taken the viewport's new width. The event still goes on to the base filter and
    // is not consumed.
    if (watched == m_answers->viewport() && event->type() == QEvent::Resize) {
        QTimer::singleShot(0, m_answers, &QTableWidget::resizeRowsToContents);
    }
    return QDialog::eventFilter(watched, event);
}

void AccessCheckWindow::setFile(const QString &server, const QByteArray &bytes, const QList<AccessModel::Queue> &queues)
{
    // What Apply would store, so that edits not yet stored count.
    m_subject->setText(i18n("Who may do what on %1 once it runs the configuration as the form shows it.", server));
    // The model is built from the bytes passed in, so edits that are not yet stored are judged as
    // well.
    m_model = AccessModel::fromData(bytes);
    m_queues = queues;
    // With no queues, one queue named "a queue" with an empty policy is added, so each queue
    // question still gets a row.
    if (m_queues.isEmpty()) {
        m_queues << AccessModel::Queue{i18nc("a queue that follows the default policy", "a queue"), QString()};
    }
    refresh();
}

void AccessCheckWindow::refresh()
{
    AccessModel::Client client;
    // A preset is found by its shown text, so typing exactly "this computer" selects 127.0.0.1.
    // Any other text is trimmed and taken as an address.
    const int preset = m_client->findText(m_client->currentText());
    const QString address = preset >= 0 ? m_client->itemData(preset).toString() : m_client->currentText().trimmed();
    client.address = address;
    // The checkbox counts only for typed addresses. It is disabled for presets, but its checked
    // state is kept.
    m_local->setEnabled(preset < 0);
    // Presets 1 and 2 get the same local network, so whether the client is local follows from its
    // address alone. Preset 0 gets no local network.
    if (preset == 1 || preset == 2) {
        client.localNetworks << AccessModel::Network{QString(), QString::fromLatin1(localNetwork)};
    } else if (preset < 0 && m_local->isChecked()) {
        // A typed address that is marked local becomes a local network of its own, so the model
        // finds the client inside it.
        client.localNetworks << AccessModel::Network{QString(), address};
    }
    client.user.name = m_user->text().trimmed();
    // Groups are split on any mix of commas and whitespace, and empty parts are dropped. For
    // example, "lp, sys  admin" gives lp, sys and admin.
    client.user.groups = m_groups->text().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    // The table is rebuilt from scratch on every refresh.
    m_answers->setRowCount(0);
    for (const AccessModel::Question question : AccessModel::allQuestions()) {
        // Queue questions are asked once per queue, and the others once with a default Queue. With
        // two queues, each queue question adds two rows.
        const QList<AccessModel::Queue> asked = AccessModel::isQueueQuestion(question) ? m_queues : QList<AccessModel::Queue>{AccessModel::Queue()};
        for (const AccessModel::Queue &queue : asked) {
            const AccessModel::Answer answer = m_model.ask(question, client, queue);
            QStringList lines;
            // The deciding line numbers are shown as one list, such as "12, 40".
            for (int line : answer.lines) {
                lines << QString::number(line);
            }
            const int row = m_answers->rowCount();
            m_answers->insertRow(row);
            const QStringList texts{questionWords(question, queue.name), answerWords(answer), lines.join(QStringLiteral(", "))};
            for (int column = 0; column < texts.size(); ++column) {
                auto item = new QTableWidgetItem(texts.at(column));
                item->setToolTip(texts.at(column));
                m_answers->setItem(row, column, item);
            }
            // Beside the translated text, Qt::UserRole holds the question's key in column 0 and
            // the model's own answer text in column 1.
            m_answers->item(row, 0)->setData(Qt::UserRole, AccessModel::questionKey(question, queue.name));
            m_answers->item(row, 1)->setData(Qt::UserRole, answer.text());
        }
    }
    // Once filled, the rows fit their wrapped text. The event filter repeats this whenever the
    // width changes.
    m_answers->resizeRowsToContents();
}
