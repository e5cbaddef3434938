// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/restoredialog.h"

#include "config/filediff.h"
#include "config/filetext.h"
#include "page/queuepolicies.h"
#include "server/backups.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"
#include "widgets/fileview.h"

#include <KFormat>
#include <KLocalizedString>

#include <QCheckBox>

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

RestoreDialog::RestoreDialog(const QString &server, const QByteArray &current, QWidget *parent)
    : QDialog(parent)
    , m_server(server)
    , m_current(current)
    , m_list(new QTreeWidget(this))
    , m_summary(new QLabel(this))
    , m_diff(new FileView(this))
{
    setWindowTitle(i18n("Restore a Backup"));
    resizeWithinScreen(this, QSize(800, 600));
    m_list->setObjectName(QStringLiteral("twBackups"));
    m_list->setHeaderLabels({i18n("Saved"), i18n("Size"), i18n("When"), i18n("Server"), i18n("Changed by the store")});
    m_list->setRootIsDecorated(false);
    m_list->setAccessibleName(i18n("Backups of %1", server));
    m_summary->setObjectName(QStringLiteral("lRestoreSummary"));
    m_summary->setWordWrap(true);
    m_diff->textView()->setObjectName(QStringLiteral("teRestoreChanges"));
    m_diff->textView()->setAccessibleName(i18n("Changes"));

    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // A narrow window cuts the headers: each has its words in its tool tip.
    for (int column = 0; column < m_list->columnCount(); ++column) {
        m_list->headerItem()->setToolTip(column, m_list->headerItem()->text(column));
    }
    // The note takes the width that is left and elides there; its tool tip has it whole.
    m_list->header()->setStretchLastSection(true);
    // The same scheduler at another address, or by another name, has its backups here too;
    // those of every server on request.
    m_allServers = new QCheckBox(i18n("Show the backups of every server"), this);
    m_allServers->setObjectName(QStringLiteral("chbAllServers"));
    connect(m_allServers, &QCheckBox::toggled, this, &RestoreDialog::fill);
    m_queues = new QCheckBox(this);
    m_queues->setObjectName(QStringLiteral("chbRestoreQueues"));
    m_queues->setChecked(true);
    m_queues->hide();
    // The changes are a list of their own that scrolls, so that the window stays within the
    // screen however many queues a store changed.
    m_queueLines = new QListWidget(this);
    m_queueLines->setObjectName(QStringLiteral("lwRestoreQueues"));
    m_queueLines->setAccessibleName(i18n("Queue policies to give back"));
    // A long change scrolls sideways, and its tool tip has it whole.
    m_queueLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_queueLines->setSelectionMode(QAbstractItemView::NoSelection);
    m_queueLines->hide();

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    translateButtons(buttons);
    m_restore = buttons->addButton(i18n("Restore"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("pbRestoreChosen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &RestoreDialog::showChosen);

    auto label = new QLabel(i18n("Backups of the configuration of %1, newest first:", server), this);
    label->setBuddy(m_list);
    label->setWordWrap(true);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_allServers);
    layout->addWidget(m_summary);
    layout->addWidget(m_diff, 2);
    layout->addWidget(m_queues);
    layout->addWidget(m_queueLines);
    layout->addWidget(buttons);

    fill();
    makeAccessible(this);
}

void RestoreDialog::fill()
{
    m_list->clear();
    m_notes.clear();
    const QList<Backups::Entry> entries = m_allServers->isChecked() ? Backups::listAll() : Backups::listFor(m_server, Backups::identities(m_current, m_server));
    const KFormat format;
    for (const Backups::Entry &entry : entries) {
        // The day with the time, and how long ago, so that "yesterday's" is found at a glance.
        auto item = new QTreeWidgetItem(m_list,
                                        {QLocale().toString(entry.time, QLocale::ShortFormat),
                                         format.formatByteSize(double(entry.size)),
                                         format.formatRelativeDateTime(entry.time, QLocale::ShortFormat),
                                         visibleText(entry.note.server),
                                         noteText(entry.note)});
        item->setData(0, Qt::UserRole, entry.path);
        item->setData(1, Qt::UserRole, entry.time);
        m_notes.insert(item, entry.note);
        // The short date leaves the note its room; the long one is in the tool tip.
        item->setToolTip(
            0,
            i18nc("@info:tooltip a backup: when it was saved, where it is", "%1\n%2", QLocale().toString(entry.time, QLocale::LongFormat), entry.path));
        // The server whole, and every address of the same scheduler the note names.
        QStringList where{visibleText(entry.note.server)};
        for (const QString &address : entry.note.addresses) {
            if (address != entry.note.server.toLower()) {
                where << visibleText(address);
            }
        }
        item->setToolTip(3, where.join(QLatin1Char('\n')));
        item->setToolTip(4, noteText(entry.note));
    }
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    } else {
        m_summary->setText(i18n("There are no backups of %1 yet. A backup is saved before every store.", m_server));
    }
    showChosen();
}

void RestoreDialog::showChosen()
{
    m_chosen.clear();
    m_chosenQueues.clear();
    const QTreeWidgetItem *item = m_list->currentItem();
    // The store after the backup changed queues: they can have their policies back with it.
    if (item) {
        for (const QueueChange &change : m_notes.value(item).queues) {
            m_chosenQueues << change.reversed();
        }
    }
    QStringList lines;
    for (const QueueChange &change : qAsConst(m_chosenQueues)) {
        lines << QueuePolicies::describe(change);
    }
    // Set anew only when the words change, so that the box keeps its mnemonic.
    const QString offer = i18np("Also give the queue back its earlier policies:", "Also give the %1 queues back their earlier policies:", lines.size());
    if (QString(m_queues->text()).remove(QLatin1Char('&')) != offer) {
        m_queues->setText(offer);
    }
    m_queueLines->clear();
    m_queueLines->addItems(lines);
    for (int row = 0; row < m_queueLines->count(); ++row) {
        m_queueLines->item(row)->setToolTip(m_queueLines->item(row)->text());
    }
    // As high as its rows, up to four; the rest scroll.
    const int rows = std::min(m_queueLines->count(), 4);
    if (rows > 0) {
        int height = 2 * m_queueLines->frameWidth() + m_queueLines->horizontalScrollBar()->sizeHint().height();
        for (int row = 0; row < rows; ++row) {
            height += m_queueLines->sizeHintForRow(row);
        }
        m_queueLines->setFixedHeight(height);
    }
    m_queueLines->setVisible(!m_chosenQueues.isEmpty());
    m_queues->setVisible(!m_chosenQueues.isEmpty());
    if (item) {
        QFile file(item->data(0, Qt::UserRole).toString());
        if (file.open(QIODevice::ReadOnly)) {
            m_chosen = file.readAll();
        }
        if (m_chosen.isEmpty()) {
            m_summary->setText(i18n("%1 could not be read.", file.fileName()));
        } else {
            const QString diff = FileDiff::unified(m_current, m_chosen, i18n("%1 (now)", m_server), i18n("%1 (this backup)", m_server));
            m_summary->setText(diff.isEmpty() ? i18n("This backup is the same as the current configuration.")
                                              : i18n("Restoring this backup would make these changes:"));
            m_diff->showDiff(diff);
        }
    }
    m_restore->setEnabled(!m_chosen.isEmpty());
}

QByteArray RestoreDialog::chosenBytes() const
{
    return m_chosen;
}

QList<QueueChange> RestoreDialog::chosenQueueChanges() const
{
    return m_queues->isChecked() ? m_chosenQueues : QList<QueueChange>();
}

QString RestoreDialog::noteText(const Backups::Note &note)
{
    if (!note.known) {
        return QString();
    }
    QStringList queues;
    for (const QueueChange &change : note.queues) {
        queues << change.queue;
    }
    const QString queuePart = i18ncp("@info the queues a store changed", "queue %2", "queues %2", queues.size(), queues.join(QStringLiteral(", ")));
    const QString parts = note.changedParts.join(QStringLiteral(", "));
    if (note.changedParts.isEmpty()) {
        return queues.isEmpty() ? i18nc("@info a store that changed nothing", "nothing") : queuePart;
    }
    return queues.isEmpty() ? parts : i18nc("@info what a store changed: the file's parts; the queues", "%1; %2", parts, queuePart);
}

QDateTime RestoreDialog::chosenTime() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(1, Qt::UserRole).toDateTime() : QDateTime();
}
