// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>
#include <QDialog>

class FileView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

/**
 * What a store would change: the diff between the server's file as loaded and the bytes
 * Apply would upload, and the server's whole file as loaded.
 */
class ChangesWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ChangesWindow(QWidget *parent = nullptr);

    /** What would upload the new file. */
    enum Source {
        ByApply,
        ByEditor,
    };
    void setFiles(const QByteArray &loaded, const QByteArray &upload, const QString &server, Source source = ByApply);
    /** Adds a sentence to the summary, for what the diff alone does not explain. */
    void addNote(const QString &note);
    /** The changes to the server's queues that follow the file's, one line each, in a section of their own. */
    void setQueueChanges(const QStringList &changes);

private:
    QLabel *m_queuesLabel;
    QLabel *m_queues;
    bool m_fileChanges = false;
    QString m_server;
    QTabWidget *m_tabs;
    QLabel *m_summary;
    FileView *m_changes;
    FileView *m_serverFile;
};
