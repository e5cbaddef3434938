// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>
#include <QDialog>

namespace KSyntaxHighlighting
{
class SyntaxHighlighter;
}
class QLabel;
class QPlainTextEdit;
class QPalette;
class QPushButton;
class QTabWidget;
class QTextDocument;
class QTreeWidget;

/** Highlights `document` as cupsd.conf text in colours that suit `palette`. */
KSyntaxHighlighting::SyntaxHighlighter *highlightConfigFile(QTextDocument *document, const QPalette &palette);

/**
 * A read-only view of cupsd.conf text: highlighted, selectable and copyable. A diff is
 * highlighted as a diff, a file as a configuration file with the lines its reader could not
 * understand marked.
 */
class FileView : public QWidget
{
    Q_OBJECT

public:
    explicit FileView(QWidget *parent = nullptr);

    void showDiff(const QString &diff);
    void showFile(const QByteArray &bytes);
    QPlainTextEdit *textView() const;

private:
    void setDefinition(const QString &name);

    QPlainTextEdit *m_text;
    KSyntaxHighlighting::SyntaxHighlighter *m_highlighter;
};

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
