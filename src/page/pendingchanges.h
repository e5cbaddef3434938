// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class FormUpload;
class ServerSession;
class QTimer;
class QWidget;

/**
 * Keeps the state line true while the administrator edits: a moment after each change it
 * compares what Apply would upload with the server's file, as "Show Changes..." does, and
 * tells how many lines would change, or gives the line back to the last settled state (a
 * load, store or restore) once the edits are undone.
 */
class PendingChanges : public QObject
{
    Q_OBJECT

public:
    PendingChanges(FormUpload *form, const ServerSession *session, QObject *parent);

    /** The state after a load, store or restore: shown now, and whenever nothing is pending. */
    void settle(const QString &text);
    /** The text the line shows when nothing is pending. */
    QString settled() const;
    /**
     * "Show Changes...": what Apply would change on the server, the lines that change only
     * because they hold defaults and the rules that never apply named apart.
     */
    void showWindow(QWidget *parent);

public Q_SLOTS:
    /**
     * The page's changed state: while it has edits, look again in a moment (edits in a row
     * are looked at once); without, the line shows the settled state.
     */
    void track(bool changed);
    /** Looks now. */
    void update();
    /** Says again what the line says now (the server's name or version changed). */
    void refresh();

    /** `bytes` without the first line equal to each of `lines` (compared without surrounding white space). */
    static QByteArray withoutLines(const QByteArray &bytes, QStringList lines);
    /** `bytes` with the white space of each line made plain (trimmed, runs as one space). */
    static QByteArray spacingOnly(const QByteArray &bytes);
    /** How many lines of `upload` differ from `server` only in their white space. */
    static int reformatted(const QByteArray &server, const QByteArray &upload);
    /** The server's lines that an upload of `upload` leaves out because they hold the scheduler's default. */
    static QStringList leftOutDefaults(const FormUpload &form, const QByteArray &server, const QByteArray &upload);
    /** The lines an upload of `upload` adds that hold the scheduler's default. */
    static QStringList addedDefaults(const FormUpload &form, const QByteArray &server, const QByteArray &upload);

Q_SIGNALS:
    /** The state line's text now. */
    void stateChanged(const QString &text);

private:
    void show(const QString &text);
    FormUpload *m_form;
    const ServerSession *m_session;
    QString m_settled;
    // What the line says now.
    QString m_shown;
    QTimer *m_timer;
};
