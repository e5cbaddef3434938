// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "servertransfer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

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

    /** Shows the log's text, newest lines at the end and scrolled there. */
    void setLog(const QByteArray &text);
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

private:
    void showLines();

    QStringList m_lines;
    QList<int> m_levels;
    QLabel *m_note;
    QLineEdit *m_filter;
    QList<QCheckBox *> m_levelBoxes;
    QPlainTextEdit *m_text;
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

private:
    ServerTransfer::Target m_target;
    QTabWidget *m_tabs;
    QList<LogView *> m_views;
};
