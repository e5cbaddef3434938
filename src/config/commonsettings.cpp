// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/commonsettings.h"

#include "config/accessrules.h"
#include "config/listenaddress.h"

#include <KLocalizedString>

#include <QLocale>
#include <QSet>

namespace CommonSettings
{
namespace
{
// Case-insensitive equality with a Latin-1 word, so that "allow", "Allow" and "ALLOW" count alike;
// directive, policy and operation names are compared this way throughout.
bool is(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Addresses that only this machine reaches: its names, the whole loopback network and the
// domain socket.
bool isLocalHost(const QString &host)
{
    return is(host, "localhost") || host.startsWith(QLatin1String("127.")) || host.startsWith(QLatin1Char('/')) || host == QLatin1String("[::1]")
        || host == QLatin1String("::1");
}

// Allow values often carry stray spaces, so the value is trimmed before the host test.
bool isLocalAllow(const QString &value)
{
    return isLocalHost(value.trimmed());
}

// The host part of a listen entry; empty for a bare port, which means every address.
QString listenHost(const QString &address)
{
    QString host;
    int port = 0;
    // splitListenEntry fills both host and port; only the host is kept here.
    splitListenEntry(address, &host, &port);
    return host;
}

// The non-const lookups iterate the list as non-const, which detaches it from its copies:
// what is changed through the pointer changes this list alone.
ConfigNode *findLocation(QList<ConfigNode> &locations, const QString &path)
{
    // Matches the location path exactly and case-sensitively. The pointer stays valid only until
    // the list itself changes, for example when an append makes it reallocate.
    for (ConfigNode &location : locations) {
        if (location.value() == path) {
            return &location;
        }
    }
    return nullptr;
}

const ConfigNode *findLocation(const QList<ConfigNode> &locations, const QString &path, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    for (const ConfigNode &location : locations) {
        if (location.value().compare(path, sensitivity) == 0) {
            return &location;
        }
    }
    return nullptr;
}

// The Allow values of a block that reach beyond this machine.
QStringList remoteAllows(const ConfigNode &block)
{
    // Local Allow lines are left out, so a location with only "Allow localhost" gives an empty
    // list.
    QStringList values;
    for (const ConfigNode &child : block.childNodes()) {
        if (is(child.name(), "Allow") && !isLocalAllow(child.value())) {
            QString value = child.value().trimmed();
            // "Allow from all" is the Apache spelling the scheduler also reads.
            if (value.startsWith(QLatin1String("from "), Qt::CaseInsensitive)) {
                value = value.mid(5).trimmed();
            }
            values << value;
        }
    }
    return values;
}

// Any Deny line counts, whatever its value.
bool hasDeny(const ConfigNode &block)
{
    for (const ConfigNode &child : block.childNodes()) {
        if (is(child.name(), "Deny")) {
            return true;
        }
    }
    return false;
}

// A rule the switches cannot express: particular networks or hosts, or Deny lines.
bool isParticular(const ConfigNode *location)
{
    // A location that does not exist has no rule worth keeping, so it is not particular.
    if (!location) {
        return false;
    }
    const QStringList allows = remoteAllows(*location);
    for (const QString &value : allows) {
        if (!is(value, "all") && !is(value, "@LOCAL")) {
            return true;
        }
    }
    return hasDeny(*location);
}

// Returns the first Policy whose value is "default" in any case. Only the value is compared, not
// the node's name.
ConfigNode *defaultPolicy(QList<ConfigNode> &policies)
{
    for (ConfigNode &policy : policies) {
        if (is(policy.value(), "default")) {
            return &policy;
        }
    }
    return nullptr;
}

const ConfigNode *defaultPolicy(const QList<ConfigNode> &policies)
{
    for (const ConfigNode &policy : policies) {
        if (is(policy.value(), "default")) {
            return &policy;
        }
    }
    return nullptr;
}

QStringList words(const QString &value)
{
    // simplified() collapses runs of white space, so a split on single spaces is enough: "
    // Cancel-Job   Hold-Job " gives ["Cancel-Job", "Hold-Job"].
    return value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isLimit(const ConfigNode &node)
{
    // A directive line named Limit without a block does not count; the node must be a block.
    return node.isBlock() && (is(node.name(), "Limit") || is(node.name(), "LimitExcept"));
}

// Only the exact word "Cancel-Job" counts here. "All" and "Cancel-Current-Job" do not.
bool namesCancelJob(const ConfigNode &limit)
{
    const QStringList names = words(limit.value());
    return std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
        return is(name, "Cancel-Job");
    });
}

// Gives a location exactly the rule "Order allow,deny" plus `allow` (none when empty), as
// libcups writes it; the location's other lines and every comment stay.
void setRule(ConfigNode &location, const QString &allow)
{
    const QStringList current = remoteAllows(location);
    QString order;
    // When a location has several Order lines, the loop keeps the last one.
    for (const ConfigNode &child : location.childNodes()) {
        if (is(child.name(), "Order")) {
            order = child.value();
        }
    }
    // Local Allow lines are ignored in this comparison. For example, "Order allow,deny" with
    // "Allow @LOCAL", asked for "@LOCAL", counts as already the same and the location is left as
    // it is.
    const bool sameAllow = allow.isEmpty() ? current.isEmpty() : (current.size() == 1 && current.first().compare(allow, Qt::CaseInsensitive) == 0);
    // Spaces are removed from the Order value, so "allow, deny" still matches "allow,deny".
    const bool same = sameAllow && !hasDeny(location) && is(order.remove(QLatin1Char(' ')), "allow,deny");
    if (same) {
        return;
    }
    QList<ConfigNode> &children = location.childNodes();
    int insertAt = -1;
    // Walking backwards keeps the indexes still to be visited valid while lines are removed.
    // insertAt ends at the lowest removed index, so the new rule goes where the first old rule
    // line stood. Local Allow lines are removed too.
    for (int i = children.size() - 1; i >= 0; --i) {
        const ConfigNode &child = children.at(i);
        if (is(child.name(), "Allow") || is(child.name(), "Deny") || is(child.name(), "Order")) {
            insertAt = i;
            location.removeChildNodeAt(i);
        }
    }
    QList<ConfigNode> rule{ConfigNode(QStringLiteral("Order"), QStringLiteral("allow,deny"), true)};
    if (!allow.isEmpty()) {
        rule << ConfigNode(QStringLiteral("Allow"), allow, true);
    }
    if (insertAt < 0) {
        // Before the first nested block, where a directive reads best.
        insertAt = 0;
        while (insertAt < children.size() && !children.at(insertAt).isBlock()) {
            ++insertAt;
        }
    }
    // Keeps the insertion index within the list after the removals.
    insertAt = std::min(insertAt, int(children.size()));
    for (int i = 0; i < rule.size(); ++i) {
        children.insert(insertAt + i, rule.at(i));
    }
    // Marks the node as a block explicitly, because isBlock() is otherwise true only while the
    // node has children.
    location.setBlock(true);
}

ConfigNode newLocation(const QString &path)
{
    ConfigNode location(QStringLiteral("Location"), path, true);
    location.setBlock(true);
    // "/" and "/admin" are created without authentication lines. Any other new path, such as
    // "/admin/conf", requires a user of the system group.
    if (path != QLatin1String("/") && path != QLatin1String("/admin")) {
        location.addChildNode(ConfigNode(QStringLiteral("AuthType"), QStringLiteral("Default"), true));
        location.addChildNode(ConfigNode(QStringLiteral("Require"), QStringLiteral("user @SYSTEM"), true));
    }
    return location;
}

void ensureRule(QList<ConfigNode> &locations, const QString &path, const QString &allow)
{
    ConfigNode *location = findLocation(locations, path);
    if (!location) {
        locations.append(newLocation(path));
        // append() may have moved the list's elements, so the pointer is taken anew from last().
        location = &locations.last();
    }
    setRule(*location, allow);
}

// Restricts cancelling to the job's owner or the system group. write() inserts this block when
// "cancel any job" is switched off.
ConfigNode cancelLimit()
{
    ConfigNode limit(QStringLiteral("Limit"), QStringLiteral("Cancel-Job"), true);
    limit.setBlock(true);
    limit.addChildNode(ConfigNode(QStringLiteral("Order"), QStringLiteral("deny,allow"), true));
    limit.addChildNode(ConfigNode(QStringLiteral("Require"), QStringLiteral("user @OWNER @SYSTEM"), true));
    return limit;
}

// The policy the web interface appends when a file has none named "default".
ConfigNode fallbackPolicy()
{
    const QByteArray text =
        "<Policy default>\n"
        "  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription "
        "Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job "
        "CUPS-Move-Job>\n"
        "    Require user @OWNER @SYSTEM\n"
        "    Order deny,allow\n"
        "  </Limit>\n"
        "  <Limit Pause-Printer Resume-Printer Set-Printer-Attributes Enable-Printer Disable-Printer Pause-Printer-After-Current-Job "
        "Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer "
        "Promote-Job Schedule-Job-After CUPS-Add-Printer CUPS-Delete-Printer CUPS-Add-Class CUPS-Delete-Class CUPS-Accept-Jobs "
        "CUPS-Reject-Jobs CUPS-Set-Default CUPS-Add-Device CUPS-Delete-Device>\n"
        "    AuthType Default\n"
        "    Require user @SYSTEM\n"
        "    Order deny,allow\n"
        "  </Limit>\n"
        "  <Limit All>\n"
        "    Order deny,allow\n"
        "  </Limit>\n"
        "</Policy>\n";
    // Parsing through fromData also replaces this thread's lastError and lastInvalidLines. The
    // text opens with "<Policy default>", so the first child is that block; the trailing empty
    // line is a later child.
    return ConfigNode::fromData(text).childNodes().first();
}

void setUserCancelAny(ConfigNode &policy, bool on)
{
    // The walk goes backwards over the children. Each limit that names Cancel-Job loses that word,
    // and a limit left with no other operation is removed entirely. place ends at the lowest such
    // index, or just after it when the limit stays.
    QList<ConfigNode> &children = policy.childNodes();
    int place = -1;
    for (int i = children.size() - 1; i >= 0; --i) {
        ConfigNode &limit = children[i];
        if (!isLimit(limit) || !namesCancelJob(limit)) {
            continue;
        }
        place = i;
        QStringList names = words(limit.value());
        names.erase(std::remove_if(names.begin(),
                                   names.end(),
                                   [](const QString &name) {
                                       return is(name, "Cancel-Job");
                                   }),
                    names.end());
        if (names.isEmpty()) {
            policy.removeChildNodeAt(i);
        } else {
            limit.setValue(names.join(QLatin1Char(' ')));
            // For example, "<Limit Cancel-Job CUPS-Move-Job>" at index 2 keeps "CUPS-Move-Job",
            // and the new Cancel-Job limit would then go at index 3, right after it.
            place = i + 1;
        }
    }
    // Switched on, Cancel-Job is simply no longer named, so the policy's other limits, such as a
    // catch-all, decide who may cancel.
    if (on) {
        return;
    }
    if (place < 0) {
        // Before the catch-all limit, which would otherwise be read for Cancel-Job first.
        place = children.size();
        for (int i = 0; i < children.size(); ++i) {
            if (isLimit(children.at(i)) && words(children.at(i).value()).contains(QStringLiteral("All"), Qt::CaseInsensitive)) {
                place = i;
                break;
            }
        }
    }
    // Keeps the insertion index within the list, which removals may have shortened.
    children.insert(std::min(place, int(children.size())), cancelLimit());
}
}

namespace
{
// What the switches write: the local network or everyone, nothing kept out.
bool isSwitchRule(const AccessRules::Reach &reach)
{
    return reach.except.isEmpty() && (reach.everyone || (reach.hosts.size() == 1 && is(reach.hosts.first(), "@LOCAL")));
}

// The resources of administration: the operations, the configuration read and written,
// the logs and whatever other location the file has under /admin.
struct AdminResource {
    QString path;
    // The HTTP method whose access is checked for the path.
    QString method;
    // The name used in the summary. It is empty for the "/admin" operations, which belong to the
    // first group and are never listed by name.
    QString label;
};

QList<AdminResource> adminResources(const QList<ConfigNode> &locations)
{
    QList<AdminResource> resources{
        {QStringLiteral("/admin"), QStringLiteral("POST"), QString()},
        {QStringLiteral("/admin/conf"), QStringLiteral("GET"), i18n("reading the configuration")},
        {QStringLiteral("/admin/conf"), QStringLiteral("PUT"), i18n("changing the configuration")},
        {QStringLiteral("/admin/log"), QStringLiteral("GET"), i18n("the logs")},
    };
    const QStringList paths = AccessRules::adminPaths(locations);
    for (const QString &path : paths) {
        // Any other path from AccessRules::adminPaths is checked for GET and labelled with the
        // path itself.
        if (path != QLatin1String("/admin") && path != QLatin1String("/admin/conf") && path != QLatin1String("/admin/log")) {
            resources.append({path, QStringLiteral("GET"), path});
        }
    }
    return resources;
}

QString printingWords(const Parts &parts, bool remote)
{
    using AccessRules::words;
    // Read once: a server may have a location for each of thousands of queues.
    const AccessRules::Locations locations(parts.locations);
    // The lambda ignores its list and asks the already-read locations, so the calls keep the shape
    // of AccessRules::reach.
    const auto reach = [&locations](const QList<ConfigNode> &, const QString &path, const QString &method) {
        return locations.reach(path, method);
    };
    // Who may submit to printers is the baseline. Each later part is added only where it differs
    // from it.
    const QString printers = words(reach(parts.locations, QStringLiteral("/printers"), QStringLiteral("POST")), remote);
    QStringList text{printers};
    const QString classes = words(reach(parts.locations, QStringLiteral("/classes"), QStringLiteral("POST")), remote);
    if (classes != printers) {
        text << i18n("classes: %1", classes);
    }
    // Queues with a location of their own.
    for (const ConfigNode &location : parts.locations) {
        const QString path = location.value();
        // The path must be longer than ten characters, which for "/printers/" means a queue name
        // follows it.
        if (path.size() > 10 && (path.startsWith(QLatin1String("/printers/")) || path.startsWith(QLatin1String("/classes/")))) {
            const QString queue = words(reach(parts.locations, path, QStringLiteral("POST")), remote);
            // The same path listed twice would otherwise add the same text twice.
            if (queue != printers && !text.contains(i18nc("a resource or queue, and who may reach it", "%1: %2", path, queue))) {
                text << i18nc("a resource or queue, and who may reach it", "%1: %2", path, queue);
            }
        }
    }
    const QString pages = words(reach(parts.locations, QStringLiteral("/"), QStringLiteral("GET")), remote);
    if (pages != printers) {
        text << i18n("the printer lists and web pages: %1", pages);
    }
    return text.join(QStringLiteral("; "));
}

QString adminWords(const Parts &parts, bool remote)
{
    // Resources that the same rule governs are named together.
    QList<QPair<QString, QStringList>> groups;
    const QList<AdminResource> resources = adminResources(parts.locations);
    for (const AdminResource &resource : resources) {
        const QString who = AccessRules::words(AccessRules::reach(parts.locations, resource.path, resource.method), remote);
        // Groups keep the order in which their phrase first appears. The first group always holds
        // the "/admin" POST resource.
        auto group = std::find_if(groups.begin(), groups.end(), [&who](const QPair<QString, QStringList> &each) {
            return each.first == who;
        });
        if (group == groups.end()) {
            groups.append({who, {}});
            group = groups.end() - 1;
        }
        if (!resource.label.isEmpty()) {
            group->second << resource.label;
        }
    }
    QStringList text;
    for (const auto &group : qAsConst(groups)) {
        QStringList labels = group.second;
        // When reading and writing the configuration share a rule, they are merged. For example,
        // ["reading the configuration", "changing the configuration"] becomes ["the
        // configuration"].
        const int reading = labels.indexOf(i18n("reading the configuration"));
        const int changing = labels.indexOf(i18n("changing the configuration"));
        if (reading >= 0 && changing >= 0) {
            labels[reading] = i18n("the configuration");
            labels.removeAt(changing);
        }
        // The first group states just who may administer. Later groups name their resources,
        // giving for example "this computer only; the logs: the local network".
        text << (text.isEmpty() ? group.first : i18nc("a resource or queue, and who may reach it", "%1: %2", AccessRules::joined(labels), group.first));
    }
    return text.join(QStringLiteral("; "));
}

// The Allow values of the rule that reach beyond what the switches write.
QStringList particularHosts(const AccessRules::Reach &reach)
{
    QStringList hosts;
    for (const QString &host : reach.hosts) {
        if (!is(host, "@LOCAL")) {
            hosts << host;
        }
    }
    for (const QString &host : reach.except) {
        hosts << i18n("not %1", host);
    }
    return hosts;
}
}

QString accessSummary(const Parts &parts)
{
    const bool remote = hasRemoteAccess(parts.listen);
    const QString summary = i18n("Printing allowed from: %1. Administration: %2.", printingWords(parts, remote), adminWords(parts, remote));
    // Sharing off, yet the network may print: say which switch keeps it so.
    const AccessRules::Reach printing = AccessRules::reach(parts.locations, QStringLiteral("/printers"), QStringLiteral("POST"));
    // The note is added only when the file states that Browsing is off, the server still listens
    // remotely and printing reaches beyond this machine.
    if (parts.browsingKnown && !parts.browsing && remote && !printing.isLocalOnly()) {
        // With sharing off, the note names printing from the Internet when that switch reads as
        // on, and remote administration otherwise.
        const bool any = read(RemoteAny, parts).state == Qt::Checked;
        return i18n("%1 Printers are not shared, but other computers can still print: %2 keeps the server open to them.",
                    summary,
                    any ? i18n("printing from the Internet") : i18n("remote administration"));
    }
    return summary;
}

bool hasRemoteAccess(const QList<ListenEntry> &listen)
{
    for (const ListenEntry &entry : listen) {
        // Encrypted entries are not counted. A bare port has an empty host and counts as remote,
        // while "localhost:631" does not.
        if (!entry.ssl && !isLocalHost(listenHost(entry.address))) {
            return true;
        }
    }
    return false;
}

State read(Switch which, const Parts &parts)
{
    const bool remote = hasRemoteAccess(parts.listen);
    const ConfigNode *root = findLocation(parts.locations, QStringLiteral("/"));
    switch (which) {
    case SharePrinters: {
        // Without a Browsing line, the shared state cannot be read from the file.
        if (!parts.browsingKnown) {
            return {Qt::PartiallyChecked, i18n("The file does not say whether printers are shared (it has no Browsing line); the scheduler's build decides.")};
        }
        const AccessRules::Reach printing = AccessRules::reach(parts.locations, QStringLiteral("/printers"), QStringLiteral("POST"));
        const QStringList particular = particularHosts(printing);
        // The rules name other hosts that cannot reach the server, because it listens only on this
        // computer.
        if (parts.browsing && !remote && !particular.isEmpty()) {
            return {Qt::PartiallyChecked,
                    i18n("The rules for printing also allow %1, but the server listens on this computer only.", AccessRules::joined(particular))};
        }
        if (remote && parts.browsing && !printing.isLocalOnly() && !isSwitchRule(printing) && !particular.isEmpty()) {
            return {Qt::PartiallyChecked, i18n("The rules for printing also name %1; this switch cannot show that.", AccessRules::joined(particular))};
        }
        // Checked needs both remote listening and Browsing on. Either one alone reads as off.
        return {remote && parts.browsing ? Qt::Checked : Qt::Unchecked, QString()};
    }
    case RemoteAny: {
        // The Internet box reads the location "/" alone: an "Allow all" there.
        const bool any = root && AccessRules::allowsAll(*root);
        return {any ? Qt::Checked : Qt::Unchecked, QString()};
    }
    case RemoteAdmin: {
        // A server that does not listen remotely cannot be administered remotely, whatever the
        // locations allow.
        if (!remote) {
            return {Qt::Unchecked, QString()};
        }
        // Every administrative resource, by the rule that governs it.
        int open = 0;
        int closed = 0;
        QStringList particular;
        const QList<AdminResource> resources = adminResources(parts.locations);
        for (const AdminResource &resource : resources) {
            const AccessRules::Reach reach = AccessRules::reach(parts.locations, resource.path, resource.method);
            // Each resource is counted as closed, open or particular; particular ones go into
            // neither count.
            if (reach.isLocalOnly()) {
                ++closed;
            } else if (isSwitchRule(reach)) {
                ++open;
            } else {
                particular << particularHosts(reach);
            }
        }
        // Several resources often share one rule, so the same host would otherwise be named
        // several times.
        particular.removeDuplicates();
        if (!particular.isEmpty()) {
            return {
                Qt::PartiallyChecked,
                i18n("The rules for administration name particular networks or hosts (%1); this switch cannot show that.", AccessRules::joined(particular))};
        }
        // For example, "/admin" allowing @LOCAL while "/admin/conf" stays local-only gives open 1
        // and closed 3, so the switch reads as partial.
        if (open > 0 && closed > 0) {
            return {Qt::PartiallyChecked, i18n("Some administrative locations let other computers in and some do not.")};
        }
        return {open > 0 ? Qt::Checked : Qt::Unchecked, QString()};
    }
    case UserCancelAny: {
        const ConfigNode *policy = defaultPolicy(parts.policies);
        if (!policy) {
            return {Qt::PartiallyChecked, i18n("The file has no policy named \"default\"; the scheduler then uses a built-in one.")};
        }
        // Any Require in a limit that covers Cancel-Job restricts who may cancel.
        for (const ConfigNode &limit : policy->childNodes()) {
            if (!isLimit(limit)) {
                continue;
            }
            const QStringList names = words(limit.value());
            // A limit naming "All" also covers Cancel-Job. LimitExcept blocks are checked in the
            // same way.
            const bool covers = std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
                return is(name, "Cancel-Job") || is(name, "All");
            });
            if (!covers) {
                continue;
            }
            for (const ConfigNode &child : limit.childNodes()) {
                if (is(child.name(), "Require")) {
                    return {Qt::Unchecked, QString()};
                }
            }
        }
        // The policy fallbackPolicy builds reads as checked. None of its limits names Cancel-Job
        // exactly, since "Cancel-Current-Job" is a different word, and its Limit All has no
        // Require.
        return {Qt::Checked, QString()};
    }
    case DebugLogging:
        // Any level starting with "debug" counts, so both "debug" and "debug2" read as checked.
        return {parts.logLevel.startsWith(QLatin1String("debug"), Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked, QString()};
    }
    // A value outside the enum gives an unchecked state with no reason.
    return {};
}

Outcome write(Switch which, bool on, Parts &parts, int port, const QString &previousLogLevel, bool addDefaultPolicy)
{
    if (which == DebugLogging) {
        // Switching off goes back to the level held before debugging, or to "warn" when none is
        // known.
        parts.logLevel = on ? QStringLiteral("debug") : (previousLogLevel.isEmpty() ? QStringLiteral("warn") : previousLogLevel);
        return Outcome::Done;
    }
    if (which == UserCancelAny) {
        ConfigNode *policy = defaultPolicy(parts.policies);
        if (!policy) {
            // Parts stays unchanged, so the caller can ask the user and then call again with
            // addDefaultPolicy.
            if (!addDefaultPolicy) {
                return Outcome::NeedsDefaultPolicy;
            }
            parts.policies.append(fallbackPolicy());
            policy = &parts.policies.last();
        }
        setUserCancelAny(*policy, on);
        return Outcome::Done;
    }

    // The three remote switches share the listen entries and the rule of "/": both follow
    // what all three say once this one is set. A switch left partial is not read as on.
    bool share = read(SharePrinters, parts).state == Qt::Checked;
    bool any = read(RemoteAny, parts).state == Qt::Checked;
    bool admin = read(RemoteAdmin, parts).state == Qt::Checked;
    // Taken before any rule is rewritten, so that particular rules set by hand survive switches
    // that do not own them.
    const bool rootParticular = isParticular(findLocation(parts.locations, QStringLiteral("/")));
    const bool adminParticular = isParticular(findLocation(parts.locations, QStringLiteral("/admin")));
    (which == SharePrinters ? share : which == RemoteAny ? any : admin) = on;
    if (which == SharePrinters && !on && !findLocation(parts.locations, QStringLiteral("/admin"))) {
        // Administration open only through the rule of "/" is not a switch of its own (cupsctl
        // reads remote administration from /admin alone): it closes with "/", as
        // cupsctl --no-share-printers closes it.
        admin = false;
    }

    if (which == SharePrinters) {
        parts.browsing = on;
        parts.browsingKnown = true;
    }
    const bool remote = share || any || admin;
    // Listen entries change only when remote access starts or stops, so a switch that leaves it
    // unchanged keeps them as they are.
    if (remote != hasRemoteAccess(parts.listen)) {
        QList<ListenEntry> listen;
        bool added = false;
        for (const ListenEntry &entry : qAsConst(parts.listen)) {
            // Sockets and encrypted addresses are not the switches'.
            if (entry.ssl || entry.address.startsWith(QLatin1Char('/'))) {
                listen << entry;
            } else if (!added) {
                listen << ListenEntry{remote ? QStringLiteral("*:%1").arg(port) : QStringLiteral("localhost:%1").arg(port), false};
                added = true;
            }
        }
        // With no plain entry to replace, the new address goes first.
        if (!added) {
            listen.prepend(ListenEntry{remote ? QStringLiteral("*:%1").arg(port) : QStringLiteral("localhost:%1").arg(port), false});
        }
        parts.listen = listen;
    }

    // "all" when Internet printing is on, otherwise the local network.
    const QString reach = any ? QStringLiteral("all") : QStringLiteral("@LOCAL");
    // With no remote access, the allow is empty and only the "Order allow,deny" line is written.
    if (which == RemoteAny || !rootParticular) {
        ensureRule(parts.locations, QStringLiteral("/"), remote ? reach : QString());
    }
    // Setting Internet printing while administration is on also widens or narrows the
    // administrative rules, unless "/admin" holds a particular rule.
    if (which == RemoteAdmin || (which == RemoteAny && admin && !adminParticular)) {
        // Every administrative location, as cupsctl --remote-admin writes them, and any other
        // the file has under /admin, so that no rule of administration is left behind.
        const QStringList paths = AccessRules::adminPaths(parts.locations);
        for (const QString &path : paths) {
            // Any path named by adminPaths that the list lacks is appended by ensureRule.
            ensureRule(parts.locations, path, admin ? reach : QString());
        }
    }
    return Outcome::Done;
}
}
