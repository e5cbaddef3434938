// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/commonsettings.h"

#include <QMap>
#include <QObject>

class ServerSession;
class QAbstractButton;
class QCheckBox;
class QFormLayout;
class QLabel;
class QWidget;

/** The parts of the file that the page's lists and boxes hold, as the switches see them. */
class SwitchedParts
{
public:
    virtual ~SwitchedParts() = default;
    /** What the page's widgets hold now. */
    virtual CommonSettings::Parts currentParts() const = 0;
    /** Shows the parts a switch wrote; `before` is what currentParts() gave. */
    virtual void applyParts(const CommonSettings::Parts &before, const CommonSettings::Parts &after) = 0;
};

/**
 * The "Common settings" group: the switches for sharing, remote administration, cancelling
 * any job and debug logging, with the page's "allow printing from the Internet" box. The
 * switches read and write the parts of the file that the page's lists and boxes hold, and
 * follow those widgets whenever they change.
 */
class CommonSwitches : public QObject
{
    Q_OBJECT

public:
    /**
     * Adds the group as the last row of `form`, after `previous` in the tab order;
     * `remoteAny` is the page's own box for printing from the Internet. Remote access starts
     * on the session's port when the file names none.
     */
    CommonSwitches(QFormLayout *form, QWidget *previous, QCheckBox *remoteAny, SwitchedParts *parts, const ServerSession *session, QObject *parent);

    QAbstractButton *button(CommonSettings::Switch which) const;

    /** While held, changes of the watched widgets do not update the switches. */
    void setHeld(bool held);
    /** A new file was loaded: switches read from it again, partly checked where it says so. */
    void forgetClicks();

public Q_SLOTS:
    /** Shows what the page's widgets hold now. */
    void update();

Q_SIGNALS:
    /** A switch changed the page's widgets. */
    void changed();

private:
    void onClicked(CommonSettings::Switch which, bool on);

    QCheckBox *m_boxes[5] = {};
    QLabel *m_summary = nullptr;
    // The switches clicked since the load, with what the click wrote.
    QMap<CommonSettings::Switch, bool> m_clicked;
    SwitchedParts *m_parts;
    const ServerSession *m_session;
    bool m_held = false;
    // The log level debug logging replaced, to go back to when it is switched off.
    QString m_levelBeforeDebug;
};
