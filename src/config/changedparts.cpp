// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/changedparts.h"

#include "config/confignode.h"

#include <QMap>
#include <QSet>

namespace
{
struct Part {
    QString shown;
    QStringList contents;
};

// The text of a block without its comments, so that a comment alone changes nothing.
void collect(const ConfigNode &node, QStringList &into)
{
    for (const ConfigNode &child : node.childNodes()) {
        if (child.name().isEmpty()) {
            continue;
        }
        into << child.name().toLower() + QLatin1Char(' ') + child.value().simplified();
        if (child.isBlock()) {
            collect(child, into);
            into << QStringLiteral("/");
        }
    }
}

// Top-level directives by name (the scheduler reads the name without regard to case; a
// repeated one counts as its list of values), blocks by name and value.
QList<QPair<QString, Part>> parts(const QByteArray &text)
{
    QList<QPair<QString, Part>> found;
    QMap<QString, int> index;
    const ConfigNode root = ConfigNode::fromFileData(text);
    for (const ConfigNode &node : root.childNodes()) {
        if (node.name().isEmpty()) {
            continue;
        }
        const QString key = node.isBlock() ? node.name().toLower() + QLatin1Char(' ') + node.value().simplified() : node.name().toLower();
        if (!index.contains(key)) {
            index.insert(key, found.size());
            const QString shown = node.isBlock() ? node.name() + QLatin1Char(' ') + node.value().simplified() : node.name();
            found.append({key, Part{shown, {}}});
        }
        QStringList &contents = found[index.value(key)].second.contents;
        if (node.isBlock()) {
            collect(node, contents);
            contents << QStringLiteral("/");
        } else {
            contents << node.value().simplified();
        }
    }
    return found;
}
}

namespace ChangedParts
{
QStringList between(const QByteArray &before, const QByteArray &after)
{
    const QList<QPair<QString, Part>> old = parts(before);
    const QList<QPair<QString, Part>> now = parts(after);
    QMap<QString, QStringList> oldContents;
    for (const auto &part : old) {
        oldContents.insert(part.first, part.second.contents);
    }
    QStringList changed;
    QSet<QString> seen;
    for (const auto &part : now) {
        seen.insert(part.first);
        if (!oldContents.contains(part.first) || oldContents.value(part.first) != part.second.contents) {
            changed << part.second.shown;
        }
    }
    // Removed ones after those that are there now.
    for (const auto &part : old) {
        if (!seen.contains(part.first)) {
            changed << part.second.shown;
        }
    }
    return changed;
}
}
