// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QByteArray;
class QTextStream;

/**
 * One line of cupsd.conf and, for a block, the lines inside it.
 *
 * The root is an unnamed node whose children are the file's lines. Blank lines and
 * comment-only lines are nodes with an empty name, so a file read and written back keeps
 * its comments and layout. Name lookups ignore letter case and take the first match.
 */
class ConfigNode
{
public:
    ConfigNode();
    ConfigNode(const QString &name, const QString &value, bool isNew);
    explicit ConfigNode(const QVariant &data);

    QVariant toVariant() const;

    QString name() const;
    QString value() const;
    QString comment() const;
    bool isNew() const;
    void setName(const QString &name);
    void setValue(const QString &value);
    void setComment(const QString &comment);

    /**
     * A block is written with an opening and a closing line even when it has no children.
     * Bracketed lines read from a file are blocks, and so are the Location, Policy, Limit
     * and LimitExcept nodes built in code; any node with children is one too.
     */
    bool isBlock() const;
    void setBlock(bool block);

    QList<ConfigNode> &childNodes();
    const QList<ConfigNode> &childNodes() const;

    bool isEmpty() const;
    void clear();
    QString dump() const;

    void addChildNode(const ConfigNode &node);
    void setChildNodes(const QList<ConfigNode> &nodes);
    void removeLastChildNode();

    ConfigNode *childNode(const QString &name);
    QString childValue(const QString &name) const;
    void setChildNode(const QString &name, const QVariant &value);
    void updateChildNodes(const QString &name, const QVariantList &nodes);
    void removeChildNodes(const QString &name);
    /**
     * Removes the child at index. Here and in every other removal a comment that shared the
     * removed line stays in its place as a comment-only line.
     */
    void removeChildNodeAt(int index);
    /**
     * Gives the children named exactly one of `names` the given nodes in order, removes
     * surplus ones and inserts the remaining nodes after the last of them; when there is
     * none, before the first block child (a directive reads best before nested blocks), or
     * at the end. Every other child keeps its place. Editors use it to write back one kind of
     * directive without moving what they do not show.
     */
    void replaceChildNodes(const QStringList &names, const QList<ConfigNode> &nodes);

    /** The longest line the scheduler reads; it reads what follows as the next line. */
    static constexpr int s_maxLineLength = 2047;

    static ConfigNode fromData(const QByteArray &data);
    static ConfigNode fromFile(const QString &fileName);
    /** Reads a whole file's bytes as fromFile() does: blank lines at its end are dropped. */
    static ConfigNode fromFileData(const QByteArray &data);
    bool toFile(const QString &fileName) const;
    /** The text toFile() writes, as bytes. */
    QByteArray toData() const;
    static QString lastError();
    /** The lines the last read could not understand, as lastError() lists them. */
    static QStringList lastInvalidLines();

    bool operator==(const ConfigNode &other) const;
    bool operator!=(const ConfigNode &other) const
    {
        return !(*this == other);
    }

private:
    static QStringList parseLines(ConfigNode &parent, QStringList &lines, bool topLevel = false);
    void writeNode(QTextStream &stream, int level) const;

    QString m_name;
    QString m_value;
    QString m_comment;
    bool m_new = false;
    bool m_block = false;
    QList<ConfigNode> m_children;
};

Q_DECLARE_METATYPE(ConfigNode)
