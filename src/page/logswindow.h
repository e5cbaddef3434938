// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/backgroundtransfer.h"
#include "server/servertransfer.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTimer;

/** One of the server's logs: its lines, a filter, and for the error log the levels to show. */
class LogView : public QWidget
{
    Q_OBJECT

public:
    enum Level {
        Errors = 1,
        Warnings = 2,
        Information = 4,
        Debug = 8,
    };

    LogView(bool levels, QWidget *parent = nullptr);

    /** A log's lines as the view shows them, made from its bytes on any thread. */
    struct Prepared {
        QStringList shown;
        QVector<int> levels;
        /** The whole text of the lines cut for the view, by their index. */
        QHash<int, QString> whole;
    };
    static Prepared prepare(const QByteArray &text);
    /** The most lines the view holds at once (the newest of those the filter lets through). */
    static constexpr int s_shownLineLimit = 20000;

    /** Shows the log's text, newest lines at the end and scrolled there. */
    void setLog(const QByteArray &text);
    void setLines(const Prepared &lines);
    /** The whole text of the line the view shows as its `row`th (counted from 0). */
    QString wholeLine(int row) const;
    /** Whether the view is still filtering a large log. */
    bool isFiltering() const;
    enum Lines {
        DropLines,
        KeepLines,
    };
    /** Says why there is no log to show (DropLines), or something about the one shown. */
    void setNote(const QString &note, Lines lines = DropLines);
    QPlainTextEdit *textView() const;
    QLineEdit *filterField() const;
    /** The level box for one Level, or nullptr for a log without levels. */
    QCheckBox *levelBox(Level level) const;

Q_SIGNALS:
    /** The view shows the lines of the log, the filter and the levels. */
    void linesShown();

private:
    void showLines();
    void filter();
    void show(const QStringList &shown, const QVector<int> &rows, int matching);
    void showWholeLine(int row);

    Prepared m_lines;
    // The log's line of each row shown.
    QVector<int> m_rows;
    // Filtering of a large log runs on a thread of its own; only the newest answer counts.
    int m_filterGeneration = 0;
    bool m_filtering = false;
    QLabel *m_note;
    QLineEdit *m_filter;
    QList<QCheckBox *> m_levelBoxes;
    QPlainTextEdit *m_text;
    QTimer *m_filterDelay;
};

/** The server's error, access and page logs, as the scheduler serves them. */
class LogsWindow : public QDialog
{
    Q_OBJECT

public:
    enum Log {
        ErrorLog,
        AccessLog,
        PageLog,
    };

    LogsWindow(const ServerTransfer::Target &target, QWidget *parent = nullptr);

    /** Fetches the three logs again. */
    void refresh();
    LogView *view(Log log) const;
    QTabWidget *tabs() const;

    /**
     * What the state line adds when a store turned debug logging on (from `before` to
     * `after`), or an empty text.
     */
    static QString debugHint(const QByteArray &before, const QByteArray &after);
    /** Whether a refresh is still fetching. */
    bool isRefreshing() const;

Q_SIGNALS:
    /** A refresh has shown what came. */
    void refreshed();

private:
    ServerTransfer::Target m_target;
    QPointer<BackgroundTransfer> m_job;
    QTabWidget *m_tabs;
    QList<LogView *> m_views;
};
