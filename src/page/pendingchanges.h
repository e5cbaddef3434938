// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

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
    struct Hooks {
        /** Whether there is a server file to compare with. */
        std::function<bool()> loaded;
        /** The server's file and what Apply would upload now. */
        std::function<QByteArray()> serverBytes;
        std::function<QByteArray()> uploadBytes;
        /** The server's lines that an upload of the given bytes leaves out as the scheduler's defaults. */
        std::function<QStringList(const QByteArray &)> leftOutDefaults;
        /** The lines an upload of the given bytes adds that hold the scheduler's defaults. */
        std::function<QStringList(const QByteArray &)> addedDefaults;
        /** Shows a text on the state line. */
        std::function<void(const QString &)> show;
    };

    PendingChanges(const Hooks &hooks, QObject *parent);

    /** The state after a load, store or restore: shown now, and whenever nothing is pending. */
    void settle(const QString &text);
    /** The text the line shows when nothing is pending. */
    QString settled() const;

public Q_SLOTS:
    /**
     * The page's changed state: while it has edits, look again in a moment (edits in a row
     * are looked at once); without, the line shows the settled state.
     */
    void track(bool changed);
    /** Looks now. */
    void update();

    /** `bytes` without the first line equal to each of `lines` (compared without surrounding white space). */
    static QByteArray withoutLines(const QByteArray &bytes, QStringList lines);

private:
    Hooks m_hooks;
    QString m_settled;
    QTimer *m_timer;
};
