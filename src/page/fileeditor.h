// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "server/servertransfer.h"
#include "server/storesequence.h"

#include <QDialog>
#include <QMap>
#include <QPlainTextEdit>

#include <optional>

class KMessageWidget;
class ServerSession;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/** A plain text editor with line numbers beside the lines and lines that can be marked. */
class LineNumberedEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LineNumberedEdit(QWidget *parent = nullptr);

    /** Marks lines (counted from 1) with what is wrong with them; the mark shows as a tool tip. */
    void setMarkedLines(const QMap<int, QString> &marks);
    const QMap<int, QString> &markedLines() const;
    /** Puts the cursor at the start of `line` (counted from 1) and shows it. */
    void goToLine(int line);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class LineNumberArea;
    int numberAreaWidth() const;
    void paintNumbers(QPaintEvent *event);
    void updateMarks();

    QWidget *m_numbers;
    QMap<int, QString> m_marks;
};

/**
 * The whole cupsd.conf as text: the file the next Apply would upload, to be checked by this
 * machine's scheduler, compared with the server's file and stored through the same
 * sequence as Apply.
 */
class FileEditor : public QDialog
{
    Q_OBJECT

public:
    /** Edits `text`, to be stored on the session's server in place of its file. */
    FileEditor(const QByteArray &text, ServerSession *session, QWidget *parent = nullptr);

    /** What the editor holds, character for character, lines joined by LF. */
    QString text() const;
    /** The bytes a store would send now. */
    QByteArray bytes() const;
    /** Whether anything was typed since the file was loaded. */
    bool isEdited() const;
    LineNumberedEdit *editor() const;
    /** Whether the text was stored. */
    bool isStored() const;

    /** Runs this machine's scheduler on the text and marks what it complains of; false when it refuses it. */
    bool check();
    void showChanges();
    bool store();
    /** Replaces the text with the server's default configuration (undoable); false when there is none. */
    bool startFromDefault();

    void reject() override;

Q_SIGNALS:
    /**
     * Asks for `bytes` to be stored as Apply stores; the session's storeFinished() tells
     * the outcome, and the editor closes once the server has them.
     */
    void storeRequested(const QByteArray &bytes);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The last check refused only what the server's version ignores: the store asks.
    QString m_strictnessOnly;
    void showMessage(const QString &text, int type);
    /** `marks` with the lines that the server's version does not apply named at them. */
    QMap<int, QString> versionMarks(QMap<int, QString> marks) const;
    void find(bool backwards);

    ServerSession *m_session;
    // What became of the last store this editor asked for.
    std::optional<StoreSequence::Outcome> m_outcome;
    QByteArray m_startBytes;
    QString m_startText;
    bool m_stored = false;
    // The text's revision when the banner and marks were last set.
    int m_saidRevision = 0;
    LineNumberedEdit *m_editor;
    KMessageWidget *m_message;
    QListWidget *m_complaints;
    QLineEdit *m_find;
};
