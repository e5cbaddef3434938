// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDialog>

class FileView;
class QLabel;
class QPushButton;
class QTreeWidget;

/**
 * Chooses one of a server's backups to restore: the list of backups (time and size) and,
 * for the chosen one, the diff from the server's current file to it.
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

private:
    void showChosen();

    QString m_server;
    QByteArray m_current;
    QTreeWidget *m_list;
    QLabel *m_summary;
    FileView *m_diff;
    QPushButton *m_restore;
    QByteArray m_chosen;
};
