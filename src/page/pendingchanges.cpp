// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pendingchanges.h"

#include "changeswindow.h"

#include <KLocalizedString>

#include <QTimer>

PendingChanges::PendingChanges(const Hooks &hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(hooks)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &PendingChanges::update);
}

void PendingChanges::settle(const QString &text)
{
    m_timer->stop();
    m_settled = text;
    m_hooks.show(text);
}

QString PendingChanges::settled() const
{
    return m_settled;
}

void PendingChanges::track(bool changed)
{
    if (changed) {
        m_timer->start();
    } else {
        m_timer->stop();
        m_hooks.show(m_settled);
    }
}

void PendingChanges::update()
{
    m_timer->stop();
    if (!m_hooks.loaded()) {
        return;
    }
    const int lines = FileDiff::changedLines(m_hooks.serverBytes(), m_hooks.uploadBytes());
    m_hooks.show(lines == 0 ? m_settled : i18np("Not stored yet: %1 line would change", "Not stored yet: %1 lines would change", lines));
}
