// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/backups.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QHash>

class FileView;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

/**
 * Chooses one of a server's backups to restore: the list of backups (time, size and what
 * the store after it changed) and, for the chosen one, the diff from the server's current
 * file to it, with the queues' policies of that time to give back.
 */
class RestoreDialog : public QDialog
{
    Q_OBJECT

public:
    RestoreDialog(const QString &server, const QByteArray &current, QWidget *parent = nullptr);

    /** The chosen backup's bytes; empty when none could be read. */
    QByteArray chosenBytes() const;
    /** When the chosen backup was saved, in local time. */
    QDateTime chosenTime() const;
    /**
     * The queue changes that give the queues back the policies they had when the chosen
     * backup was saved; empty unless the administrator wants them back.
     */
    QList<QueueChange> chosenQueueChanges() const;

    /** What the store that saved a backup changed, in a few words; empty when unknown. */
    static QString noteText(const Backups::Note &note);

private:
    /** Lists the backups of this server, or of every server. */
    void fill();
    void showChosen();

    QString m_server;
    QByteArray m_current;
    QTreeWidget *m_list;
    QLabel *m_summary;
    FileView *m_diff;
    QPushButton *m_restore;
    QCheckBox *m_allServers;
    QCheckBox *m_queues;
    QListWidget *m_queueLines;
    QByteArray m_chosen;
    QList<QueueChange> m_chosenQueues;
    QHash<const QTreeWidgetItem *, Backups::Note> m_notes;
};
