// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/pagefooter.h"

#include "config/accessmodel.h"
#include "config/cupsversions.h"
#include "page/accesscheckwindow.h"
#include "page/demonotice.h"
#include "page/formupload.h"
#include "page/pendingchanges.h"
#include "page/queuepolicies.h"
#include "page/restoredialog.h"
#include "page/servertools.h"
#include "server/serversession.h"
#include "widgets/narrowscreen.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

PageFooter::PageFooter(QBoxLayout *layout,
                       int below,
                       ServerSession *session,
                       PendingChanges *pending,
                       ServerTools *tools,
                       const QueuePolicies *queues,
                       FormUpload *form,
                       QWidget *page)
    : QObject(page)
    , m_session(session)
    , m_queues(queues)
    , m_form(form)
    , m_page(page)
    , m_state(new QLabel(page))
    , m_showChanges(new QPushButton(QIcon::fromTheme(QStringLiteral("document-preview")), i18n("Show Changes..."), page))
    , m_checkAccess(new QPushButton(QIcon::fromTheme(QStringLiteral("security-medium")), i18n("Check Access..."), page))
    , m_restore(new QPushButton(QIcon::fromTheme(QStringLiteral("document-revert")), i18n("Restore..."), page))
    , m_cancel(new QPushButton(page))
{
    // The preview and the backups belong to the page, so they work in every host.
    m_showChanges->setObjectName(QStringLiteral("pbShowChanges"));
    m_restore->setObjectName(QStringLiteral("pbRestore"));
    // Who may do what once the server runs the form as it stands, as the scheduler decides it.
    m_checkAccess->setObjectName(QStringLiteral("pbCheckAccess"));
    for (QPushButton *button : {m_showChanges, m_restore, m_checkAccess}) {
        button->setEnabled(false);
        button->setAutoDefault(false);
        connect(session, &ServerSession::loadedChanged, button, &QWidget::setEnabled);
    }
    connect(m_showChanges, &QPushButton::clicked, pending, [this, pending] {
        pending->showWindow(m_page);
    });
    connect(m_restore, &QPushButton::clicked, this, &PageFooter::chooseBackup);
    connect(m_checkAccess, &QPushButton::clicked, this, &PageFooter::checkAccess);
    connect(pending, &PendingChanges::stateChanged, this, &PageFooter::showState);

    // Which server the page edits and what it is doing, in every host. Plain text: a
    // selectable label lays its one line out as a whole text document, which cost the page's
    // first paint more than the rest of the line. The server's name can be copied from Connect....
    m_state->setObjectName(QStringLiteral("lbState"));
    m_state->setWordWrap(true);
    // Two pairs, one under the other where the four do not fit side by side.
    QWidget *buttons = buttonRow({{m_showChanges, m_checkAccess, tools->editButton()}, {m_restore, tools->logsButton()}}, page);
    // The server's name, with the way to another server beside it.
    auto serverRow = new QHBoxLayout;
    serverRow->addWidget(m_state, 1);
    KStandardGuiItem::assign(m_cancel, KStandardGuiItem::Cancel);
    m_cancel->setObjectName(QStringLiteral("pbCancelWait"));
    m_cancel->setToolTip(i18n("Stop waiting for the server"));
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    serverRow->addWidget(m_cancel);
    serverRow->addWidget(tools->connectButton());
    layout->insertWidget(below, buttons);
    layout->insertLayout(below + 1, serverRow);
    // Tab goes through them as they stand on screen, after the tabs' content.
    QWidget *previous = m_showChanges;
    for (QWidget *next : std::initializer_list<QWidget *>{m_checkAccess, tools->editButton(), m_restore, tools->logsButton(), tools->connectButton()}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

QPushButton *PageFooter::cancelButton() const
{
    return m_cancel;
}

void PageFooter::repaintState()
{
    m_state->repaint();
}

void PageFooter::showState(const QString &text)
{
    // Which server the page edits, and which CUPS it runs, is always in view.
    QString server = DemoNotice::serverName(m_session->serverName());
    const CupsVersions::Told version = m_session->serverVersion();
    if (!version.version.isNull()) {
        // "CUPS 2.4.2" stays on one line when the state line wraps.
        server = i18nc("@info the server, then its scheduler: CUPS and its version",
                       "%1, %2",
                       server,
                       QStringLiteral("CUPS") + QChar(0x00A0) + version.version.text());
    } else if (version.hidden) {
        server = i18nc("@info the server, whose answers do not tell its version", "%1, CUPS of a version it does not tell", server);
    }
    m_state->setText(text.isEmpty() ? i18n("Server: %1", server) : i18n("Server: %1. %2", server, text));
}

void PageFooter::checkAccess()
{
    AccessCheckWindow window(m_page);
    QList<AccessModel::Queue> queues;
    const QList<QueueList::Queue> known = m_queues->queuesAfterApply();
    for (const QueueList::Queue &queue : known) {
        queues << AccessModel::Queue{queue.name, queue.opPolicy};
    }
    window.setFile(m_session->serverName(), m_form->uploadBytes(), queues);
    window.exec();
    m_checkAccess->setFocus();
}

void PageFooter::chooseBackup()
{
    RestoreDialog dialog(m_session->serverName(), m_session->serverBytes(), m_page);
    if (dialog.exec() == QDialog::Accepted && !dialog.chosenBytes().isEmpty()) {
        Q_EMIT restoreRequested(dialog.chosenBytes(), dialog.chosenQueueChanges(), dialog.chosenTime());
    }
}
