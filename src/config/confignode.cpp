// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/confignode.h"

#include "kcm_cups_debug.h"

#include <KLocalizedString>

#include <QFile>
#include <QTextStream>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace
{
// Each thread reads and writes files of its own: the last error is the thread's.
thread_local QString s_lastError;
thread_local QStringList s_lastInvalidLines;
thread_local int s_dumpDepth = 0;

const QString s_nameKey = QStringLiteral("name");
const QString s_valueKey = QStringLiteral("value");
const QString s_commentKey = QStringLiteral("comment");
const QString s_newKey = QStringLiteral("new");
const QString s_childrenKey = QStringLiteral("children");
// Only carried for blocks without contents: every other node is described by the five
// usual keys, and a node with children is a block anyway.
const QString s_blockKey = QStringLiteral("block");

bool isBlockName(const QString &name)
{
    return name.compare(QLatin1String("Location"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("Policy"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Limit"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("LimitExcept"), Qt::CaseInsensitive) == 0;
}

// Only ASCII white space is trimmed. The reader maps bytes to Latin-1 characters, so the
// characters 0x85 and 0xA0 that QString::trimmed() would also strip are, in the UTF-8 files
// most servers have, the last byte of letters such as "à" or "Å": stripping them would
// corrupt a comment that ends with such a letter.
bool isAsciiSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// Directive and block names repeat throughout a file; sharing one string per name saves an
// allocation for most lines of a large file. Filled while one file is read, per thread: a
// store reads files on its own thread while the window reads others.
thread_local QVector<QString> s_names;

QString sharedName(QStringView name)
{
    for (const QString &known : qAsConst(s_names)) {
        if (known.size() == name.size() && QStringView(known) == name) {
            return known;
        }
    }
    QString copy = name.toString();
    if (s_names.size() < 64) {
        s_names.append(copy);
    }
    return copy;
}

// Removes a line from a block. A comment that shared the line stays where the line was, as
// a line of its own: it is the administrator's note, not part of the directive. Returns the
// index of the child after the removed one.
int removeKeepingComment(QList<ConfigNode> &children, int index)
{
    const QString comment = children.at(index).comment();
    if (comment.isEmpty()) {
        children.removeAt(index);
        return index;
    }
    ConfigNode note;
    note.setComment(comment);
    children[index] = note;
    return index + 1;
}

void trimBounds(const QString &text, int &begin, int &end)
{
    while (begin < end && isAsciiSpace(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isAsciiSpace(text.at(end - 1))) {
        --end;
    }
}
}

ConfigNode::ConfigNode() = default;

ConfigNode::ConfigNode(const QString &name, const QString &value, bool isNew)
    : m_name(name)
    , m_value(value)
    , m_new(isNew)
    , m_block(isBlockName(name))
{
}

ConfigNode::ConfigNode(const QVariant &data)
{
    const QVariantMap map = data.toMap();
    m_name = map.value(s_nameKey).toString();
    m_value = map.value(s_valueKey).toString();
    m_comment = map.value(s_commentKey).toString();
    m_new = map.value(s_newKey).toBool();
    m_block = map.value(s_blockKey).toBool();
    const QVariantList children = map.value(s_childrenKey).toList();
    m_children.reserve(children.size());
    for (const QVariant &child : children) {
        m_children.append(ConfigNode(child));
    }
}

QVariant ConfigNode::toVariant() const
{
    QVariantList children;
    children.reserve(m_children.size());
    for (const ConfigNode &child : m_children) {
        children.append(child.toVariant());
    }
    QVariantMap map;
    map.insert(s_nameKey, m_name);
    map.insert(s_valueKey, m_value);
    map.insert(s_commentKey, m_comment);
    map.insert(s_newKey, m_new);
    map.insert(s_childrenKey, children);
    if (m_block && m_children.isEmpty()) {
        map.insert(s_blockKey, true);
    }
    return map;
}

QString ConfigNode::name() const
{
    return m_name;
}

QString ConfigNode::value() const
{
    return m_value;
}

QString ConfigNode::comment() const
{
    return m_comment;
}

bool ConfigNode::isNew() const
{
    return m_new;
}

void ConfigNode::setName(const QString &name)
{
    m_name = name;
}

void ConfigNode::setValue(const QString &value)
{
    m_value = value;
}

void ConfigNode::setComment(const QString &comment)
{
    m_comment = comment;
}

bool ConfigNode::isBlock() const
{
    return m_block || !m_children.isEmpty();
}

void ConfigNode::setBlock(bool block)
{
    m_block = block;
}

QList<ConfigNode> &ConfigNode::childNodes()
{
    return m_children;
}

const QList<ConfigNode> &ConfigNode::childNodes() const
{
    return m_children;
}

bool ConfigNode::isEmpty() const
{
    return m_name.isEmpty() && m_comment.isEmpty() && m_value.isEmpty() && m_children.isEmpty();
}

void ConfigNode::clear()
{
    m_name = QString();
    m_value = QString();
    m_comment = QString();
    m_new = false;
    m_block = false;
    m_children.clear();
}

QString ConfigNode::dump() const
{
    ++s_dumpDepth;
    const QString indent(s_dumpDepth * 4, QLatin1Char(' '));
    QString text;
    if (!m_comment.isEmpty()) {
        text += QStringLiteral("%3<!-- %1 -->\n").arg(m_comment, indent);
    }
    if (!m_children.isEmpty()) {
        if (!m_name.isEmpty()) {
            text += QStringLiteral("%3<%1 value=\"%2\">\n").arg(m_name, m_value, indent);
        }
        for (const ConfigNode &child : m_children) {
            text += child.dump();
        }
        if (!m_name.isEmpty()) {
            text += QStringLiteral("%3</%1>\n").arg(m_name, indent);
        }
    } else if (!m_name.isEmpty()) {
        text += QStringLiteral("%3<%1 value=\"%2\"/>\n").arg(m_name, m_value, indent);
    }
    --s_dumpDepth;
    return text;
}

void ConfigNode::addChildNode(const ConfigNode &node)
{
    m_children.append(node);
}

void ConfigNode::setChildNodes(const QList<ConfigNode> &nodes)
{
    m_children = nodes;
}

void ConfigNode::removeLastChildNode()
{
    if (!m_children.isEmpty()) {
        m_children.removeLast();
    }
}

ConfigNode *ConfigNode::childNode(const QString &name)
{
    for (ConfigNode &child : m_children) {
        if (child.m_name.compare(name, Qt::CaseInsensitive) == 0) {
            return &child;
        }
    }
    return nullptr;
}

QString ConfigNode::childValue(const QString &name) const
{
    for (const ConfigNode &child : m_children) {
        if (child.m_name.compare(name, Qt::CaseInsensitive) == 0) {
            return child.m_value;
        }
    }
    return QString();
}

void ConfigNode::setChildNode(const QString &name, const QVariant &value)
{
    QString text;
    switch (value.userType()) {
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        break;
    case QMetaType::QString:
        text = value.toString().trimmed();
        break;
    case QMetaType::Int:
        text = QString::number(value.toInt());
        break;
    case QMetaType::QStringList: {
        QStringList texts = value.toStringList();
        for (int i = 0; i < m_children.size();) {
            ConfigNode &child = m_children[i];
            if (child.m_name.compare(name, Qt::CaseInsensitive) != 0) {
                ++i;
            } else if (!texts.isEmpty()) {
                child.m_value = texts.takeFirst();
                ++i;
            } else {
                i = removeKeepingComment(m_children, i);
            }
        }
        for (const QString &rest : qAsConst(texts)) {
            m_children.append(ConfigNode(name, rest, true));
        }
        return;
    }
    default:
        qCWarning(KCM_CUPS) << "unsupported value of node:" << name;
        return;
    }

    for (int i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i).m_name.compare(name, Qt::CaseInsensitive) == 0) {
            if (text.isEmpty()) {
                removeKeepingComment(m_children, i);
            } else {
                m_children[i].m_value = text;
            }
            return;
        }
    }
    if (!text.isEmpty()) {
        m_children.append(ConfigNode(name, text, true));
    }
}

void ConfigNode::updateChildNodes(const QString &name, const QVariantList &nodes)
{
    QList<ConfigNode> entries;
    entries.reserve(nodes.size());
    for (const QVariant &data : nodes) {
        ConfigNode node(data);
        if (node.m_name != name) {
            qCWarning(KCM_CUPS) << "error: config nodes have different names";
            return;
        }
        entries.append(node);
    }

    int next = 0;
    for (int i = 0; i < m_children.size();) {
        if (m_children.at(i).m_name.compare(name, Qt::CaseInsensitive) != 0) {
            ++i;
        } else if (next < entries.size()) {
            m_children[i] = entries.at(next++);
            ++i;
        } else {
            i = removeKeepingComment(m_children, i);
        }
    }
    for (; next < entries.size(); ++next) {
        m_children.append(entries.at(next));
    }
}

void ConfigNode::removeChildNodeAt(int index)
{
    removeKeepingComment(m_children, index);
}

void ConfigNode::removeChildNodes(const QString &name)
{
    updateChildNodes(name, QVariantList());
}

void ConfigNode::replaceChildNodes(const QStringList &names, const QList<ConfigNode> &nodes)
{
    int next = 0;
    int insertAt = -1;
    for (int i = 0; i < m_children.size();) {
        if (!names.contains(m_children.at(i).m_name)) {
            ++i;
        } else if (next < nodes.size()) {
            m_children[i] = nodes.at(next++);
            insertAt = ++i;
        } else {
            insertAt = i;
            i = removeKeepingComment(m_children, i);
        }
    }
    if (insertAt < 0) {
        insertAt = m_children.size();
        for (int i = 0; i < m_children.size(); ++i) {
            if (m_children.at(i).isBlock()) {
                insertAt = i;
                break;
            }
        }
    }
    for (; next < nodes.size(); ++next) {
        m_children.insert(insertAt++, nodes.at(next));
    }
}

ConfigNode ConfigNode::fromData(const QByteArray &data)
{
    s_lastError.clear();
    s_lastInvalidLines.clear();
    ConfigNode root;
    if (data.isNull()) {
        return root;
    }

    // The lines the scheduler reads (cupsFileGets): a line ends at LF, CR LF or a lone CR,
    // and after 2,047 bytes, where the rest is read as the next line. Within a line it reads
    // up to the first NUL byte. The reader splits where the scheduler does, so that it
    // never sees other lines than the scheduler, and names the lines it had to cut.
    // memchr-style scans: QByteArray::indexOf(char) looks at one byte at a time.
    QStringList lines;
    QList<int> cutLines;
    QList<int> longLines;
    const char *begin = data.constData();
    const char *const end = begin + data.size();
    int lineNumber = 1;
    while (begin < end) {
        const char *const limit = end - begin > s_maxLineLength ? begin + s_maxLineLength : end;
        const char *stop = begin;
        while (stop < limit && *stop != '\n' && *stop != '\r') {
            ++stop;
        }
        const char *next = stop;
        if (stop == limit && stop < end && *stop != '\n' && *stop != '\r') {
            longLines << lineNumber;
        } else if (stop < end) {
            next = stop + ((*stop == '\r' && stop + 1 < end && stop[1] == '\n') ? 2 : 1);
        }
        const char *nul = static_cast<const char *>(std::memchr(begin, '\0', size_t(stop - begin)));
        if (nul) {
            cutLines << lineNumber;
        }
        lines << QString::fromLatin1(begin, int((nul ? nul : stop) - begin));
        begin = next;
        ++lineNumber;
    }
    // A file that ends with a line break, or has no bytes, ends with an empty line.
    if (data.isEmpty() || data.endsWith('\n') || data.endsWith('\r')) {
        lines << QString();
    }
    const QStringList invalid = parseLines(root, lines, true);
    s_lastInvalidLines = invalid;
    s_names.clear();
    QStringList errors;
    if (!invalid.isEmpty()) {
        errors << i18n("Invalid lines:") + QLatin1Char('\n') + invalid.join(QLatin1Char('\n'));
    }
    for (const int line : qAsConst(cutLines)) {
        errors << i18n("Line %1 contains a NUL byte; the text after it was not read.", line);
    }
    for (const int line : qAsConst(longLines)) {
        errors << i18n("Line %1 is longer than the scheduler reads (%2 bytes); it reads the rest as a line of its own.", line, s_maxLineLength);
    }
    s_lastError = errors.join(QLatin1Char('\n'));
    return root;
}

QStringList ConfigNode::parseLines(ConfigNode &parent, QStringList &lines, bool topLevel)
{
    QStringList invalid;
    while (!lines.isEmpty()) {
        // Work on positions inside the raw line and copy out only the fields that are
        // kept: a large file is mostly short lines, and allocation is what reading costs.
        const QString raw = lines.takeFirst();
        int begin = 0;
        int end = raw.size();
        trimBounds(raw, begin, end);
        QString comment;
        // Only the first "#" can start a comment, and "\#" there is a plain "#" (libcups'
        // cupsFileGetConf): then the whole line is read, any later "#" included.
        const int hash = raw.indexOf(QLatin1Char('#'), begin);
        if (hash >= 0 && hash < end && !(hash > 0 && raw.at(hash - 1) == QLatin1Char('\\'))) {
            comment = raw.mid(hash, end - hash);
            end = hash;
            trimBounds(raw, begin, end);
        }
        const QStringView line = QStringView(raw).mid(begin, end - begin);

        if (line.isEmpty()) {
            ConfigNode node;
            node.m_comment = comment;
            parent.m_children.append(node);
            continue;
        }

        if (line.startsWith(QLatin1String("</"))) {
            // A closing line at the top level closes nothing: report it and read on, so
            // that the lines after it are kept.
            if (topLevel || !line.endsWith(QLatin1Char('>'))) {
                invalid.append(line.toString());
            }
            if (topLevel) {
                continue;
            }
            return invalid;
        }

        const int space = line.indexOf(QLatin1Char(' '));
        if (line.startsWith(QLatin1Char('<'))) {
            // "<>" and "< x>" name no block; a block without a name could not be written back.
            if (!line.endsWith(QLatin1Char('>')) || line.size() < 3 || space == 1) {
                invalid.append(line.toString());
                continue;
            }
            ConfigNode node;
            if (space < 0) {
                node.m_name = sharedName(line.mid(1, line.size() - 2));
            } else {
                node.m_name = sharedName(line.mid(1, space - 1));
                node.m_value = line.mid(space + 1, line.size() - space - 2).toString();
            }
            node.m_comment = comment;
            node.m_block = true;
            invalid += parseLines(node, lines);
            parent.m_children.append(node);
            continue;
        }

        ConfigNode node;
        if (space < 0) {
            node.m_name = sharedName(line);
        } else {
            node.m_name = sharedName(line.left(space));
            node.m_value = line.mid(space + 1).toString();
        }
        node.m_comment = comment;
        parent.m_children.append(node);
    }
    return invalid;
}

ConfigNode ConfigNode::fromFile(const QString &fileName)
{
    s_lastError.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        s_lastError = file.errorString();
        return ConfigNode();
    }
    const QByteArray data = file.readAll();
    file.close();
    return fromFileData(data);
}

ConfigNode ConfigNode::fromFileData(const QByteArray &data)
{
    ConfigNode root = fromData(data);
    while (!root.m_children.isEmpty() && root.m_children.constLast().isEmpty()) {
        root.m_children.removeLast();
    }
    return root;
}

bool ConfigNode::toFile(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        s_lastError = i18n("IO error. Unable to open file.");
        return false;
    }
    QTextStream stream(&file);
    // Latin-1 gives back every byte the reader mapped to a character.
    stream.setCodec("ISO-8859-1");
    for (const ConfigNode &child : m_children) {
        child.writeNode(stream, 0);
    }
    stream.flush();
    // A full disk shows only here; uploading a cut-off file would break the server.
    if (stream.status() != QTextStream::Ok || !file.flush() || file.error() != QFileDevice::NoError) {
        s_lastError = i18n("IO error. Unable to write file.");
        return false;
    }
    return true;
}

QByteArray ConfigNode::toData() const
{
    QByteArray data;
    QTextStream stream(&data, QIODevice::WriteOnly);
    stream.setCodec("ISO-8859-1");
    for (const ConfigNode &child : m_children) {
        child.writeNode(stream, 0);
    }
    stream.flush();
    return data;
}

namespace
{
// A value or comment that holds a line break would make a line of its own: what it
// continues with would be read as a directive. Such text reaches the writer only from a
// field that let it through; it is written on one line.
QString oneLine(const QString &text)
{
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.isNull();
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak)) {
        return text;
    }
    QString flat = text;
    std::replace_if(flat.begin(), flat.end(), isBreak, QLatin1Char(' '));
    return flat;
}
}

void ConfigNode::writeNode(QTextStream &stream, int level) const
{
    static const QString spaces(64, QLatin1Char(' '));
    const QString deeper = level * 2 > spaces.size() ? QString(level * 2, QLatin1Char(' ')) : QString();
    const QStringRef indent = deeper.isNull() ? spaces.leftRef(level * 2) : QStringRef(&deeper);
    if (!m_comment.isEmpty()) {
        stream << indent;
        if (!m_comment.startsWith(QLatin1Char('#'))) {
            stream << QLatin1Char('#');
        }
        stream << oneLine(m_comment) << QLatin1Char('\n');
    } else if (isEmpty()) {
        stream << QLatin1Char('\n');
    }

    if (m_name.isEmpty()) {
        return;
    }
    // A directive is its name and one space, then its value (none for a directive without
    // one: the scheduler reads "PageLogFormat " as "PageLogFormat").
    if (!isBlock()) {
        stream << indent << m_name << QLatin1Char(' ') << oneLine(m_value) << QLatin1Char('\n');
        return;
    }
    stream << indent << QLatin1Char('<') << m_name;
    if (!m_value.isEmpty()) {
        stream << QLatin1Char(' ') << oneLine(m_value);
    }
    stream << QLatin1String(">\n");
    for (const ConfigNode &child : m_children) {
        child.writeNode(stream, level + 1);
    }
    stream << indent << QLatin1String("</") << m_name << QLatin1String(">\n");
}

QString ConfigNode::lastError()
{
    return s_lastError;
}

QStringList ConfigNode::lastInvalidLines()
{
    return s_lastInvalidLines;
}

bool ConfigNode::operator==(const ConfigNode &other) const
{
    return m_name == other.m_name && m_value == other.m_value && m_comment == other.m_comment && m_new == other.m_new && isBlock() == other.isBlock()
        && m_children == other.m_children;
}
