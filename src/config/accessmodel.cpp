// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/accessmodel.h"

#include <QHash>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>

namespace
{
using Address = std::array<quint32, 4>;

// The scheduler's own notion of white space (_cups_isspace).
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Case-insensitive comparison of the whole text with word.
bool is(const QByteArray &text, const char *word)
{
    return qstricmp(text.constData(), word) == 0;
}

// Case-insensitive prefix test: "denyfoo" counts as starting with "deny".
bool startsWith(const QByteArray &text, const char *word)
{
    return qstrnicmp(text.constData(), word, uint(qstrlen(word))) == 0;
}

// One directive as cupsFileGetConf hands it to the scheduler.
struct Line {
    // Counted over every line read, blank and comment lines included, starting at 1.
    int number = 0;
    QByteArray name;
    QByteArray value;
    // False when the directive has nothing after its name, or when a "<..." block opener lacks its
    // closing ">".
    bool hasValue = false;
};

// The lines of a file as libcups reads them: a line ends at LF, CR LF or a lone CR, or after
// 2,047 bytes; only the first "#" counts ("\#" there is a plain "#" and nothing after it
// starts a comment); a directive ends at the first white space.
QList<Line> readLines(const QByteArray &bytes)
{
    QList<Line> lines;
    int number = 0;
    int at = 0;
    const int size = bytes.size();
    while (at < size) {
        QByteArray buffer;
        // A line longer than 2,047 bytes is cut there, and the rest is read as the next line with
        // its own number.
        while (at < size && buffer.size() < 2047) {
            const char c = bytes.at(at++);
            if (c == '\n') {
                break;
            }
            // CR LF is consumed as one line end, so it does not count as two lines.
            if (c == '\r') {
                if (at < size && bytes.at(at) == '\n') {
                    ++at;
                }
                break;
            }
            buffer.append(c);
        }
        ++number;
        // cupsFileGets stops at a NUL as a C string would.
        const int nul = buffer.indexOf('\0');
        if (nul >= 0) {
            buffer.truncate(nul);
        }
        // Only the first "#" is looked at. "Name a\#b # c" keeps "Name a#b # c" whole, without the
        // backslash; "Name a # c" becomes "Name a", with the white space before the "#" trimmed
        // too.
        const int hash = buffer.indexOf('#');
        if (hash >= 0) {
            if (hash > 0 && buffer.at(hash - 1) == '\\') {
                buffer.remove(hash - 1, 1);
            } else {
                int end = hash;
                while (end > 0 && isSpace(buffer.at(end - 1))) {
                    --end;
                }
                buffer.truncate(end);
            }
        }
        // Leading white space goes. A line left empty is skipped, though its number was still
        // used.
        int start = 0;
        while (start < buffer.size() && isSpace(buffer.at(start))) {
            ++start;
        }
        buffer = buffer.mid(start);
        if (buffer.isEmpty()) {
            continue;
        }
        Line line;
        line.number = number;
        int split = 0;
        // The name runs to the first white space; the value is the rest, with white space trimmed
        // at both ends.
        while (split < buffer.size() && !isSpace(buffer.at(split))) {
            ++split;
        }
        line.name = buffer.left(split);
        int valueStart = split;
        while (valueStart < buffer.size() && isSpace(buffer.at(valueStart))) {
            ++valueStart;
        }
        if (valueStart < buffer.size()) {
            QByteArray value = buffer.mid(valueStart);
            int end = value.size();
            while (end > 0 && isSpace(value.at(end - 1))) {
                --end;
            }
            value.truncate(end);
            // For a block opener the ">" is dropped from the value: "<Location /admin>" gives name
            // "<Location" and value "/admin".
            if (line.name.startsWith('<')) {
                if (value.endsWith('>')) {
                    value.chop(1);
                    line.hasValue = true;
                    line.value = value;
                }
                // "<Location /x" without ">" is a syntax error: no value.
            } else {
                line.hasValue = true;
                line.value = value;
            }
        }
        lines.append(line);
    }
    return lines;
}

// The scheduler's get_addr_and_mask: an address or network of an Allow or Deny line.
bool addressAndMask(const QByteArray &text, Address *ip, Address *mask)
{
    // Addresses are four 32-bit words, with IPv4 in the last one. The defaults are address 0 and
    // an all-ones mask, so a bare address matches only itself.
    const char *value = text.constData();
    *ip = {0, 0, 0, 0};
    *mask = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
    // maskval points after the "/", or at the closing NUL when there is none, so it reads as empty
    // later.
    const char *maskval = strchr(value, '/');
    maskval = maskval ? maskval + 1 : value + strlen(value);
    bool inet6 = false;
    // Bracketed IPv6: up to eight 16-bit groups, with i the index of the group being read.
    if (*value == '[') {
        inet6 = true;
        const char *ptr = value + 1;
        for (int i = 0; *ptr && i < 8; i++) {
            if (*ptr == ']') {
                break;
            } else if (!strncmp(ptr, "::", 2)) {
                int j = 0;
                for (const char *ptr2 = strchr(ptr + 2, ':'); ptr2; ptr2 = strchr(ptr2 + 1, ':'), j++) { }
                i = 6 - j;
                ptr += 2;
            } else if (isdigit(*ptr & 255) && strchr(ptr + 1, '.') && i >= 6) {
                unsigned val[4] = {0, 0, 0, 0};
                const int count = sscanf(ptr, "%u.%u.%u.%u", val + 0, val + 1, val + 2, val + 3);
                for (int k = 0; k < count; k++) {
                    if (val[k] > 255) {
                        return false;
                    }
                }
                (*ip)[3] = (((((val[0] << 8) | val[1]) << 8) | val[2]) << 8) | val[3];
                if (count < 4) {
                    (*mask)[3] = (0xffffffffu << (32 - 8 * count)) & 0xffffffffu;
                }
                // With the first three parts zero, the address is treated as IPv4 from here on, so
                // a dotted mask is then accepted.
                if (!val[0] && !val[1] && !val[2]) {
                    inet6 = false;
                }
                // Steps past the dotted part; the break then leaves the group loop.
                while (isdigit(*ptr & 255) || *ptr == '.') {
                    ptr++;
                }
                break;
            } else if (isxdigit(*ptr & 255)) {
                char *end = nullptr;
                const unsigned long ipval = strtoul(ptr, &end, 16);
                ptr = end;
                if (*ptr == ':' && ptr[1] != ':') {
                    ptr++;
                }
                if (ipval > 0xffff) {
                    return false;
                }
                if (i & 1) {
                    (*ip)[i / 2] |= quint32(ipval);
                } else {
                    (*ip)[i / 2] |= quint32(ipval) << 16;
                }
            } else {
                return false;
            }
        }
        // The groups must end with "]", followed by nothing or by the "/" of a mask.
        if (*ptr != ']') {
            return false;
        }
        ptr++;
        if (*ptr && *ptr != '/') {
            return false;
        }
    } else {
        // IPv4 with fewer than four parts names a network: "10.1" reads two parts, giving
        // 0x0a010000 with mask 0xffff0000. Any part above 255 fails the whole text.
        unsigned val[4] = {0, 0, 0, 0};
        const int count = sscanf(value, "%u.%u.%u.%u", val + 0, val + 1, val + 2, val + 3);
        for (int k = 0; k < count; k++) {
            if (val[k] > 255) {
                return false;
            }
        }
        (*ip)[3] = (((((val[0] << 8) | val[1]) << 8) | val[2]) << 8) | val[3];
        if (count < 4) {
            (*mask)[3] = count <= 0 ? 0 : (0xffffffffu << (32 - 8 * count)) & 0xffffffffu;
        }
    }
    // An explicit mask replaces the defaults and starts all zero, so words it does not set are not
    // compared.
    if (*maskval) {
        *mask = {0, 0, 0, 0};
        // A dotted mask is refused after an IPv6 address and needs exactly four parts.
        if (strchr(maskval, '.')) {
            if (inet6) {
                return false;
            }
            unsigned m[4] = {0, 0, 0, 0};
            if (sscanf(maskval, "%u.%u.%u.%u", m + 0, m + 1, m + 2, m + 3) != 4) {
                return false;
            }
            // As the scheduler does it: the dotted mask lands in the last word only.
            (*mask)[3] = m[3] | ((((m[0] << 8) | m[1]) << 8) | m[2]) << 8;
        } else {
            // A prefix length is read with atoi, so text that is not a number reads as 0. Lengths
            // above the family's width fail.
            int bits = atoi(maskval);
            if (inet6) {
                if (bits > 128) {
                    return false;
                }
                // bits becomes the count of host bits, taken from the last word up. For /64 it is
                // 64: words 0 and 1 stay all ones, and words 2 and 3 become 0.
                bits = 128 - bits;
                (*mask)[0] = bits <= 96 ? 0xffffffffu : (bits >= 128 ? 0 : (0xffffffffu << (bits - 96)));
                (*mask)[1] = bits <= 64 ? 0xffffffffu : (bits >= 96 ? 0 : (0xffffffffu << (bits - 64)));
                (*mask)[2] = bits <= 32 ? 0xffffffffu : (bits >= 64 ? 0 : (0xffffffffu << (bits - 32)));
                (*mask)[3] = bits == 0 ? 0xffffffffu : (bits >= 32 ? 0 : (0xffffffffu << bits));
            } else {
                // /24 gives 0xffffff00 in the last word. The upper words stay all ones, so a
                // client matches only when its upper words are zero, as an IPv4 client's are.
                if (bits > 32) {
                    return false;
                }
                (*mask)[0] = (*mask)[1] = (*mask)[2] = 0xffffffffu;
                (*mask)[3] = bits < 32 ? (bits <= 0 ? 0 : (0xffffffffu << (32 - bits))) : 0xffffffffu;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (((*ip)[i] & ~(*mask)[i]) != 0) {
            return false;
        }
    }
    return true;
}

// A client's address as the scheduler keeps it: IPv4 in the last word.
bool clientAddress(const QString &text, Address *address, bool *v6)
{
    // White space and one pair of brackets are stripped. inet_pton then accepts only numeric text,
    // so host names return false.
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('[') && bytes.endsWith(']')) {
        bytes = bytes.mid(1, bytes.size() - 2);
    }
    in_addr v4;
    in6_addr six;
    // IPv4 lands in the last word in host byte order, with the other words zero, as addressAndMask
    // stores it.
    if (inet_pton(AF_INET, bytes.constData(), &v4) == 1) {
        *address = {0, 0, 0, ntohl(v4.s_addr)};
        *v6 = false;
        return true;
    }
    // IPv6 is split into four words, each turned to host byte order.
    if (inet_pton(AF_INET6, bytes.constData(), &six) == 1) {
        for (int i = 0; i < 4; ++i) {
            quint32 word;
            memcpy(&word, six.s6_addr + 4 * i, 4);
            (*address)[i] = ntohl(word);
        }
        *v6 = true;
        return true;
    }
    return false;
}

bool isLoopback(const Address &address, bool v6)
{
    if (v6) {
        return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 1;
    }
    return (address[3] & 0xff000000u) == 0x7f000000u;
}

// The client's host name as the scheduler sees it without name lookups.
QString hostName(const AccessModel::Client &client, const Address &address, bool v6)
{
    // Socket and loopback clients are "localhost"; others get their address text back from
    // inet_ntop, and Name masks compare against that text.
    if (client.socket || isLoopback(address, v6)) {
        return QStringLiteral("localhost");
    }
    // Zeroed so that a failed inet_ntop yields an empty name.
    char text[INET6_ADDRSTRLEN] = {0};
    if (v6) {
        in6_addr six;
        for (int i = 0; i < 4; ++i) {
            const quint32 word = htonl(address[i]);
            memcpy(six.s6_addr + 4 * i, &word, 4);
        }
        inet_ntop(AF_INET6, &six, text, sizeof(text));
    } else {
        in_addr v4;
        v4.s_addr = htonl(address[3]);
        inet_ntop(AF_INET, &v4, text, sizeof(text));
    }
    return QString::fromLatin1(text);
}

// A network of the server's own, in the scheduler's words (address and mask).
struct Interface {
    QString name;
    // Whether address and mask hold an IPv6 network; for IPv4 only the last word is used.
    bool v6 = false;
    Address address{};
    Address mask{};
};

QList<Interface> interfaces(const QList<AccessModel::Network> &networks)
{
    QList<Interface> result;
    for (const AccessModel::Network &network : networks) {
        // With no "/", left(-1) takes the whole text and the mask covers the full address width.
        const int slash = network.cidr.indexOf(QLatin1Char('/'));
        Interface each;
        each.name = network.interfaceName;
        // Entries whose address does not parse are dropped.
        if (!clientAddress(network.cidr.left(slash), &each.address, &each.v6)) {
            continue;
        }
        int bits = slash < 0 ? (each.v6 ? 128 : 32) : network.cidr.mid(slash + 1).toInt();
        // Each IPv6 word takes up to 32 of the prefix bits in turn: /72 gives {all ones, all ones,
        // 0xff000000, 0}.
        if (each.v6) {
            for (int i = 0; i < 4; ++i) {
                const int here = qBound(0, bits - 32 * i, 32);
                each.mask[i] = here == 0 ? 0 : (0xffffffffu << (32 - here));
            }
        } else {
            // A length of 0 or less gives an empty mask, and qMin caps the length at 32, so the
            // shift stays within 0 to 31.
            each.mask = {0, 0, 0, bits <= 0 ? 0 : (0xffffffffu << (32 - qMin(bits, 32)))};
            if (bits >= 32) {
                each.mask[3] = 0xffffffffu;
            }
        }
        result.append(each);
    }
    return result;
}

bool interfaceMatches(const Interface &each, const Address &ip)
{
    // An IPv4 interface compares only the last word, under its mask.
    if (!each.v6) {
        return (ip[3] & each.mask[3]) == (each.address[3] & each.mask[3]);
    }
    for (int i = 0; i < 4; ++i) {
        if ((ip[i] & each.mask[i]) != (each.address[i] & each.mask[i])) {
            return false;
        }
    }
    return true;
}

// cupsdCheckAuth: whether one of `masks` names the client; `matched` gets its line.
bool checkMasks(const Address &ip, const QString &name, const QList<Interface> &ifaces, const QList<AccessModel::Mask> &masks, int *matched)
{
    // Masks are tried in list order; the first hit wins and reports its line.
    for (const AccessModel::Mask &mask : masks) {
        bool hit = false;
        switch (mask.kind) {
        case AccessModel::Mask::Interface:
            for (const Interface &each : ifaces) {
                // "*" (from @LOCAL) takes every interface, otherwise only the interface of that
                // name. A hit is any such network that holds the client.
                if (mask.name == QLatin1String("*") || mask.name == each.name) {
                    hit = hit || interfaceMatches(each, ip);
                }
            }
            break;
        case AccessModel::Mask::Name:
            // A host name hits when it is equal, or when the mask starts with "." and ends the
            // name: ".example.com" matches "host.example.com". Both tests ignore letter case.
            hit = name.compare(mask.name, Qt::CaseInsensitive) == 0
                || (mask.name.startsWith(QLatin1Char('.')) && name.size() >= mask.name.size() && name.endsWith(mask.name, Qt::CaseInsensitive));
            break;
        // A Lost mask is kept in the list only for its line number and never hits.
        case AccessModel::Mask::Lost:
            break;
        // Every word of the client address, under the mask, must equal the stored address. "all"
        // has a zero mask and a zero address, so it always hits; "none" has a zero mask but an
        // all-ones address, so it never does.
        case AccessModel::Mask::Ip:
            hit = true;
            for (int i = 0; i < 4; ++i) {
                if ((ip[i] & mask.mask[i]) != mask.ip[i]) {
                    hit = false;
                }
            }
            break;
        }
        if (hit) {
            *matched = mask.line;
            return true;
        }
    }
    return false;
}

// Bit 4 of sharedLists means this limit copied a non-empty name list from its location; such names
// are recorded as lost lines instead of being added.
void addName(AccessModel::Rule *rule, const QByteArray &name, int line)
{
    if (rule->sharedLists & 4) {
        rule->lostLines << line;
        return;
    }
    rule->names << QString::fromUtf8(name);
}

// parse_aaa: one access line of a location or a limit; false for a line it does not know.
bool parseAccess(AccessModel::Rule *rule, const Line &line)
{
    const QByteArray &name = line.name;
    const QByteArray &value = line.value;
    // Encryption only has its value checked; it changes nothing in the rule.
    if (is(name, "Encryption")) {
        return is(value, "never") || is(value, "always") || is(value, "required") || is(value, "ifrequested");
    }
    // Prefix match, so any value beginning with "deny" selects deny-then-allow checking.
    if (is(name, "Order")) {
        if (startsWith(value, "deny")) {
            rule->orderDenyAllow = true;
        } else if (startsWith(value, "allow")) {
            rule->orderDenyAllow = false;
        } else {
            return false;
        }
        rule->lines << line.number;
        return true;
    }
    if (is(name, "Allow") || is(name, "Deny")) {
        QList<AccessModel::Mask> &masks = is(name, "Allow") ? rule->allow : rule->deny;
        int at = 0;
        while (at < value.size()) {
            if (qstrnicmp(value.constData() + at, "from", 4) == 0) {
                at += 4;
                while (at < value.size() && isSpace(value.at(at))) {
                    ++at;
                }
                if (at >= value.size()) {
                    break;
                }
            }
            int end = at;
            while (end < value.size() && !isSpace(value.at(end))) {
                ++end;
            }
            const QByteArray word = value.mid(at, end - at);
            while (end < value.size() && isSpace(value.at(end))) {
                ++end;
            }
            at = end;
            AccessModel::Mask mask;
            mask.line = line.number;
            if (is(word, "all")) {
                mask.mask = {0, 0, 0, 0};
            } else if (is(word, "none")) {
                mask.ip = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
                mask.mask = {0, 0, 0, 0};
            } else if (word.startsWith('*') || word.startsWith('.') || (!isdigit(word.at(0) & 255) && word.at(0) != '[')) {
                // cupsdAddNameMask
                QByteArray host = word;
                // Name-like words: "@LOCAL" is every local interface, and "@IF(name)" is one
                // interface named by at most the 31 characters after "@IF(", with a closing ")"
                // removed. Anything else is a host name with a leading "*" dropped, so
                // "*.example.com" becomes ".example.com".
                if (is(host, "@LOCAL")) {
                    mask.kind = AccessModel::Mask::Interface;
                    mask.name = QStringLiteral("*");
                } else if (startsWith(host, "@IF(")) {
                    QByteArray interface = host.mid(4, 31);
                    if (interface.endsWith(')')) {
                        interface.chop(1);
                    }
                    mask.kind = AccessModel::Mask::Interface;
                    mask.name = QString::fromUtf8(interface);
                } else {
                    if (host.startsWith('*')) {
                        host.remove(0, 1);
                    }
                    mask.kind = AccessModel::Mask::Name;
                    mask.name = QString::fromUtf8(host);
                }
            } else if (!addressAndMask(word, &mask.ip, &mask.mask)) {
                // "Bad netmask value": the whole line counts as unknown.
                return false;
            }
            // Where the location's list of this kind was copied into the limit, the new mask is
            // still appended, but it is marked Lost and its line recorded.
            if (rule->sharedLists & (is(name, "Allow") ? 1 : 2)) {
                mask.kind = AccessModel::Mask::Lost;
                rule->lostLines << line.number;
            }
            masks.append(mask);
        }
        return true;
    }
    if (is(name, "AuthType")) {
        // Type 0 is none, 1 basic, 2 negotiate and -1 default; -1 is resolved against
        // DefaultAuthType only when the rule is checked. Naming a type raises the level from 0 to
        // 1 but never lowers a higher level.
        if (is(value, "none")) {
            rule->type = 0;
            rule->level = 0;
        } else if (is(value, "basic") || is(value, "default") || is(value, "negotiate")) {
            rule->type = is(value, "basic") ? 1 : is(value, "default") ? -1 : 2;
            if (rule->level == 0) {
                rule->level = 1;
            }
        } else {
            return false;
        }
        rule->lines << line.number;
        return true;
    }
    if (is(name, "AuthClass")) {
        // Level 1 lets in a named or valid user, level 2 requires group membership; "system" also
        // adds the @SYSTEM name.
        if (is(value, "anonymous")) {
            rule->type = 0;
            rule->level = 0;
        } else if (is(value, "user")) {
            rule->level = 1;
        } else if (is(value, "group")) {
            rule->level = 2;
        } else if (is(value, "system")) {
            rule->level = 2;
            addName(rule, "@SYSTEM", line.number);
        } else {
            return false;
        }
        rule->lines << line.number;
        return true;
    }
    if (is(name, "AuthGroupName")) {
        // The whole value is added as one name, white space included.
        addName(rule, value, line.number);
        rule->lines << line.number;
        return true;
    }
    if (is(name, "Require")) {
        // The first word is the kind. The single character after it is skipped, and the loop skips
        // any further white space.
        int at = 0;
        while (at < value.size() && !isSpace(value.at(at))) {
            ++at;
        }
        const QByteArray kind = value.left(at);
        if (at < value.size()) {
            ++at;
        }
        // valid-user and user both set level 1, and any names that follow are users or @groups;
        // group sets level 2, and the names are groups.
        if (is(kind, "valid-user") || is(kind, "user")) {
            rule->level = 1;
        } else if (is(kind, "group")) {
            rule->level = 2;
        } else {
            return false;
        }
        while (at < value.size()) {
            while (at < value.size() && isSpace(value.at(at))) {
                ++at;
            }
            if (at >= value.size()) {
                // The scheduler adds an empty name after trailing white space that the
                // reader kept; names never end in white space here, so nothing to add.
                break;
            }
            int end;
            QByteArray word;
            // A name in single or double quotes may hold white space, and an unclosed quote takes
            // the rest of the value. Require user @SYSTEM "a b" adds "@SYSTEM" and "a b".
            if (value.at(at) == '"' || value.at(at) == '\'') {
                const char quote = value.at(at);
                end = at + 1;
                while (end < value.size() && value.at(end) != quote) {
                    ++end;
                }
                word = value.mid(at + 1, end - at - 1);
            } else {
                end = at;
                while (end < value.size() && !isSpace(value.at(end))) {
                    ++end;
                }
                word = value.mid(at, end - at);
            }
            // Steps over the closing quote or the white-space character that ended the name.
            if (end < value.size()) {
                ++end;
            }
            addName(rule, word, line.number);
            at = end;
            while (at < value.size() && isSpace(value.at(at))) {
                ++at;
            }
        }
        rule->lines << line.number;
        return true;
    }
    if (is(name, "Satisfy")) {
        if (is(value, "all")) {
            rule->satisfyAll = true;
        } else if (is(value, "any")) {
            rule->satisfyAll = false;
        } else {
            return false;
        }
        rule->lines << line.number;
        return true;
    }
    // Any other directive is unknown to a location or a limit.
    return false;
}

// The operation names the scheduler reads in a policy's <Limit> (libcups' ippOpValue: any
// letter case, "0x" and a hexadecimal code, and a few older names); 0 is "All".
int operationCode(const QByteArray &name)
{
    // Only a lower-case "0x" prefix is read as a code; everything else goes through the table,
    // matched without regard to case.
    if (name.startsWith("0x")) {
        return int(strtol(name.constData() + 2, nullptr, 16));
    }
    // Several entries share a code: an older name maps to the same operation as its current one.
    static const struct {
        const char *name;
        int code;
    } names[] = {
        {"Print-Job", 0x0002},
        {"Print-URI", 0x0003},
        {"Validate-Job", 0x0004},
        {"Create-Job", 0x0005},
        {"Send-Document", 0x0006},
        {"Send-URI", 0x0007},
        {"Cancel-Job", 0x0008},
        {"Get-Job-Attributes", 0x0009},
        {"Get-Jobs", 0x000a},
        {"Get-Printer-Attributes", 0x000b},
        {"Hold-Job", 0x000c},
        {"Release-Job", 0x000d},
        {"Restart-Job", 0x000e},
        {"Pause-Printer", 0x0010},
        {"Resume-Printer", 0x0011},
        {"Purge-Jobs", 0x0012},
        {"Set-Printer-Attributes", 0x0013},
        {"Set-Job-Attributes", 0x0014},
        {"Get-Printer-Supported-Values", 0x0015},
        {"Create-Printer-Subscriptions", 0x0016},
        {"Create-Job-Subscriptions", 0x0017},
        {"Get-Subscription-Attributes", 0x0018},
        {"Get-Subscriptions", 0x0019},
        {"Renew-Subscription", 0x001a},
        {"Cancel-Subscription", 0x001b},
        {"Get-Notifications", 0x001c},
        {"(Send-Notifications)", 0x001d},
        {"Get-Resource-Attributes", 0x001e},
        {"(Get-Resource-Data)", 0x001f},
        {"Get-Resources", 0x0020},
        {"(Get-Printer-Support-Files)", 0x0021},
        {"Enable-Printer", 0x0022},
        {"Disable-Printer", 0x0023},
        {"Pause-Printer-After-Current-Job", 0x0024},
        {"Hold-New-Jobs", 0x0025},
        {"Release-Held-New-Jobs", 0x0026},
        {"Deactivate-Printer", 0x0027},
        {"Activate-Printer", 0x0028},
        {"Restart-Printer", 0x0029},
        {"Shutdown-Printer", 0x002a},
        {"Startup-Printer", 0x002b},
        {"Reprocess-Job", 0x002c},
        {"Cancel-Current-Job", 0x002d},
        {"Suspend-Current-Job", 0x002e},
        {"Resume-Job", 0x002f},
        {"Promote-Job", 0x0030},
        {"Schedule-Job-After", 0x0031},
        {"Cancel-Document", 0x0033},
        {"Get-Document-Attributes", 0x0034},
        {"Get-Documents", 0x0035},
        {"Delete-Document", 0x0036},
        {"Set-Document-Attributes", 0x0037},
        {"Cancel-Jobs", 0x0038},
        {"Cancel-My-Jobs", 0x0039},
        {"Resubmit-Job", 0x003a},
        {"Close-Job", 0x003b},
        {"Identify-Printer", 0x003c},
        {"Validate-Document", 0x003d},
        {"Add-Document-Images", 0x003e},
        {"Acknowledge-Document", 0x003f},
        {"Acknowledge-Identify-Printer", 0x0040},
        {"Acknowledge-Job", 0x0041},
        {"Fetch-Document", 0x0042},
        {"Fetch-Job", 0x0043},
        {"Get-Output-Device-Attributes", 0x0044},
        {"Update-Active-Jobs", 0x0045},
        {"Deregister-Output-Device", 0x0046},
        {"Update-Document-Status", 0x0047},
        {"Update-Job-Status", 0x0048},
        {"Update-Output-Device-Attributes", 0x0049},
        {"Get-Next-Document-Data", 0x004a},
        {"Allocate-Printer-Resources", 0x004b},
        {"Create-Printer", 0x004c},
        {"Deallocate-Printer-Resources", 0x004d},
        {"Delete-Printer", 0x004e},
        {"Get-Printers", 0x004f},
        {"Shutdown-One-Printer", 0x0050},
        {"Startup-One-Printer", 0x0051},
        {"Cancel-Resource", 0x0052},
        {"Create-Resource", 0x0053},
        {"Install-Resource", 0x0054},
        {"Send-Resource-Data", 0x0055},
        {"Set-Resource-Attributes", 0x0056},
        {"Create-Resource-Subscriptions", 0x0057},
        {"Create-System-Subscriptions", 0x0058},
        {"Disable-All-Printers", 0x0059},
        {"Enable-All-Printers", 0x005a},
        {"Get-System-Attributes", 0x005b},
        {"Get-System-Supported-Values", 0x005c},
        {"Pause-All-Printers", 0x005d},
        {"Pause-All-Printers-After-Current-Job", 0x005e},
        {"Register-Output-Device", 0x005f},
        {"Restart-System", 0x0060},
        {"Resume-All-Printers", 0x0061},
        {"Set-System-Attributes", 0x0062},
        {"Shutdown-All-Printers", 0x0063},
        {"Startup-All-Printers", 0x0064},
        {"windows-ext", 0x4000},
        {"CUPS-Get-Default", 0x4001},
        {"CUPS-Get-Printers", 0x4002},
        {"CUPS-Add-Modify-Printer", 0x4003},
        {"CUPS-Delete-Printer", 0x4004},
        {"CUPS-Get-Classes", 0x4005},
        {"CUPS-Add-Modify-Class", 0x4006},
        {"CUPS-Delete-Class", 0x4007},
        {"CUPS-Accept-Jobs", 0x4008},
        {"CUPS-Reject-Jobs", 0x4009},
        {"CUPS-Set-Default", 0x400a},
        {"CUPS-Get-Devices", 0x400b},
        {"CUPS-Get-PPDs", 0x400c},
        {"CUPS-Move-Job", 0x400d},
        {"CUPS-Authenticate-Job", 0x400e},
        {"CUPS-Get-PPD", 0x400f},
        {"CUPS-Get-Document", 0x4027},
        {"CUPS-Create-Local-Printer", 0x4028},
        {"Create-Job-Subscription", 0x0017},
        {"Create-Printer-Subscription", 0x0016},
        {"CUPS-Add-Class", 0x4006},
        {"CUPS-Add-Printer", 0x4003},
    };
    for (const auto &each : names) {
        if (qstricmp(name.constData(), each.name) == 0) {
            return each.code;
        }
    }
    // Unknown names give -1, which fromData skips.
    return -1;
}

unsigned methodBit(const QByteArray &word)
{
    // Keys are upper case and matched with case, so "get" gives 0. ALL (127) covers every bit the
    // other methods use.
    static const QHash<QByteArray, unsigned> bits{
        {"ALL", 127},
        {"GET", 2},
        {"HEAD", 4},
        {"OPTIONS", 8},
        {"POST", 16},
        {"PUT", 32},
        {"TRACE", 64},
    };
    return bits.value(word, 0);
}

QList<QByteArray> words(const QByteArray &value)
{
    // Splits at each single white-space character and drops the empty pieces between runs of them.
    QList<QByteArray> result;
    int at = 0;
    while (at < value.size()) {
        int end = at;
        while (end < value.size() && !isSpace(value.at(end))) {
            ++end;
        }
        if (end > at) {
            result << value.mid(at, end - at);
        }
        at = end + 1;
    }
    return result;
}

}

namespace
{
int portNumber(const QByteArray &service)
{
    // Empty text is not a number and falls through to the name table.
    bool number = !service.isEmpty();
    for (char c : service) {
        number = number && isdigit(c & 255);
    }
    if (number) {
        // The scheduler's port is 16 bits wide: 70001 listens on 4465.
        return int(service.toLongLong() % 65536);
    }
    // Service names match without regard to case; an unknown name gives 0.
    static const QHash<QByteArray, int> names{{"ipp", 631}, {"ipps", 631}, {"http", 80}, {"https", 443}, {"printer", 515}};
    return names.value(service.toLower(), 0);
}

// get_address: the listeners one Listen, Port, SSLListen or SSLPort value gives.
QList<AccessModel::Listener> listeners(const QByteArray &value, int lineNumber)
{
    QList<AccessModel::Listener> result;
    AccessModel::Listener listener;
    listener.line = lineNumber;
    // A value starting with "/" is a local socket path, with no port.
    if (value.startsWith('/')) {
        listener.kind = AccessModel::Listener::Socket;
        listener.path = QString::fromUtf8(value);
        result << listener;
        return result;
    }
    QByteArray host;
    QByteArray service;
    // The last ":" splits host from service unless a "]" follows it, so "[::1]" alone stays a host
    // and "[::1]:8631" splits after the bracket.
    const int colon = value.lastIndexOf(':');
    if (colon >= 0 && value.indexOf(']', colon) < 0) {
        host = value.left(colon);
        service = value.mid(colon + 1);
    } else {
        // Without a usable colon, a value of digits alone is a port on every address; anything
        // else is a host on port 631.
        bool digits = true;
        for (char c : value) {
            digits = digits && isdigit(c & 255);
        }
        if (digits) {
            service = value;
        } else {
            host = value;
            service = "631";
        }
    }
    // Port 0 is kept only when written as "0"; an unknown service name yields no listener.
    listener.port = portNumber(service);
    if (listener.port == 0 && service != "0") {
        return result;
    }
    if (host.isEmpty() && colon < 0) {
        host = QByteArray();
    }
    // "*:631" or a bare "631" gives wildcard listeners for both families, IPv6 first.
    if (host == "*" || (host.isEmpty() && !(colon >= 0))) {
        AccessModel::Listener v4 = listener;
        v4.any = true;
        AccessModel::Listener v6 = listener;
        v6.kind = AccessModel::Listener::V6;
        v6.any = true;
        result << v6 << v4;
        return result;
    }
    if (host.isEmpty()) {
        // ":631": an empty host name does not resolve.
        return result;
    }
    // localhost stands for both loopback addresses, ::1 and 127.0.0.1.
    if (is(host, "localhost")) {
        AccessModel::Listener v6 = listener;
        v6.kind = AccessModel::Listener::V6;
        v6.ip = {0, 0, 0, 1};
        AccessModel::Listener v4 = listener;
        v4.ip = {0, 0, 0, 0x7f000001u};
        result << v6 << v4;
        return result;
    }
    QByteArray numeric = host;
    // A "[v1." prefix and its closing bracket, or a plain pair of brackets, are removed before
    // numeric parsing.
    if (numeric.startsWith("[v1.")) {
        numeric = numeric.mid(4);
        numeric.chop(1);
    } else if (numeric.startsWith('[') && numeric.endsWith(']')) {
        numeric = numeric.mid(1, numeric.size() - 2);
    }
    Address address;
    bool v6 = false;
    if (clientAddress(QString::fromLatin1(numeric), &address, &v6)) {
        listener.kind = v6 ? AccessModel::Listener::V6 : AccessModel::Listener::V4;
        listener.ip = address;
        listener.any = v6 ? (address == Address{0, 0, 0, 0}) : address[3] == 0;
        result << listener;
        return result;
    }
    if (numeric.contains(':') || numeric.contains('[') || numeric.contains(']')) {
        // Not an address, not a name: "Bad Listen address".
        return result;
    }
    // A host name: the model cannot look it up; it takes only clients that name it.
    listener.host = QString::fromUtf8(host);
    result << listener;
    return result;
}

QString policyKey(const QString &name)
{
    // Policy names compare without regard to case.
    return name.toLower();
}

// The operations the questions ask about, with the path a CUPS client posts them to.
const char *operationName(AccessModel::Question question)
{
    // Only the four queue questions map to an IPP operation. The rest return null, and
    // isQueueQuestion relies on that.
    switch (question) {
    case AccessModel::Question::Print:
        return "Print-Job";
    case AccessModel::Question::CancelOther:
        return "Cancel-Job";
    case AccessModel::Question::Pause:
        return "Pause-Printer";
    case AccessModel::Question::AddModify:
        return "CUPS-Add-Modify-Printer";
    default:
        return nullptr;
    }
}
}

QList<AccessModel::Question> AccessModel::allQuestions()
{
    // questionFromKey tries the questions in this order.
    return {Question::Print,
            Question::CancelOther,
            Question::Pause,
            Question::AddModify,
            Question::Web,
            Question::ConfRead,
            Question::ConfWrite,
            Question::LogRead};
}

bool AccessModel::isQueueQuestion(Question question)
{
    return operationName(question) != nullptr;
}

QString AccessModel::questionKey(Question question, const QString &queue)
{
    // Queue questions put the queue after a ":", as in "print:lp"; the others are fixed words.
    switch (question) {
    case Question::Print:
        return QStringLiteral("print:") + queue;
    case Question::CancelOther:
        return QStringLiteral("cancel-other:") + queue;
    case Question::Pause:
        return QStringLiteral("pause:") + queue;
    case Question::AddModify:
        return QStringLiteral("add-modify:") + queue;
    case Question::Web:
        return QStringLiteral("web");
    case Question::ConfRead:
        return QStringLiteral("conf-read");
    case Question::ConfWrite:
        return QStringLiteral("conf-write");
    case Question::LogRead:
        return QStringLiteral("log-read");
    }
    return QString();
}

bool AccessModel::questionFromKey(const QString &key, Question *question, QString *queue)
{
    // Splits at the first ":", so a queue name may itself hold colons.
    const int colon = key.indexOf(QLatin1Char(':'));
    const QString head = colon < 0 ? key : key.left(colon);
    *queue = colon < 0 ? QString() : key.mid(colon + 1);
    for (Question each : allQuestions()) {
        // A key matches when its head equals a question's key without the colon, and when the
        // colon is present exactly for queue questions. "print:lp" gives Print and "lp", while
        // "print" or "web:x" match nothing.
        if (questionKey(each, QString()).remove(QLatin1Char(':')) == head && isQueueQuestion(each) == (colon >= 0)) {
            *question = each;
            return true;
        }
    }
    return false;
}

QString AccessModel::Answer::text() const
{
    switch (verdict) {
    case Verdict::Allowed:
        return QStringLiteral("allowed");
    case Verdict::Refused:
        return QStringLiteral("refused");
    case Verdict::Unreachable:
        return QStringLiteral("unreachable");
    case Verdict::SignIn:
        break;
    }
    // Sign-in answers list who may sign in, or "valid-user" for anyone: names {"@staff", "bob"}
    // with Kerberos give "sign-in:kerberos:@staff,bob".
    const QString who = names.isEmpty() ? QStringLiteral("valid-user") : names.join(QLatin1Char(','));
    return (kerberos ? QStringLiteral("sign-in:kerberos:") : QStringLiteral("sign-in:")) + who;
}

AccessModel AccessModel::fromData(const QByteArray &bytes)
{
    AccessModel model;
    const QList<Line> lines = readLines(bytes);
    QHash<QString, int> locationIndex;
    QHash<QString, int> policyIndex;
    // Walks the lines once. The block parsers below advance i themselves, and the outer increment
    // then steps past the closing line.
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        if (is(line.name, "<Location") && line.hasValue) {
            // read_location: a second block of the same path goes on with the first one.
            const QString path = QString::fromUtf8(line.value);
            int parent = locationIndex.value(path, -1);
            if (parent < 0) {
                parent = model.m_locations.size();
                locationIndex.insert(path, parent);
                Rule rule;
                rule.path = path;
                model.m_locations.append(rule);
            }
            // Every opening line of the path is kept as a line of the rule.
            model.m_locations[parent].lines << line.number;
            // Index of the open <Limit> copy, or -1 while directives belong to the location
            // itself.
            int limit = -1;
            // A missing </Location> lets the block run to the end of the file.
            for (++i; i < lines.size(); ++i) {
                const Line &inner = lines.at(i);
                if (is(inner.name, "</Location>")) {
                    break;
                }
                if (is(inner.name, "<Limit") || is(inner.name, "<LimitExcept")) {
                    if (!inner.hasValue) {
                        continue;
                    }
                    // A limit starts as a copy of its location as it stands now, so directives
                    // after the limit do not reach it. sharedLists marks which of allow (1), deny
                    // (2) and names (4) were already filled.
                    Rule copy = model.m_locations.at(parent);
                    copy.sharedLists = (copy.allow.isEmpty() ? 0 : 1) | (copy.deny.isEmpty() ? 0 : 2) | (copy.names.isEmpty() ? 0 : 4);
                    copy.methods = 0;
                    copy.lines << inner.number;
                    // The methods are the bits of the words, and "ALL" sets all of them.
                    // "<LimitExcept GET>" inverts this to every bit except GET's.
                    for (const QByteArray &word : words(inner.value)) {
                        const unsigned bit = methodBit(word);
                        copy.methods = word == "ALL" ? 127u : (copy.methods | bit);
                    }
                    if (is(inner.name, "<LimitExcept")) {
                        copy.methods = 127u ^ copy.methods;
                    }
                    // The location gives up the limit's methods, so findLocation picks the limit
                    // for them: after "<Limit PUT>" the location no longer covers PUT.
                    model.m_locations[parent].methods &= ~copy.methods;
                    limit = model.m_locations.size();
                    model.m_locations.append(copy);
                } else if (is(inner.name, "</Limit>") || is(inner.name, "</LimitExcept>")) {
                    // Closing a limit sends later directives back to the location.
                    limit = -1;
                } else if (inner.hasValue) {
                    // Directives without a value are skipped; the others go to the open limit, or
                    // else to the location.
                    parseAccess(&model.m_locations[limit >= 0 ? limit : parent], inner);
                }
            }
            continue;
        }
        if (is(line.name, "<Policy") && line.hasValue) {
            const QString name = QString::fromUtf8(line.value);
            // A policy named again, in any letter case, continues the first one.
            int index = policyIndex.value(policyKey(name), -1);
            if (index < 0) {
                index = model.m_policies.size();
                policyIndex.insert(policyKey(name), index);
                model.m_policies.append(Policy{name, {}});
            }
            // Index of the open <Limit>, or -1. Directives outside a limit are not taken, and a
            // nested <Limit> reaches parseAccess, which knows no such directive.
            int op = -1;
            for (++i; i < lines.size(); ++i) {
                const Line &inner = lines.at(i);
                if (is(inner.name, "</Policy>")) {
                    break;
                }
                Policy &policy = model.m_policies[index];
                if (is(inner.name, "<Limit") && op < 0) {
                    if (!inner.hasValue) {
                        continue;
                    }
                    Rule rule;
                    rule.lines << inner.number;
                    for (const QByteArray &word : words(inner.value)) {
                        // "Bad IPP operation name": the scheduler skips the word.
                        const int code = is(word, "All") ? 0 : operationCode(word);
                        if (code >= 0) {
                            rule.operations << code;
                        }
                    }
                    // A limit whose words are all unknown becomes an "All" limit: "<Limit Foo>"
                    // gives {0}.
                    if (rule.operations.isEmpty()) {
                        rule.operations << 0;
                    }
                    op = policy.limits.size();
                    policy.limits.append(rule);
                } else if (is(inner.name, "</Limit>") && op >= 0) {
                    op = -1;
                } else if (inner.hasValue && op >= 0) {
                    parseAccess(&policy.limits[op], inner);
                }
            }
            continue;
        }
        // Top-level directives without a value are ignored.
        if (!line.hasValue) {
            continue;
        }
        if (is(line.name, "Listen") || is(line.name, "Port") || is(line.name, "SSLListen") || is(line.name, "SSLPort")) {
            const bool ssl = is(line.name, "SSLListen") || is(line.name, "SSLPort");
            // A listener equal to an earlier one in kind, address, path, host and port is dropped,
            // SSL or not, so the first line naming it wins.
            for (Listener each : listeners(line.value, line.number)) {
                each.ssl = ssl;
                const bool duplicate = std::any_of(model.m_listeners.cbegin(), model.m_listeners.cend(), [&each](const Listener &other) {
                    return other.kind == each.kind && other.any == each.any && other.ip == each.ip && other.path == each.path && other.host == each.host
                        && other.port == each.port;
                });
                if (!duplicate) {
                    model.m_listeners << each;
                }
            }
        } else if (is(line.name, "DefaultPolicy")) {
            // DefaultPolicy is kept as written; queuePolicy checks it against the policies.
            model.m_defaultPolicy = QString::fromUtf8(line.value);
        } else if (is(line.name, "DefaultAuthType")) {
            // basic and auto both count as Basic; any other value leaves the previous setting.
            if (is(line.value, "basic") || is(line.value, "auto")) {
                model.m_defaultAuthType = 1;
            } else if (is(line.value, "negotiate")) {
                model.m_defaultAuthType = 2;
            }
        } else if (is(line.name, "ServerName")) {
            // ServerName keeps the last value; ServerAlias values accumulate.
            model.m_serverName = QString::fromUtf8(line.value);
        } else if (is(line.name, "ServerAlias")) {
            model.m_serverAliases << QString::fromUtf8(line.value);
        }
    }
    // The scheduler binds its addresses in the file's order (cupsdStartListening), and the
    // system refuses a second socket on a port of the same family where one is already
    // bound to the wildcard or, for the wildcard, to any address: "Listen localhost:631"
    // before "Port 631" leaves the network without a listener.
    QList<Listener> bound;
    for (const Listener &listener : std::as_const(model.m_listeners)) {
        const bool clash = listener.kind != Listener::Socket && std::any_of(bound.cbegin(), bound.cend(), [&listener](const Listener &other) {
                               return other.kind == listener.kind && other.port == listener.port && (other.any || listener.any);
                           });
        if (!clash) {
            bound << listener;
        }
    }
    // Only the listeners that would bind remain, and reachable works from these.
    model.m_listeners = bound;

    // Without a policy of the default's name the scheduler builds one of its own
    // (conf.c): anyone prints, the owner or an administrator cancels, @SYSTEM administers.
    Policy &builtIn = model.m_builtInDefault;
    builtIn.name = QStringLiteral("default");
    // Limits are searched in order, and the last one, with code 0, catches every operation the
    // others do not list; the lists hold the operations the questions ask about.
    Rule print;
    print.operations = {0x0005, 0x0002, 0x0003, 0x0004}; // Create-Job, Print-Job, Print-URI, Validate-Job
    Rule owner;
    owner.orderDenyAllow = true;
    owner.level = 1;
    owner.names = QStringList{QStringLiteral("@OWNER"), QStringLiteral("@SYSTEM")};
    owner.operations = {0x0006, 0x0008}; // Send-Document, Cancel-Job, ...
    Rule admin;
    admin.type = -1;
    admin.level = 1;
    admin.names = QStringList{QStringLiteral("@SYSTEM")};
    admin.operations = {0x0010, 0x4003}; // Pause-Printer, CUPS-Add-Modify-Printer, ...
    Rule any;
    any.operations = {0};
    builtIn.limits = {print, owner, admin, any};
    return model;
}

QList<int> AccessModel::lostLines() const
{
    // Lost lines come from the locations and their limits, sorted and with duplicates removed.
    QList<int> lines;
    for (const Rule &rule : m_locations) {
        lines << rule.lostLines;
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

const AccessModel::Policy *AccessModel::findPolicy(const QString &name) const
{
    // Returns the first policy whose name matches without regard to case.
    for (const Policy &policy : m_policies) {
        if (policyKey(policy.name) == policyKey(name)) {
            return &policy;
        }
    }
    return nullptr;
}

bool AccessModel::hasPolicy(const QString &policy) const
{
    return findPolicy(policy) != nullptr;
}

const AccessModel::Policy &AccessModel::queuePolicy(const QString &name) const
{
    // A queue naming a policy the file lacks follows the default policy; a default policy
    // the file lacks is "default", and without that one the scheduler's own.
    if (const Policy *named = name.isEmpty() ? nullptr : findPolicy(name)) {
        return *named;
    }
    // Example: when queue policy "x" and DefaultPolicy "strict" are both missing but "default"
    // exists, "default" is used.
    if (const Policy *fallback = findPolicy(m_defaultPolicy.isEmpty() ? QStringLiteral("default") : m_defaultPolicy)) {
        return *fallback;
    }
    if (const Policy *fallback = findPolicy(QStringLiteral("default"))) {
        return *fallback;
    }
    return m_builtInDefault;
}

QString AccessModel::effectivePolicy(const QString &policy) const
{
    const Policy &found = queuePolicy(policy);
    // An empty name means the scheduler's own default applies.
    return &found == &m_builtInDefault ? QString() : found.name;
}

const AccessModel::Rule *AccessModel::findPolicyOp(const Policy &policy, int operation) const
{
    // cupsdFindPolicyOp: the first limit naming the operation, else the first "All".
    for (const Rule &limit : policy.limits) {
        if (limit.operations.contains(operation)) {
            return &limit;
        }
    }
    for (const Rule &limit : policy.limits) {
        if (limit.operations.contains(0)) {
            return &limit;
        }
    }
    // Null when the policy has neither; ask reports this as NoLimit.
    return nullptr;
}

QStringList AccessModel::unnamedOperations(const QString &policy) const
{
    QStringList missing;
    const Policy &found = queuePolicy(policy);
    // Names the operations of the four queue questions that policy has no limit for, not even an
    // "All" one. A policy with only "<Limit Print-Job>" lists "Cancel-Job", "Pause-Printer" and
    // "CUPS-Add-Modify-Printer".
    for (Question question : {Question::Print, Question::CancelOther, Question::Pause, Question::AddModify}) {
        if (!findPolicyOp(found, operationCode(operationName(question)))) {
            missing << QString::fromLatin1(operationName(question));
        }
    }
    return missing;
}

const AccessModel::Rule *AccessModel::findLocation(const QString &path, unsigned method) const
{
    // cupsdFindBest: the longest location path that begins the request's and covers its
    // method; queue paths compare without regard to case.
    QString uri = path;
    // "/printers/lp.ppd?x" becomes "/printers/lp": the query goes, a trailing "/" goes unless the
    // path is "/", and a queue's ".ppd" goes.
    const int query = uri.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        uri.truncate(query);
    }
    if (uri.size() > 1 && uri.endsWith(QLatin1Char('/'))) {
        uri.chop(1);
    }
    const bool queue = uri.startsWith(QLatin1String("/printers/")) || uri.startsWith(QLatin1String("/classes/"));
    if (queue && uri.endsWith(QLatin1String(".ppd"))) {
        uri.chop(4);
    }
    const Rule *best = nullptr;
    int bestLength = 0;
    // The scheduler keeps its locations sorted by path (a block before its limits), so
    // among blocks of the same length the first one it meets wins: order by path here too.
    QList<const Rule *> sorted;
    for (const Rule &rule : m_locations) {
        sorted << &rule;
    }
    // Sorted in descending byte order; the sort is stable, so each block keeps its place before
    // the limits copied from it.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Rule *a, const Rule *b) {
        return a->path.toUtf8() > b->path.toUtf8();
    });
    for (const Rule *rule : sorted) {
        const int length = rule->path.toUtf8().size();
        // Skipped when it is no longer than the best so far, is not an absolute path, or does not
        // cover the method.
        if (length <= bestLength || !rule->path.startsWith(QLatin1Char('/')) || !(rule->methods & method)) {
            continue;
        }
        // The path must be a byte prefix of the request. Example: with locations "/" and "/admin",
        // a request for "/admin/conf/cupsd.conf" picks "/admin", length 6 over 1.
        const QByteArray a = uri.toUtf8().left(length);
        const QByteArray b = rule->path.toUtf8();
        if (queue ? qstricmp(a.constData(), b.constData()) == 0 : a == b) {
            best = rule;
            bestLength = length;
        }
    }
    return best;
}

bool AccessModel::reachable(const Client &client, QList<int> *lines) const
{
    // An SSLListen address speaks TLS from the first byte: a client that starts in plain text
    // (libcups unless told Encryption Always) cannot use it.
    QList<Listener> usable;
    for (const Listener &listener : m_listeners) {
        if (!listener.ssl || client.encryptsAlways) {
            usable << listener;
        }
    }
    if (client.via.isEmpty()) {
        // Anywhere the file listens: a loopback or socket client reaches every listener of
        // this computer, another one every listener not on loopback.
        for (const Listener &listener : std::as_const(usable)) {
            bool takes = false;
            // A socket client reaches only socket listeners.
            if (client.socket) {
                takes = listener.kind == Listener::Socket;
            } else {
                Address address;
                bool v6 = false;
                const bool known = clientAddress(client.address, &address, &v6);
                const bool loopbackClient = known && isLoopback(address, v6);
                // Other clients reach network listeners of their own family, or of either family
                // when the address is unknown; listeners bound to loopback take only loopback
                // clients.
                takes = listener.kind != Listener::Socket && (loopbackClient || listener.any || !isLoopback(listener.ip, listener.kind == Listener::V6))
                    && (!known || (listener.kind == Listener::V6) == v6);
            }
            if (takes) {
                // The first listener that takes the client gives its line.
                if (lines) {
                    *lines << listener.line;
                }
                return true;
            }
        }
        return false;
    }
    if (client.via.startsWith(QLatin1Char('/'))) {
        for (const Listener &listener : std::as_const(usable)) {
            if (listener.kind == Listener::Socket && listener.path == client.via) {
                if (lines) {
                    *lines << listener.line;
                }
                return true;
            }
        }
        return false;
    }
    QString host = client.via;
    int port = 631;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // Same split as in listeners(): "[::1]" keeps port 631, "[::1]:8631" gives host "[::1]" and
    // port 8631, and clientAddress strips the brackets.
    if (colon >= 0 && host.indexOf(QLatin1Char(']'), colon) < 0) {
        port = host.mid(colon + 1).toInt();
        host.truncate(colon);
    }
    Address address;
    bool v6 = false;
    const bool numeric = clientAddress(host, &address, &v6);
    for (const Listener &listener : std::as_const(usable)) {
        // Sockets and listeners on another port never take a host:port client.
        if (listener.kind == Listener::Socket || listener.port != port) {
            continue;
        }
        bool takes = false;
        // A listener bound to a host name takes only that name, compared without regard to case.
        if (!listener.host.isEmpty()) {
            takes = listener.host.compare(host, Qt::CaseInsensitive) == 0;
        } else if (numeric) {
            // A numeric host needs the listener's family and either the listener's address or the
            // wildcard.
            takes = (listener.kind == Listener::V6) == v6 && (listener.any || listener.ip == address);
        } else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            // "localhost" reaches wildcard or loopback listeners of either family.
            takes = listener.any || isLoopback(listener.ip, listener.kind == Listener::V6);
        } else {
            // A name: whatever it stands for, a wildcard address listens there.
            takes = listener.any;
        }
        if (takes) {
            if (lines) {
                *lines << listener.line;
            }
            return true;
        }
    }
    return false;
}

namespace
{
// NoLimit means the policy has no limit for the operation.
enum class Status { Ok, Forbidden, Unauthorized, NoLimit };

struct Asker {
    // Set for socket and loopback clients, which skip Allow and Deny.
    bool localhost = false;
    Address ip{};
    QString hostName;
    QList<Interface> interfaces;
    QString serverName;
    QStringList serverAliases;
    // The groups the user belongs to; systemGroups are the ones that count as @SYSTEM.
    QStringList groups;
    QStringList systemGroups;
};

bool inGroup(const Asker &asker, const QString &group)
{
    return asker.groups.contains(group);
}

// cupsdIsAuthorized for one rule; `username` is who signed in (empty: nobody yet),
// `claimed` the requesting-user-name an IPP request carries.
Status authorize(const AccessModel::Rule *best,
                 const Asker &asker,
                 int defaultAuthType,
                 bool ippOperation,
                 const QString &claimed,
                 const QString &username,
                 const QString &owner,
                 QList<int> *lines)
{
    if (!best) {
        // No location at all: this computer and the server's own names only.
        return asker.localhost || asker.hostName == asker.serverName || asker.serverAliases.contains(asker.hostName) ? Status::Ok : Status::Forbidden;
    }
    *lines << best->lines;
    // -1 (AuthType Default) takes the file's DefaultAuthType.
    const int type = best->type == -1 ? defaultAuthType : best->type;
    int matched = 0;
    bool allow = true;
    // Loopback and socket clients skip the address check, so allow stays true for them.
    if (!asker.localhost) {
        // cupsdCheckAccess
        if (best->orderDenyAllow) {
            // Order deny,allow starts allowed: a Deny hit refuses, and an Allow hit then overrides
            // it. allow,deny starts refused and lets Deny override Allow. With allow,deny and only
            // "Allow @LOCAL", a client outside the local networks is refused.
            allow = true;
            if (checkMasks(asker.ip, asker.hostName, asker.interfaces, best->deny, &matched)) {
                allow = false;
                *lines << matched;
            }
            if (checkMasks(asker.ip, asker.hostName, asker.interfaces, best->allow, &matched)) {
                allow = true;
                *lines << matched;
            }
        } else {
            allow = false;
            if (checkMasks(asker.ip, asker.hostName, asker.interfaces, best->allow, &matched)) {
                allow = true;
                *lines << matched;
            }
            if (checkMasks(asker.ip, asker.hostName, asker.interfaces, best->deny, &matched)) {
                allow = false;
                *lines << matched;
            }
        }
    }
    // Satisfy all makes a failed address check final; under Satisfy any a sign-in can still make
    // up for it.
    if (!allow && best->satisfyAll) {
        return Status::Forbidden;
    }
    // A rule that wants encryption makes a CUPS client upgrade the connection and ask again:
    // it changes how, not whether.
    if (best->level == 0 || (type == 0 && best->names.isEmpty())) {
        // No authentication wanted, or AuthType None with no names: the request passes, and under
        // Satisfy any it passes even after a failed address check.
        return Status::Ok;
    }
    QString name = username;
    if (username.isEmpty()) {
        // Nobody has signed in. With AuthType None, an IPP request's claimed name stands in.
        // Otherwise the client is asked to sign in when the rule requires it, and passes when
        // Satisfy any already let its address in.
        if (type == 0 && ippOperation && !claimed.isEmpty()) {
            // No AuthType: the scheduler takes the name the request gives.
            name = claimed;
        } else {
            return best->satisfyAll || !allow ? Status::Unauthorized : Status::Ok;
        }
    }
    // A miss on a claimed name asks for a sign-in (401); a miss by a signed-in user is refused
    // (403).
    const Status refused = username.isEmpty() ? Status::Unauthorized : Status::Forbidden;
    // Evaluated only when an @SYSTEM name is reached.
    const auto system = [&asker]() {
        return std::any_of(asker.systemGroups.cbegin(), asker.systemGroups.cend(), [&asker](const QString &group) {
            return inGroup(asker, group);
        });
    };
    if (best->level == 1) {
        // Level 1 with no names is valid-user: anyone who has a name at this point passes.
        if (best->names.isEmpty()) {
            return Status::Ok;
        }
        for (const QString &each : best->names) {
            // @OWNER passes the job's owner, compared without regard to case. @SYSTEM waits for
            // the loop below, "@group" needs membership, and a plain name must equal the user's.
            if (each.compare(QLatin1String("@OWNER"), Qt::CaseInsensitive) == 0) {
                if (!owner.isEmpty() && name.compare(owner, Qt::CaseInsensitive) == 0) {
                    return Status::Ok;
                }
            } else if (each.compare(QLatin1String("@SYSTEM"), Qt::CaseInsensitive) == 0) {
                continue;
            } else if (each.startsWith(QLatin1Char('@'))) {
                if (inGroup(asker, each.mid(1))) {
                    return Status::Ok;
                }
            } else if (name.compare(each, Qt::CaseInsensitive) == 0) {
                return Status::Ok;
            }
        }
    } else {
        // Level 2 names are groups as written; @SYSTEM is left to the loop below.
        for (const QString &each : best->names) {
            if (each.compare(QLatin1String("@SYSTEM"), Qt::CaseInsensitive) != 0 && inGroup(asker, each)) {
                return Status::Ok;
            }
        }
    }
    // @SYSTEM passes a member of any of the system groups.
    for (const QString &each : best->names) {
        if (each.compare(QLatin1String("@SYSTEM"), Qt::CaseInsensitive) == 0 && system()) {
            return Status::Ok;
        }
    }
    return refused;
}

// Who a rule that asked for a sign-in lets in, in the words of the answer.
QStringList signInNames(const AccessModel::Rule *rule)
{
    // No rule, or valid-user, gives an empty list, which Answer::text shows as "valid-user".
    if (!rule || (rule->level == 1 && rule->names.isEmpty())) {
        return QStringList();
    }
    QStringList names;
    // Level 2 names get an "@": {"staff", "@SYSTEM"} becomes {"@staff", "@SYSTEM"}.
    for (const QString &each : rule->names) {
        // "Require group staff" names groups without "@".
        names << (rule->level == 2 && !each.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + each : each);
    }
    return names;
}
}

AccessModel::Answer AccessModel::ask(Question question, const Client &client, const Queue &queue) const
{
    Answer answer;
    QList<int> lines;
    // A client that no listener takes gets no further checks.
    if (!reachable(client, &lines)) {
        answer.verdict = Verdict::Unreachable;
        answer.lines = lines;
        return answer;
    }
    Asker asker;
    asker.interfaces = interfaces(client.localNetworks);
    asker.serverName = m_serverName;
    asker.serverAliases = m_serverAliases;
    asker.groups = client.user.groups;
    // A user named root counts as a member of the group root.
    if (!client.user.name.isEmpty() && !asker.groups.contains(client.user.name) && client.user.name == QLatin1String("root")) {
        asker.groups << QStringLiteral("root");
    }
    asker.systemGroups = client.systemGroups;
    // Socket clients are this computer.
    if (client.socket) {
        asker.localhost = true;
        asker.hostName = QStringLiteral("localhost");
    } else {
        bool v6 = false;
        if (clientAddress(client.address, &asker.ip, &v6)) {
            asker.localhost = isLoopback(asker.ip, v6);
            asker.hostName = hostName(client, asker.ip, v6);
        } else {
            // An address that does not parse serves as the host name, with ip left zero and
            // localhost false.
            asker.hostName = client.address;
        }
    }

    // The request as a CUPS client sends it: IPP operations POST to their path; the web page, the
    // configuration file and the log use GET, and writing the file uses PUT, with the bit values
    // methodBit uses.
    QString path;
    unsigned method = 16; // POST
    switch (question) {
    case Question::Print:
        path = QStringLiteral("/printers/") + queue.name;
        break;
    case Question::CancelOther:
        path = QStringLiteral("/jobs/");
        break;
    case Question::Pause:
    case Question::AddModify:
        path = QStringLiteral("/admin/");
        break;
    case Question::Web:
        path = QStringLiteral("/");
        method = 2;
        break;
    case Question::ConfRead:
        path = QStringLiteral("/admin/conf/cupsd.conf");
        method = 2;
        break;
    case Question::ConfWrite:
        path = QStringLiteral("/admin/conf/cupsd.conf");
        method = 32;
        break;
    case Question::LogRead:
        path = QStringLiteral("/admin/log/error_log");
        method = 2;
        break;
    }
    const Rule *location = findLocation(path, method);
    const bool ipp = isQueueQuestion(question);
    // Only queue questions go through the queue's policy; the operation code comes from the same
    // table the file's <Limit> lines use.
    const Rule *operation = ipp ? findPolicyOp(queuePolicy(queue.policy), operationCode(operationName(question))) : nullptr;
    // The job to cancel belongs to someone else: its owner begins with a control character, so
    // @OWNER does not match the asking user.
    const QString owner = question == Question::CancelOther ? QStringLiteral("\x01another user") : QString();
    // The user's name is what an IPP request claims, whether the user has signed in or not.
    const QString claimed = client.user.name;

    // One request as a CUPS client makes it: first without credentials; when the scheduler
    // asks (401), once more as the signed-in user.
    const auto attempt = [&](const QString &username, const Rule **asked) {
        // The location is checked first, as an HTTP request with no owner, and the operation's
        // limit only if the location passes. lines gathers the lines from both tries.
        Status status = authorize(location, asker, m_defaultAuthType, false, claimed, username, QString(), &lines);
        if (status == Status::Unauthorized) {
            *asked = location;
        }
        if (status != Status::Ok || !ipp) {
            return status;
        }
        if (!operation) {
            return Status::NoLimit;
        }
        status = authorize(operation, asker, m_defaultAuthType, true, claimed, username, owner, &lines);
        if (status == Status::Unauthorized) {
            *asked = operation;
        }
        return status;
    };
    const Rule *asked = nullptr;
    // First try, with nobody signed in.
    const Status first = attempt(QString(), &asked);
    const auto finish = [&answer, &lines](Verdict verdict) {
        answer.verdict = verdict;
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        lines.removeAll(0);
        answer.lines = lines;
        return answer;
    };
    switch (first) {
    case Status::Ok:
        return finish(Verdict::Allowed);
    case Status::Forbidden:
        return finish(Verdict::Refused);
    // No limit at all refuses the request, and the answer is flagged with noLimit.
    case Status::NoLimit:
        answer.noLimit = true;
        return finish(Verdict::Refused);
    case Status::Unauthorized:
        break;
    }
    // From here a sign-in was requested, and asked is the rule that requested it.
    answer.names = signInNames(asked);
    // byName: the operation's limit has AuthType None and names, so the name the request claimed
    // did not match, and no password is involved.
    answer.byName = ipp && asked == operation && operation->type == 0 && !operation->names.isEmpty();
    // The way of signing in the scheduler offers (send_http_error, cupsdSendError): for a
    // queue's operation the AuthType of the queue's location, or without one the
    // operation's limit; otherwise the rule that asked. Kerberos alone means no password will
    // do, but a password offered passes any rule, Negotiate ones too (cupsdIsAuthorized takes
    // Basic for every type); on the local socket the peer's credentials count.
    const Rule *offering = asked;
    if (ipp && asked == operation) {
        const Rule *queueLocation = findLocation(QStringLiteral("/printers/") + queue.name, 16);
        // The queue's location wins when it names a type; otherwise the operation's limit is the
        // one offering.
        offering = queueLocation && queueLocation->type != 0 ? queueLocation : operation;
    }
    // None or Default offers the file's DefaultAuthType.
    const int offered = !offering || offering->type <= 0 ? m_defaultAuthType : offering->type;
    // And a password is turned away ("Basic authentication is not enabled") wherever the
    // request's location wants Kerberos, whatever was offered (cupsdAuthorize, as the
    // scheduler here does it).
    const int locationType = !location || location->type == -1 ? m_defaultAuthType : location->type;
    // On the local socket, the peer's credentials count wherever a location matched; writing the
    // configuration file that way needs root.
    answer.peerCredentials = client.socket && location && (question != Question::ConfWrite || client.user.name == QLatin1String("root"));
    answer.kerberos = (offered == 2 || locationType == 2) && !answer.peerCredentials;
    // With no user name there is nobody to try again as.
    if (client.user.name.isEmpty()) {
        return finish(Verdict::SignIn);
    }
    const Rule *again = nullptr;
    // Second try, as the signed-in user: passing means allowed after signing in, and anything else
    // is refused.
    const Status second = attempt(client.user.name, &again);
    if (second == Status::NoLimit) {
        answer.noLimit = true;
    }
    return finish(second == Status::Ok ? Verdict::SignIn : Verdict::Refused);
}
