// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/accessrules.h"

#include "config/accessmodel.h"

#include <KLocalizedString>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace AccessRules
{
namespace
{
bool is(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The request kinds a <Limit> of a location can name (scheduler/conf.c, read_location).
enum Method : unsigned {
    Get = 1,
    Head = 2,
    Options = 4,
    Post = 8,
    Put = 16,
    Trace = 32,
    Delete = 64,
    AllMethods = 127,
};

unsigned methodBits(const QString &method)
{
    static const QHash<QString, unsigned> bits{
        {QStringLiteral("GET"), Get},
        {QStringLiteral("HEAD"), Head},
        {QStringLiteral("OPTIONS"), Options},
        {QStringLiteral("POST"), Post},
        {QStringLiteral("PUT"), Put},
        {QStringLiteral("TRACE"), Trace},
        {QStringLiteral("DELETE"), Delete},
    };
    return bits.value(method, 0);
}

// The methods a <Limit> or <LimitExcept> line names; the scheduler compares them exactly.
unsigned limitBits(const ConfigNode &limit)
{
    unsigned bits = 0;
    const QStringList names = limit.value().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        bits = name == QLatin1String("ALL") ? unsigned(AllMethods) : bits | methodBits(name);
    }
    return is(limit.name(), "LimitExcept") ? (AllMethods ^ bits) : bits;
}

bool isLimit(const ConfigNode &node)
{
    return node.isBlock() && (is(node.name(), "Limit") || is(node.name(), "LimitExcept"));
}

// One location as the scheduler keeps it: the block itself, or a <Limit> inside it, which
// starts as a copy of what the block's lines said up to that point.
struct Rule {
    QString path;
    unsigned methods = AllMethods;
    QList<ConfigNode> lines;
};

// Names that only reach this machine, which the scheduler lets in anyway.
bool isThisComputer(const QString &value)
{
    return is(value, "localhost") || value == QLatin1String("127.0.0.1") || value == QLatin1String("::1") || value == QLatin1String("[::1]");
}

Reach evaluate(const QList<ConfigNode> &lines)
{
    // Without an Order line a location lets in whoever is not denied (the scheduler's
    // default order is "deny,allow").
    bool denyFirst = true;
    QStringList allows;
    QStringList denies;
    for (const ConfigNode &block : lines) {
        if (block.isBlock()) {
            continue;
        }
        const ConfigNode line = asScheduled(block);
        if (is(line.name(), "Order")) {
            const QString order = line.value().trimmed();
            if (order.startsWith(QLatin1String("deny"), Qt::CaseInsensitive)) {
                denyFirst = true;
            } else if (order.startsWith(QLatin1String("allow"), Qt::CaseInsensitive)) {
                denyFirst = false;
            }
        } else if (is(line.name(), "Allow") || is(line.name(), "Deny")) {
            for (const QString &value : ruleValues(line.value())) {
                // "*" alone is a host name pattern that names no host: the scheduler drops
                // the "*" and matches the empty rest against nothing.
                if (value.isEmpty() || is(value, "none") || isThisComputer(value) || value == QLatin1String("*")) {
                    continue;
                }
                (is(line.name(), "Allow") ? allows : denies) << value;
            }
        }
    }
    const auto hasAll = [](const QStringList &values) {
        return std::any_of(values.cbegin(), values.cend(), [](const QString &value) {
            return is(value, "all");
        });
    };
    Reach reach;
    if (denyFirst) {
        // Deny,allow: in unless a Deny names it and no Allow does.
        if (denies.isEmpty() || hasAll(allows)) {
            reach.everyone = true;
        } else if (hasAll(denies)) {
            reach.hosts = allows;
        } else {
            reach.everyone = true;
            reach.except = denies;
            reach.hosts = allows;
        }
    } else {
        // Allow,deny: out unless an Allow names it and no Deny does.
        if (hasAll(denies)) {
            return reach;
        }
        if (hasAll(allows)) {
            reach.everyone = true;
        } else {
            reach.hosts = allows;
        }
        reach.except = reach.hosts.isEmpty() && !reach.everyone ? QStringList() : denies;
    }
    reach.hosts.removeDuplicates();
    reach.except.removeDuplicates();
    return reach;
}

QList<Rule> rules(const QList<ConfigNode> &locations)
{
    QList<Rule> result;
    QHash<QString, int> parents;
    for (const ConfigNode &location : locations) {
        // A second block for the same path continues the first one, as the scheduler does.
        int parent = parents.value(location.value(), -1);
        if (parent < 0) {
            parent = result.size();
            parents.insert(location.value(), parent);
            result.append(Rule{location.value(), AllMethods, {}});
        }
        for (const ConfigNode &line : location.childNodes()) {
            if (isLimit(line)) {
                Rule limit{location.value(), limitBits(line), result.at(parent).lines};
                limit.lines += line.childNodes();
                result[parent].methods &= ~limit.methods;
                result.append(limit);
            } else {
                result[parent].lines.append(line);
            }
        }
    }
    return result;
}

// "Require user @SYSTEM" in words: who must sign in. Read in order, as the scheduler
// does: an AuthType other than None asks for some valid user unless a Require says who,
// and "AuthType None" lets anyone in again.
QString requireWords(const QList<ConfigNode> &lines, bool ippOperation = false)
{
    // As the scheduler reads them (parse_aaa, cupsdIsAuthorized): without an AuthType other
    // than None, "Require valid-user" asks nobody for anything; AuthType Negotiate wants a
    // Kerberos ticket, not a password.
    QString who;
    bool asksWho = false;
    bool anyUser = false;
    QString type;
    for (const ConfigNode &each : lines) {
        if (each.isBlock()) {
            continue;
        }
        const ConfigNode line = asScheduled(each);
        if (is(line.name(), "AuthType")) {
            type = line.value().trimmed();
            if (is(type, "None")) {
                who.clear();
                asksWho = false;
                anyUser = false;
            } else if (who.isEmpty()) {
                anyUser = true;
            }
            continue;
        }
        if (!is(line.name(), "Require")) {
            continue;
        }
        QStringList words = line.value().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            continue;
        }
        const QString kind = words.takeFirst();
        if (is(kind, "valid-user") || (is(kind, "user") && words.isEmpty())) {
            who.clear();
            anyUser = true;
            asksWho = false;
        } else if (is(kind, "group")) {
            who = i18np("a member of the group %2", "a member of the groups %2", words.size(), joined(words));
            asksWho = true;
        } else if (words.contains(QStringLiteral("@OWNER"), Qt::CaseInsensitive) && words.size() > 1) {
            QStringList others = words;
            others.removeAll(QStringLiteral("@OWNER"));
            who = i18n("the job's owner or %1", joined(others));
            asksWho = true;
        } else {
            who = joined(words);
            asksWho = true;
        }
    }
    const bool authenticates = !type.isEmpty() && !is(type, "None");
    if (!asksWho) {
        if (!anyUser || !authenticates) {
            return QString();
        }
        who = i18n("any user with a password");
    }
    if (!authenticates && ippOperation) {
        // Without an AuthType the scheduler takes the user name an IPP request gives.
        return i18n("%1, by the user name a request gives, without a password", who);
    }
    if (is(type, "Negotiate")) {
        return i18n("%1, with a Kerberos ticket", who);
    }
    return who;
}

bool sameSet(QStringList a, QStringList b)
{
    for (QString &value : a) {
        value = value.toLower();
    }
    for (QString &value : b) {
        value = value.toLower();
    }
    a.sort();
    b.sort();
    return a == b;
}

QString hostWords(const QString &value)
{
    return is(value, "@LOCAL") ? i18n("the local network") : value;
}
}

ConfigNode asScheduled(const ConfigNode &line)
{
    const QString name = line.name();
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('\t') || name.at(i) == QLatin1Char('\v') || name.at(i) == QLatin1Char('\f')) {
            const QString rest = name.mid(i + 1) + (line.value().isEmpty() ? QString() : QLatin1Char(' ') + line.value());
            return ConfigNode(name.left(i), rest.trimmed(), false);
        }
    }
    return line;
}

QStringList ruleValues(const QString &value)
{
    QStringList values;
    QString rest = value.trimmed();
    while (!rest.isEmpty()) {
        if (rest.startsWith(QLatin1String("from"), Qt::CaseInsensitive)) {
            rest = rest.mid(4).trimmed();
            if (rest.isEmpty()) {
                break;
            }
        }
        int end = 0;
        while (end < rest.size() && !rest.at(end).isSpace()) {
            ++end;
        }
        values << rest.left(end);
        rest = rest.mid(end).trimmed();
    }
    return values;
}

bool allowsAll(const ConfigNode &location)
{
    const QList<ConfigNode> &children = location.childNodes();
    return std::any_of(children.cbegin(), children.cend(), [](const ConfigNode &each) {
        const ConfigNode line = asScheduled(each);
        return !each.isBlock() && is(line.name(), "Allow") && ruleValues(line.value()).contains(QStringLiteral("all"), Qt::CaseInsensitive);
    });
}

void setAllowAll(ConfigNode &location, bool allow)
{
    // Only the "Allow all" line is the check box's; the rest of the location is the
    // administrator's and stays.
    QList<ConfigNode> &children = location.childNodes();
    const auto isAllowAll = [](const ConfigNode &node) {
        return node.name().toLower() == QLatin1String("allow") && node.value().toLower() == QLatin1String("all");
    };
    const bool present = std::any_of(children.cbegin(), children.cend(), isAllowAll);
    if (allow && !present) {
        // After the existing rules, so that it is read as the last word.
        QList<ConfigNode> allows;
        for (const ConfigNode &child : qAsConst(children)) {
            if (child.name() == QLatin1String("Allow") || child.name() == QLatin1String("Deny")) {
                allows << child;
            }
        }
        allows << ConfigNode(QStringLiteral("Allow"), QStringLiteral("all"), false);
        location.replaceChildNodes({QStringLiteral("Allow"), QStringLiteral("Deny")}, allows);
    } else if (!allow) {
        children.erase(std::remove_if(children.begin(), children.end(), isAllowAll), children.end());
    }
}

bool Reach::isLocalOnly() const
{
    return !everyone && hosts.isEmpty();
}

bool Reach::operator==(const Reach &other) const
{
    return everyone == other.everyone && sameSet(hosts, other.hosts) && sameSet(except, other.except);
}

Reach blockReach(const ConfigNode &block)
{
    return evaluate(block.childNodes());
}

Reach reach(const QList<ConfigNode> &locations, const QString &path, const QString &method)
{
    return Locations(locations).reach(path, method);
}

// The rules by their paths, exactly and in lower case, and the lengths those paths have:
// the longest path that begins a URI is found by looking up its beginnings of those lengths.
struct Locations::Rules {
    QList<Rule> all;
    QHash<QString, QList<int>> byPath;
    QHash<QString, QList<int>> byLowerPath;
    QList<int> lengths;
};

Locations::Locations(const QList<ConfigNode> &locations)
    : m_rules(new Rules{rules(locations), {}, {}, {}})
{
    for (int i = 0; i < m_rules->all.size(); ++i) {
        const QString &path = m_rules->all.at(i).path;
        if (!path.startsWith(QLatin1Char('/'))) {
            continue;
        }
        m_rules->byPath[path] << i;
        m_rules->byLowerPath[path.toLower()] << i;
        if (!m_rules->lengths.contains(path.size())) {
            m_rules->lengths << path.size();
        }
    }
    std::sort(m_rules->lengths.begin(), m_rules->lengths.end(), std::greater<int>());
}

Locations::~Locations() = default;

Reach Locations::reach(const QString &path, const QString &method) const
{
    QString uri = path;
    if (uri.size() > 1 && uri.endsWith(QLatin1Char('/'))) {
        uri.chop(1);
    }
    // Queue names are compared without regard to case, every other path exactly.
    const bool queue = uri.startsWith(QLatin1String("/printers/")) || uri.startsWith(QLatin1String("/classes/"));
    const unsigned bits = methodBits(method);
    // The longest path that begins the URI wins; of paths as long, the first in the file.
    const Rule *best = nullptr;
    for (const int length : qAsConst(m_rules->lengths)) {
        if (length > uri.size()) {
            continue;
        }
        const QString start = uri.left(length);
        const QList<int> candidates = queue ? m_rules->byLowerPath.value(start.toLower()) : m_rules->byPath.value(start);
        for (const int index : candidates) {
            const Rule &rule = m_rules->all.at(index);
            if (rule.methods & bits) {
                best = &rule;
                break;
            }
        }
        if (best) {
            break;
        }
    }
    // No location at all: the scheduler lets in this computer (and its own server names) only.
    return best ? evaluate(best->lines) : Reach();
}

QString words(const Reach &reach, bool listensRemotely)
{
    if (!listensRemotely || reach.isLocalOnly()) {
        return i18n("this computer only");
    }
    QStringList except;
    for (const QString &value : reach.except) {
        except << hostWords(value);
    }
    if (reach.everyone) {
        if (except.isEmpty()) {
            return i18n("everywhere");
        }
        // Deny,allow: an Allow lets a part of a denied network in again.
        QStringList again;
        for (const QString &value : reach.hosts) {
            again << hostWords(value);
        }
        return again.isEmpty() ? i18n("everywhere except %1", joined(except)) : i18n("everywhere except %1, but %2 again", joined(except), joined(again));
    }
    QStringList who{i18n("this computer")};
    for (const QString &value : reach.hosts) {
        who << hostWords(value);
    }
    return except.isEmpty() ? joined(who) : i18n("%1, except %2", joined(who), joined(except));
}

QString joined(const QStringList &items)
{
    if (items.isEmpty()) {
        return QString();
    }
    QString text = items.first();
    for (int i = 1; i < items.size(); ++i) {
        text = i + 1 == items.size() ? i18nc("the last two items of a list", "%1 and %2", text, items.at(i))
                                     : i18nc("two items of a list that goes on", "%1, %2", text, items.at(i));
    }
    return text;
}

QString locationSummary(const ConfigNode &location)
{
    const QString who = words(blockReach(location), true);
    const QString user = requireWords(location.childNodes());
    bool satisfyAny = false;
    for (const ConfigNode &line : location.childNodes()) {
        const ConfigNode each = asScheduled(line);
        if (!line.isBlock() && is(each.name(), "Satisfy")) {
            satisfyAny = is(each.value().trimmed(), "any");
        }
    }
    if (satisfyAny) {
        // Satisfy any: an address the rules let in needs no sign-in, and a sign-in lets in
        // from any address.
        return user.isEmpty() ? i18n("everywhere") : i18nc("who may reach a location with Satisfy any", "%1 without signing in; from anywhere: %2", who, user);
    }
    return user.isEmpty() ? who : i18nc("who may reach a location; who must sign in", "%1; %2", who, user);
}

namespace
{
// The first limit naming an operation governs it; the first "All" answers for the others.
const ConfigNode *governing(const ConfigNode &policy, const char *operation)
{
    const ConfigNode *any = nullptr;
    for (const ConfigNode &limit : policy.childNodes()) {
        if (!limit.isBlock() || !is(limit.name(), "Limit")) {
            continue;
        }
        const QStringList names = limit.value().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            if (is(name, operation)) {
                return &limit;
            }
            if (is(name, "All") && !any) {
                any = &limit;
            }
        }
    }
    return any;
}
}

bool asksForPassword(const ConfigNode &policy, const char *operation)
{
    const ConfigNode *limit = governing(policy, operation);
    return limit && !requireWords(limit->childNodes()).isEmpty();
}

QString policySummary(const ConfigNode &policy)
{
    // The policy alone decides: a server that listens everywhere and lets every address
    // post, asked from another computer and from this one.
    ConfigNode root;
    root.addChildNode(ConfigNode(QStringLiteral("Listen"), QStringLiteral("*:631"), false));
    ConfigNode everyone(QStringLiteral("Location"), QStringLiteral("/"), false);
    everyone.setBlock(true);
    everyone.addChildNode(ConfigNode(QStringLiteral("Order"), QStringLiteral("deny,allow"), false));
    root.addChildNode(everyone);
    root.addChildNode(policy);
    const AccessModel model = AccessModel::fromData(root.toData());
    AccessModel::Client elsewhere;
    elsewhere.address = QStringLiteral("198.51.100.7");
    AccessModel::Client here;
    here.address = QStringLiteral("127.0.0.1");
    const AccessModel::Queue queue{QStringLiteral("queue"), policy.value()};
    const auto who = [&](AccessModel::Question question, const char *operation) {
        const AccessModel::Answer away = model.ask(question, elsewhere, queue);
        if (away.noLimit) {
            // The scheduler fails every operation that no limit of the policy names.
            return i18n("nobody (no limit names it)");
        }
        if (away.verdict == AccessModel::Verdict::Allowed) {
            return i18n("anyone");
        }
        if (away.verdict == AccessModel::Verdict::SignIn) {
            const ConfigNode *limit = governing(policy, operation);
            const QString user = limit ? requireWords(limit->childNodes(), true) : QString();
            return user.isEmpty() ? (away.names.isEmpty() ? i18n("any user with a password") : joined(away.names)) : user;
        }
        return model.ask(question, here, queue).verdict == AccessModel::Verdict::Refused ? i18n("nobody") : i18n("this computer only");
    };
    return i18n("printing: %1; administration: %2", who(AccessModel::Question::Print, "Print-Job"), who(AccessModel::Question::Pause, "Pause-Printer"));
}

QList<QPair<int, QStringList>> shadowedOperations(const ConfigNode &policy)
{
    QList<QPair<int, QStringList>> result;
    QSet<QString> named;
    const QList<ConfigNode> &children = policy.childNodes();
    for (int i = 0; i < children.size(); ++i) {
        const ConfigNode &limit = children.at(i);
        if (!limit.isBlock() || !is(limit.name(), "Limit")) {
            continue;
        }
        QStringList shadowed;
        const QStringList names = limit.value().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            // "All" answers only for operations no limit names, so it shadows nothing.
            const QString key = name.toLower();
            if (named.contains(key) && !shadowed.contains(name)) {
                shadowed << name;
            }
        }
        for (const QString &name : names) {
            named.insert(name.toLower());
        }
        if (!shadowed.isEmpty()) {
            result.append({i, shadowed});
        }
    }
    return result;
}

QStringList shadowedNotes(const ConfigNode &root)
{
    QStringList notes;
    for (const ConfigNode &policy : root.childNodes()) {
        if (!policy.isBlock() || !is(policy.name(), "Policy")) {
            continue;
        }
        QStringList names;
        const QList<QPair<int, QStringList>> shadowed = shadowedOperations(policy);
        for (const auto &limit : shadowed) {
            names << limit.second;
        }
        names.removeDuplicates();
        if (!names.isEmpty()) {
            notes << i18np("In the policy \"%2\", a later limit names %3 in vain: the scheduler uses the first limit that names an operation.",
                           "In the policy \"%2\", a later limit names %3 in vain: the scheduler uses the first limit that names an operation.",
                           names.size(),
                           policy.value(),
                           joined(names));
        }
    }
    return notes;
}

QStringList adminPaths(const QList<ConfigNode> &locations)
{
    QStringList paths{QStringLiteral("/admin"), QStringLiteral("/admin/conf"), QStringLiteral("/admin/log")};
    for (const ConfigNode &location : locations) {
        if (location.value().startsWith(QLatin1String("/admin/")) && !paths.contains(location.value())) {
            paths << location.value();
        }
    }
    return paths;
}
}
