// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The lock-out guard: what a store would take from the page, decided as the scheduler decides
// who may read and change its configuration (the access tests hold that model against a
// real scheduler).

#include "config/reachability.h"

#include <QTest>

// Lets the data columns and QFETCH carry a Reachability::Page by value. Without it, the "from"
// column would not build.
Q_DECLARE_METATYPE(Reachability::Page)

namespace
{
// Builds a whole configuration from its Listen lines and the body of its /admin/conf section. The
// root section always allows @LOCAL, so rows differ only in what they pass in. For example,
// file("Listen localhost:631", stockConf) begins "Listen localhost:631\n<Location />".
QByteArray file(const QByteArray &listen, const QByteArray &adminConf)
{
    return listen + "\n<Location />\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n<Location /admin/conf>\n" + adminConf + "\n</Location>\n";
}

// The /admin/conf body of the loaded file in lost(). Rows that pass it unchanged test the Listen
// lines alone.
const QByteArray stockConf = "  AuthType Default\n  Require user @SYSTEM\n  Order allow,deny\n  Allow @LOCAL";

// As if root, alice and the group staff existed where the server checks passwords.
Reachability::Page page(const QString &host)
{
    Reachability::Page page;
    page.host = host;
    page.port = 631;
    // The group flag picks the list: staff is the only group, and root and alice are the only
    // users. So nosuchuser and nosuchgroup count as missing.
    page.exists = [](const QString &name, bool group) {
        return group ? name == QLatin1String("staff") : (name == QLatin1String("root") || name == QLatin1String("alice"));
    };
    return page;
}
}

class ReachabilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lost_data();
    void lost();
};

void ReachabilityTest::lost_data()
{
    // Each row gives the file to be stored, the page it is reached from, and whether that page is
    // expected to lose its address and its right to the configuration.
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<Reachability::Page>("from");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("configuration");
    const QByteArray listen = "Listen *:631\nListen /run/cups/cups.sock";
    QTest::newRow("unchanged") << file(listen, stockConf) << page(QStringLiteral("localhost")) << false << false;
    QTest::newRow("loopback only, page on loopback") << file("Listen localhost:631", stockConf) << page(QStringLiteral("127.0.0.1")) << false << false;
    QTest::newRow("[::] binds IPv6 only") << file("Listen [::]:631", stockConf) << page(QStringLiteral("127.0.0.1")) << true << false;
    QTest::newRow("[::] still takes localhost by name") << file("Listen [::]:631", stockConf) << page(QStringLiteral("localhost")) << false << false;
    QTest::newRow("a Listen the scheduler ignores") << file("Listen 10.99.99.99:6741:631", stockConf) << page(QStringLiteral("localhost")) << true << false;
    QTest::newRow("SSLListen, page in plain text") << file("SSLListen *:631", stockConf) << page(QStringLiteral("localhost")) << true << false;
    Reachability::Page tls = page(QStringLiteral("localhost"));
    // Only the page's always-encrypting setting differs from the row above, and it turns the
    // expected address loss off.
    tls.encryptsAlways = true;
    QTest::newRow("SSLListen, page with TLS") << file("SSLListen *:631", stockConf) << tls << false << false;
    // The loaded file listens on every address ("*"): a page elsewhere loses its way in.
    QTest::newRow("every address to loopback, page elsewhere")
        << file("Listen localhost:631", stockConf) << page(QStringLiteral("printhost.example.com")) << true << false;
    // The loaded file also listens on the socket. The next file drops it, so a page on that socket
    // loses its address.
    QTest::newRow("socket gone") << file("Listen *:631", stockConf) << page(QStringLiteral("/run/cups/cups.sock")) << true << false;
    // From here on, the Listen lines equal those of the loaded file, so only the configuration
    // loss varies. It follows whether the required user or group exists by page()'s exists.
    QTest::newRow("a user nobody is") << file(listen, "  AuthType Default\n  Require user nosuchuser\n  Order allow,deny\n  Allow @LOCAL")
                                      << page(QStringLiteral("localhost")) << false << true;
    QTest::newRow("a user who is") << file(listen, "  AuthType Default\n  Require user alice\n  Order allow,deny\n  Allow @LOCAL")
                                   << page(QStringLiteral("localhost")) << false << false;
    QTest::newRow("a group there is") << file(listen, "  AuthType Default\n  Require user nosuchuser @staff\n  Order allow,deny\n  Allow @LOCAL")
                                      << page(QStringLiteral("localhost")) << false << false;
    QTest::newRow("a group there is not") << file(listen, "  AuthType Default\n  Require group nosuchgroup\n  Order allow,deny\n  Allow @LOCAL")
                                          << page(QStringLiteral("localhost")) << false << true;
    // A Deny whose values include all is expected to shut out a page elsewhere, although its other
    // value names a single address.
    QTest::newRow("Deny with all among its values") << file(listen, stockConf + "\n  Deny 10.9.9.9 all") << page(QStringLiteral("printhost.example.com"))
                                                    << false << true;
    QTest::newRow("narrower than the local network") << file(listen, "  AuthType Default\n  Require user @SYSTEM\n  Order allow,deny\n  Allow 10.0.0.0/8")
                                                     << page(QStringLiteral("printhost.example.com")) << false << true;
    // With no Allow line, only this computer gets in, so the page on the socket keeps its way in.
    QTest::newRow("this computer only, page on it") << file(listen, "  AuthType Default\n  Require user @SYSTEM\n  Order allow,deny")
                                                    << page(QStringLiteral("/run/cups/cups.sock")) << false << false;
    QTest::newRow("Satisfy any keeps the way in") << file(listen, stockConf + "\n  Satisfy any") << page(QStringLiteral("printhost.example.com")) << false
                                                  << false;
    QTest::newRow("Kerberos only") << file(listen, "  AuthType Negotiate\n  Require user @SYSTEM\n  Order allow,deny\n  Allow @LOCAL")
                                   << page(QStringLiteral("printhost.example.com")) << false << true;
}

void ReachabilityTest::lost()
{
    QFETCH(QByteArray, next);
    QFETCH(Reachability::Page, from);
    QFETCH(bool, address);
    QFETCH(bool, configuration);
    // The loaded file is fixed, listening on every address and on the socket, with stockConf. Each
    // row changes only what it passes as next.
    const Reachability::Loss loss = Reachability::lost(file("Listen *:631\nListen /run/cups/cups.sock", stockConf), next, from);
    QCOMPARE(loss.address, address);
    QCOMPARE(loss.configuration, configuration);
}

// No widgets are built, so a core application is enough.
QTEST_GUILESS_MAIN(ReachabilityTest)

#include "reachabilitytest.moc"
