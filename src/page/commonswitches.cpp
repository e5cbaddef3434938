// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/commonswitches.h"

#include "config/listenaddress.h"
#include "server/serversession.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QCheckBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr CommonSettings::Switch s_groupSwitches[] = {
    CommonSettings::SharePrinters,
    CommonSettings::RemoteAdmin,
    CommonSettings::UserCancelAny,
    CommonSettings::DebugLogging,
};
}

CommonSwitches::CommonSwitches(QFormLayout *form, QWidget *previous, QCheckBox *remoteAny, SwitchedParts *parts, const ServerSession *session, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_session(session)
{
    // A titled section rather than a framed box: it reads as part of the form, as KDE's own
    // pages group their settings.
    auto group = new QWidget(form->parentWidget());
    group->setObjectName(QStringLiteral("gbCommonSettings"));
    auto column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    auto title = new QLabel(i18n("Common settings"), group);
    title->setObjectName(QStringLiteral("lCommonSettings"));
    QFont heading = title->font();
    heading.setBold(true);
    title->setFont(heading);
    column->addWidget(title);
    // The switches stand indented below their title.
    auto switches = new QVBoxLayout;
    switches->setContentsMargins(title->fontMetrics().averageCharWidth() * 2, 0, 0, 0);
    column->addLayout(switches);
    const QList<QPair<QString, QString>> boxes{
        {QStringLiteral("chbSharePrinters"), i18n("Share printers connected to this system")},
        {QStringLiteral("chbRemoteAdmin"), i18n("Allow remote administration")},
        {QStringLiteral("chbUserCancelAny"), i18n("Allow users to cancel any job (not just their own)")},
        {QStringLiteral("chbDebugLogging"), i18n("Save debugging information for troubleshooting")},
    };
    for (int i = 0; i < boxes.size(); ++i) {
        auto check = new QCheckBox(boxes.at(i).second, group);
        check->setObjectName(boxes.at(i).first);
        switches->addWidget(check);
        // In the tab order right after the tab's last field, as on screen.
        QWidget::setTabOrder(previous, check);
        previous = check;
        m_boxes[s_groupSwitches[i]] = check;
    }
    m_boxes[CommonSettings::RemoteAny] = remoteAny;
    // The two kinds of sharing are easy to confuse, and remote administration ticks sharing
    // too: each says what it does.
    m_boxes[CommonSettings::SharePrinters]->setToolTip(
        i18n("Lets the computers of the local network find this server's printers and print to them: the server listens on every address, "
             "its \"/\" location allows @LOCAL and browsing is on. Which printers are shared is each printer's own setting; \"Share local "
             "printers by default\" on the Security tab only says it for new printers."));
    m_boxes[CommonSettings::RemoteAdmin]->setToolTip(
        i18n("Lets the computers of the local network administer this server: its administrative locations allow @LOCAL. As with cupsctl "
             "--remote-admin, the server then also listens on every address and its \"/\" location allows @LOCAL, which is what sharing "
             "printers needs, so \"Share printers connected to this system\" is ticked with it."));
    // What the file allows today, in words: it also explains a partly checked switch.
    m_summary = new QLabel(group);
    m_summary->setObjectName(QStringLiteral("lAccessSummary"));
    m_summary->setWordWrap(true);
    switches->addWidget(m_summary);
    form->addRow(group);

    for (const CommonSettings::Switch which : s_groupSwitches) {
        connect(m_boxes[which], &QAbstractButton::clicked, this, [this, which](bool checked) {
            onClicked(which, checked);
        });
    }
}

QAbstractButton *CommonSwitches::button(CommonSettings::Switch which) const
{
    return m_boxes[which];
}

void CommonSwitches::setHeld(bool held)
{
    m_held = held;
}

void CommonSwitches::forgetClicks()
{
    m_clicked.clear();
}

void CommonSwitches::onClicked(CommonSettings::Switch which, bool on)
{
    CommonSettings::Parts parts = m_parts->currentParts();
    if (which == CommonSettings::DebugLogging && on && !parts.logLevel.startsWith(QLatin1String("debug"))) {
        m_levelBeforeDebug = parts.logLevel;
    }
    // Remote access starts on the port the server listens on now.
    int port = m_session->target().port;
    for (const CommonSettings::ListenEntry &entry : qAsConst(parts.listen)) {
        QString host;
        int entryPort = 0;
        splitListenEntry(entry.address, &host, &entryPort);
        if (!entry.ssl && entryPort > 0) {
            port = entryPort;
            break;
        }
    }
    const CommonSettings::Parts before = parts;
    if (CommonSettings::write(which, on, parts, port, m_levelBeforeDebug) == CommonSettings::Outcome::NeedsDefaultPolicy) {
        QMessageBox question(QMessageBox::Question,
                             i18n("Add a Default Policy"),
                             i18n("The configuration has no policy named \"default\", so the scheduler uses its built-in one. Add the standard default "
                                  "policy, as the CUPS web interface does, and change who may cancel jobs there?"),
                             QMessageBox::Yes | QMessageBox::Cancel,
                             m_boxes[which]->window());
        question.setDefaultButton(QMessageBox::Cancel);
        // The button says what it does, as KDE's questions do.
        question.button(QMessageBox::Yes)->setText(i18nc("@action:button", "Add Policy"));
        KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
        const int answer = question.exec();
        if (answer != QMessageBox::Yes) {
            update();
            return;
        }
        CommonSettings::write(which, on, parts, port, m_levelBeforeDebug, true);
    }
    m_clicked[which] = on;
    m_held = true;
    m_parts->applyParts(before, parts);
    m_held = false;
    update();
    Q_EMIT changed();
}

void CommonSwitches::update()
{
    if (m_held) {
        return;
    }
    const CommonSettings::Parts parts = m_parts->currentParts();
    QStringList summary{CommonSettings::accessSummary(parts)};
    // The Internet box is the page's own: it follows the location "/" when the page says so,
    // not the switches.
    for (const CommonSettings::Switch which : s_groupSwitches) {
        QCheckBox *box = m_boxes[which];
        CommonSettings::State state = CommonSettings::read(which, parts);
        if (state.state == Qt::PartiallyChecked) {
            // Why a switch is partly checked, in the line that everyone reads.
            summary << i18nc("a switch's label without its mnemonic; why it is partly checked",
                             "\"%1\" is partly checked: %2",
                             KLocalizedString::removeAcceleratorMarker(box->text()),
                             state.why);
        }
        // A switch clicked since the load shows what the click wrote, not "partly" again:
        // every click changes something. The line below the switches tells the rest.
        if (state.state == Qt::PartiallyChecked && m_clicked.contains(which)) {
            state = {m_clicked.value(which) ? Qt::Checked : Qt::Unchecked, QString()};
        }
        const QSignalBlocker blocker(box);
        box->setTristate(state.state == Qt::PartiallyChecked);
        box->setCheckState(state.state);
        // The box's own tooltip comes back once the state is exact.
        if (!box->property("plainToolTip").isValid()) {
            box->setProperty("plainToolTip", box->toolTip());
        }
        box->setToolTip(state.why.isEmpty() ? box->property("plainToolTip").toString() : i18n("%1\nLeft as it is unless you click it.", state.why));
    }
    m_summary->setText(summary.join(QLatin1Char(' ')));
}
