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

namespace FileDiff
{
/**
 * The unified diff from one cupsd.conf to another with three lines of context, or an empty
 * string when the two are the same bytes. Lines are shown as the page shows text: UTF-8 when
 * they are valid UTF-8, Latin-1 otherwise.
 */
QString unified(const QByteArray &from, const QByteArray &to, const QString &fromName, const QString &toName);
/**
 * How many lines of `from` a store of `to` would change: in each run of changed lines, the
 * larger of the removed and the added count (an edited line counts once).
 */
int changedLines(const QByteArray &from, const QByteArray &to);
/** The lines of `from` that a store of `to` removes, as the page shows text. */
QStringList removedLines(const QByteArray &from, const QByteArray &to);
}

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

private:
    QTabWidget *m_tabs;
    QLabel *m_summary;
    FileView *m_changes;
    FileView *m_serverFile;
};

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
