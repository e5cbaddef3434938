// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/pendingchanges.h"

#include "config/filediff.h"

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
    const QByteArray server = m_hooks.serverBytes();
    const QByteArray upload = m_hooks.uploadBytes();
    const int lines = FileDiff::changedLines(server, upload);
    if (lines == 0) {
        m_hooks.show(m_settled);
        return;
    }
    // The edits apart from the lines that change only because they hold defaults.
    const QStringList leftOut = m_hooks.leftOutDefaults ? m_hooks.leftOutDefaults(upload) : QStringList();
    const QStringList added = m_hooks.addedDefaults ? m_hooks.addedDefaults(upload) : QStringList();
    if (leftOut.isEmpty() && added.isEmpty()) {
        m_hooks.show(i18np("Not stored yet: %1 line would change", "Not stored yet: %1 lines would change", lines));
        return;
    }
    const int edits = FileDiff::changedLines(withoutLines(server, leftOut), withoutLines(upload, added));
    QStringList parts{i18np("your edits change %1 line", "your edits change %1 lines", edits)};
    if (!leftOut.isEmpty()) {
        parts << i18np("%1 more line holds a default and is left out", "%1 more lines hold defaults and are left out", leftOut.size());
    }
    if (!added.isEmpty()) {
        parts << i18np("%1 line holding a default is written", "%1 lines holding defaults are written", added.size());
    }
    m_hooks.show(i18nc("the state line: what would change", "Not stored yet: %1", parts.join(QStringLiteral("; "))));
}

QByteArray PendingChanges::withoutLines(const QByteArray &bytes, QStringList lines)
{
    QByteArray result;
    result.reserve(bytes.size());
    int at = 0;
    while (at < bytes.size()) {
        int end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(at, end - at);
        const int index = lines.indexOf(QString::fromUtf8(line).trimmed());
        if (index >= 0) {
            lines.removeAt(index);
        } else {
            result += line;
        }
        at = end;
    }
    return result;
}
