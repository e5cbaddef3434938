// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/listenaddress.h"

#include <KLocalizedString>

#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>

// The address starts as the whole trimmed text and the port as 0; each form below narrows them
// only when its port reads as a number.
void splitListenEntry(const QString &entry, QString *address, int *port)
{
    const QString text = entry.trimmed();
    *address = text;
    *port = 0;
    // A socket path may hold colons that are no port, so it stays whole.
    if (text.startsWith(QLatin1Char('/'))) {
        return;
    }
    int colon = -1;
    if (text.startsWith(QLatin1Char('['))) {
        // An IPv6 address has colons of its own; only one after the bracket starts a port.
        const int close = text.indexOf(QLatin1Char(']'));
        // For "[::1]:631" the bracket closes at 4 and the port colon is at 5, giving "[::1]" and
        // 631; "[::1]" alone keeps the whole text and port 0.
        if (close > 0 && close + 1 < text.size() && text.at(close + 1) == QLatin1Char(':')) {
            colon = close + 1;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        colon = text.indexOf(QLatin1Char(':'));
    } else if (!text.contains(QLatin1Char(':'))) {
        bool ok = false;
        const int number = text.toInt(&ok);
        // "631" gives an empty address and port 631; "localhost", 0 or 70000 stay as the address
        // with port 0.
        if (ok && number > 0 && number <= 65535) {
            address->clear();
            *port = number;
        }
        return;
    }
    // Several colons without brackets, a bare IPv6 address, are not split.
    if (colon < 0) {
        return;
    }
    bool ok = false;
    const int number = text.mid(colon + 1).toInt(&ok);
    // A port that is no number, such as "host:ipp", or is above 65535 leaves the whole text as the
    // address and port 0.
    if (ok && number >= 0 && number <= 65535) {
        *address = text.left(colon);
        *port = number;
    }
}

namespace
{
// An IPv4 address the way the scheduler reads it: one to four parts of 0 to 255.
QString ipv4Problem(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // An empty part comes from "1..2" or a trailing dot; more than four parts is refused too.
    if (parts.size() > 4 || parts.contains(QString())) {
        return i18n("%1 is not an IPv4 address: it takes up to four numbers with one dot between each.", text);
    }
    for (const QString &part : parts) {
        if (part.size() > 3 || part.toInt() > 255) {
            return i18n("%1 is not an IPv4 address: each part is a number from 0 to 255, and %2 is not.", text, part);
        }
    }
    return QString();
}

// An IPv4 address as the scheduler reads it: up to four numbers, missing ones are 0.
quint32 ipv4Value(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        // Parts are shifted in from the left and missing ones read as 0, so "10.1" gives
        // 0x0A010000.
        value = (value << 8) | quint32(parts.value(i).toUInt() & 0xff);
    }
    return value;
}

bool isNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // The whole text must be digits; an empty text does not match.
    return digits.match(text).hasMatch();
}
}

QString addressProblem(const QString &text, AddressUse use)
{
    const QString address = text.trimmed();
    if (address.startsWith(QLatin1Char('['))) {
        const int end = address.indexOf(QLatin1Char(']'));
        if (end < 0) {
            return i18n("%1 is not an IPv6 address: it lacks the closing \"]\".", address);
        }
        QString inside = address.mid(1, end - 1);
        // A zone ("%eth0") names the interface; the address is what comes before it.
        inside = inside.left(inside.indexOf(QLatin1Char('%')) < 0 ? inside.size() : inside.indexOf(QLatin1Char('%')));
        in6_addr parsed;
        if (::inet_pton(AF_INET6, inside.toLatin1().constData(), &parsed) != 1) {
            return i18n("%1 is not an IPv6 address the scheduler can read.", address);
        }
        const QString rest = address.mid(end + 1);
        if (rest.isEmpty()) {
            return QString();
        }
        // Only an access rule takes a prefix after the bracket: "[fe80::]/64" passes, "[::1]/129"
        // is above 128, and anything else after the bracket is refused.
        if (use == AddressUse::AccessRule && rest.startsWith(QLatin1Char('/')) && isNumber(rest.mid(1))) {
            return rest.mid(1).toInt() <= 128 ? QString() : i18n("The prefix of %1 is above 128.", address);
        }
        return i18n("%1 is not an IPv6 address or network the scheduler can read.", address);
    }
    // Only digits and dots (before any "/") make an IPv4 address; anything else is a name.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+(/.*)?$"));
    // Text with a letter, "*" or "@" before any "/" is a name for the server to resolve and gets
    // no problem here.
    if (!numeric.match(address).hasMatch()) {
        return QString();
    }
    const int slash = address.indexOf(QLatin1Char('/'));
    const QString host = slash < 0 ? address : address.left(slash);
    const QString problem = ipv4Problem(host);
    // A plain IPv4 address without "/" is settled by its parts alone.
    if (!problem.isEmpty() || slash < 0) {
        return problem;
    }
    if (use == AddressUse::Listen) {
        return i18n("%1 is not an address to listen on: a network with \"/\" belongs in an access rule.", address);
    }
    const QString mask = address.mid(slash + 1);
    quint32 bits = 0;
    if (isNumber(mask)) {
        if (mask.size() > 3 || mask.toInt() > 32) {
            return i18n("The prefix of %1 is above 32.", address);
        }
        const int prefix = mask.toInt();
        // Prefix 0 is set apart because shifting a 32-bit value by 32 is undefined; prefix 24
        // gives 0xFFFFFF00.
        bits = prefix == 0 ? 0 : quint32(0xffffffffu << (32 - prefix));
    } else if (mask.split(QLatin1Char('.')).size() != 4 || !ipv4Problem(mask).isEmpty()) {
        return i18n("%1 has a bad netmask: it is a prefix from 0 to 32 or four numbers from 0 to 255, such as 255.255.255.0.", address);
    } else {
        bits = ipv4Value(mask);
    }
    // The scheduler refuses a network whose address has bits beyond its mask
    // (get_addr_and_mask: "Bad netmask value").
    const quint32 ip = ipv4Value(host);
    if ((ip & ~bits) != 0) {
        return i18n("%1 names a host, not a network: the address has bits beyond its mask, which the scheduler refuses. The network is %2.",
                    address,
                    QStringLiteral("%1.%2.%3.%4/%5")
                        .arg((ip & bits) >> 24)
                        .arg(((ip & bits) >> 16) & 0xff)
                        .arg(((ip & bits) >> 8) & 0xff)
                        .arg((ip & bits) & 0xff)
                        .arg(mask));
    }
    return QString();
}

QString listenPortProblem(const QString &name, const QString &value)
{
    const QString text = value.trimmed();
    // Directive names are compared without regard to case.
    const bool isPort = name.compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("SSLPort"), Qt::CaseInsensitive) == 0;
    const bool isListen = name.compare(QLatin1String("Listen"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("SSLListen"), Qt::CaseInsensitive) == 0;
    QString port;
    if (!isPort && !isListen) {
        return QString();
    }
    if (isPort) {
        // A Port or SSLPort value is the port itself.
        port = text;
    } else if (text.startsWith(QLatin1Char('/'))) {
        return QString();
    } else if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1String("]:"));
        // Only a "]:" after an IPv6 address starts a port; "[::1]" alone has none.
        port = close < 0 ? QString() : text.mid(close + 2);
    } else if (text.count(QLatin1Char(':')) == 1) {
        port = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    } else if (!text.contains(QLatin1Char(':'))) {
        // A bare number on a Listen line is a port on every interface.
        port = isNumber(text) ? text : QString();
    }
    // No port, or one that is not all digits, is not judged here.
    if (!isNumber(port)) {
        return QString();
    }
    bool ok = false;
    // A digit run too long for qlonglong makes ok false and is reported as out of range as well.
    const qlonglong number = port.toLongLong(&ok);
    // 0 and 65536 both fall outside and are reported, as in "Port 70000".
    if (ok && number >= 1 && number <= 65535) {
        return QString();
    }
    return i18n("%1 %2: the port %3 is out of range; a port is a number from 1 to 65535.", name, text, port);
}

QString serverNameProblem(const QString &text)
{
    if (text.isEmpty()) {
        return QString();
    }
    const QString wrong = i18n("\"%1\" is not a host name or address: a name holds letters, digits and \"-\", in parts separated by \".\".", text);
    // An address, in the forms the scheduler reads.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    // A bracketed or all-digit text is judged as a Listen address, which refuses a network with
    // "/".
    if (text.startsWith(QLatin1Char('[')) || numeric.match(text).hasMatch()) {
        const QString problem = addressProblem(text, AddressUse::Listen);
        // An address with no problem and no "/" passes; otherwise its own problem is given, or the
        // general message when it has none.
        return problem.isEmpty() && !text.contains(QLatin1Char('/')) ? QString() : problem.isEmpty() ? wrong : problem;
    }
    // A host name: ASCII labels of at most 63 characters that neither start nor end with "-".
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    QStringList labels = text.split(QLatin1Char('.'));
    // A fully qualified name may end with its root's dot.
    if (labels.size() > 1 && labels.constLast().isEmpty()) {
        labels.removeLast();
    }
    // The limit of 253 counts the whole text, a final dot included.
    if (text.size() > 253) {
        return wrong;
    }
    // An empty label, as "a..b" gives, fails the pattern.
    for (const QString &part : qAsConst(labels)) {
        if (!label.match(part).hasMatch()) {
            return wrong;
        }
    }
    return QString();
}
