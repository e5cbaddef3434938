// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/**
 * Who may reach a resource of the scheduler, worked out as cupsd does it: the location that
 * matches the request best (the longest path that begins the request's path and covers its
 * method, a <Limit> inside a location counting as a location of its own), then that
 * location's Order, Allow and Deny lines. This computer always gets in: the scheduler lets
 * "localhost" through before it reads any rule.
 */
namespace AccessRules
{
/** Who besides this computer gets in. */
struct Reach {
    /** Every address that no Deny names. */
    bool everyone = false;
    /** The Allow values that let others in, as written ("@LOCAL", "10.0.0.0/8"). */
    QStringList hosts;
    /** The Deny values that keep some out of `everyone` or of `hosts`. */
    QStringList except;

    bool isLocalOnly() const;
    bool operator==(const Reach &other) const;
    bool operator!=(const Reach &other) const
    {
        return !(*this == other);
    }
};

/** The rule that governs `method` ("GET", "PUT", "POST") on `path`, among `locations`. */
Reach reach(const QList<ConfigNode> &locations, const QString &path, const QString &method);

/**
 * The locations' rules read once, for many questions about them (a server with thousands of
 * queue locations asks one for each).
 */
class Locations
{
public:
    explicit Locations(const QList<ConfigNode> &locations);
    ~Locations();
    Locations(const Locations &) = delete;
    Locations &operator=(const Locations &) = delete;
    /** As reach(). */
    Reach reach(const QString &path, const QString &method) const;

private:
    struct Rules;
    std::unique_ptr<Rules> m_rules;
};

/** The rule of one block's own lines (a location, or a limit of one). */
Reach blockReach(const ConfigNode &block);

/**
 * `reach` in plain words: "this computer only", "everywhere", "everywhere except
 * 10.0.0.0/8", "this computer and the local network". Without `listensRemotely` no other
 * host can connect, whatever the rule says.
 */
QString words(const Reach &reach, bool listensRemotely);

/**
 * A line as the scheduler splits it, at any white space: the reader splits at a space only,
 * so that a name may still hold "Allow\t@LOCAL".
 */
ConfigNode asScheduled(const ConfigNode &line);

/**
 * The addresses of an Allow or Deny value as the scheduler reads them: any white space
 * separates them, and a leading "from" goes, with or without a space after it.
 */
QStringList ruleValues(const QString &value);

/** Whether a location has an Allow line naming all, as the scheduler reads it ("Allow\tall", "Allow from all", "Allow 10.1.1.1 all"). */
bool allowsAll(const ConfigNode &location);

/**
 * Writes the Internet box's line into `location`: "Allow all" after its other Allow and Deny
 * lines, or every "Allow all" line removed. The rest of the location stays as it is.
 */
void setAllowAll(ConfigNode &location, bool allow);

/** Items joined as the language joins a list: "a, b and c". */
QString joined(const QStringList &items);

/**
 * Who may use a location, in a few words for its row in the list, for example "this
 * computer and the local network; a user of @SYSTEM".
 */
QString locationSummary(const ConfigNode &location);

/** Who may do what under a policy, in a few words: "printing: anyone; administration: @SYSTEM". */
QString policySummary(const ConfigNode &policy);

/** Whether `policy` asks who someone is (a Require line) before it lets `operation` through. */
bool asksForPassword(const ConfigNode &policy, const char *operation);

/**
 * The operations that a limit of `policy` names after an earlier limit already named them:
 * the scheduler uses the first limit naming an operation, so these names have no effect
 * there. Keys are the limits' positions among the policy's children.
 */
QList<QPair<int, QStringList>> shadowedOperations(const ConfigNode &policy);

/** For every policy of `root` with such operations, a sentence that names them. */
QStringList shadowedNotes(const ConfigNode &root);

/** The names of the administrative resources whose rules the summary reads. */
QStringList adminPaths(const QList<ConfigNode> &locations);
}
