// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What storing from the page writes for a loaded file: the page's values merged into the
// loaded tree, defaults dropped, and nothing the administrator did not edit changed in meaning.

#include "modaldriver.h"
#include "page/cups_configuration_module.h"
#include "pagemessages.h"
#include "testhelpers.h"
#include "widgets/addeditdeltreewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace
{
using TestHelpers::corpus;

// Splits written data into lines that are compared whole. Text ending in LF yields a final empty
// string, which the exact comparisons below include.
QStringList lines(const QByteArray &text)
{
    // Latin-1 maps each byte to one character, so no byte is dropped or replaced before the
    // comparison.
    return QString::fromLatin1(text).split(QLatin1Char('\n'));
}
}

// Each test builds its own CupsConfigurationModule and loads bytes with setOptions. It then reads
// the result back from getOptions or from widgets found by object name.
class OptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        // Runs after every test function and after each of its data rows.
        VERIFY_NO_WINDOW_LEFT();
    }
    void store_data();
    void store();
    void display_data();
    void display();
    void listenPlaces();
    void secondLoadStartsAfresh();
    void fieldsStayOnOneLine();
    void wheelScrollsAndDoesNotEdit();
    void zeroSaysWhatItMeans();
    void serverNameIsAHost_data();
    void serverNameIsAHost();
};

// Each row gives the loaded file, at most one named edit (empty for none, otherwise name=value as
// read by store), the lines the written file must contain, and the lines it must not. Lines match
// whole, so indentation and spacing count.
void OptionsTest::store_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Defaults and the usual normalisations.
    QTest::newRow("defaults dropped, booleans normalised")
        << QByteArray("KeepAlive On\nMaxJobs 500\nStrictConformance maybe\nWebInterface yes\nDefaultShared off\n") << QString()
        << QStringList{QStringLiteral("WebInterface Yes"), QStringLiteral("DefaultShared No"), QStringLiteral("StrictConformance maybe")}
        << QStringList{QStringLiteral("KeepAlive On"), QStringLiteral("KeepAlive Yes"), QStringLiteral("MaxJobs 500")};
    // The directive keeps its lower-case spelling and stays between the two comments when its
    // value goes from 700 to 800.
    QTest::newRow("lower-case name kept in place") << QByteArray("# a\nmaxjobs 700\n# b\n") << QStringLiteral("maxjobs=800")
                                                   << QStringList{QStringLiteral("# a"), QStringLiteral("maxjobs 800"), QStringLiteral("# b")} << QStringList();
    // Unchecking a loaded On writes an explicit No, where the first row drops an unedited
    // KeepAlive On.
    QTest::newRow("unchecking writes No") << QByteArray("KeepAlive On\n") << QStringLiteral("keepalive=off") << QStringList{QStringLiteral("KeepAlive No")}
                                          << QStringList();
    // Clearing the field removes the directive instead of writing it with an empty value.
    QTest::newRow("empty server name removes the line")
        << QByteArray("ServerName a\n") << QStringLiteral("servername=") << QStringList() << QStringList{QStringLiteral("ServerName a")};
    // The corpus file's Port 631 is rewritten as Listen *:631.
    QTest::newRow("Port becomes Listen") << corpus("017-mint-cupsctl-remote-admin-comments.conf") << QString() << QStringList{QStringLiteral("Listen *:631")}
                                         << QStringList{QStringLiteral("Port 631")};
    // The input has no final LF, and the SSLPort line still becomes SSLListen *:631.
    QTest::newRow("SSLPort becomes SSLListen") << QByteArray("SSLPort 631\nLogLevel info") << QString() << QStringList{QStringLiteral("SSLListen *:631")}
                                               << QStringList{QStringLiteral("SSLPort 631")};
    // After every listen row is deleted, neither the loaded SSLPort line nor its SSLListen form
    // remains.
    QTest::newRow("deleted SSLPort entry is gone") << QByteArray("SSLPort 631\nLogLevel info") << QStringLiteral("deletelisten") << QStringList()
                                                   << QStringList{QStringLiteral("SSLPort 631"), QStringLiteral("SSLListen *:631")};
    // Inside an IfModule wrapper the port is not a top-level directive of this page: kept.
    QTest::newRow("SSLPort in a wrapper") << corpus("026-homeassistant-ifmodule-sslport.conf") << QString() << QStringList{QStringLiteral("  SSLPort 631")}
                                          << QStringList();
    // The words are written in the list widget's order, AllowRC4 before DenyTLS1.0, not in the
    // loaded order.
    QTest::newRow("SSL options in list order") << QByteArray("SSLOptions DenyTLS1.0 AllowRC4\n") << QString()
                                               << QStringList{QStringLiteral("SSLOptions AllowRC4 DenyTLS1.0")} << QStringList();
    // When no option is checked, the directive is not written at all.
    QTest::newRow("no SSL options, no line") << QByteArray("SSLOptions None\n") << QString() << QStringList() << QStringList{QStringLiteral("SSLOptions None")};
    // 1g is written back as loaded, and LimitRequestBody 0 is dropped.
    QTest::newRow("sizes") << QByteArray("MaxLogSize 1g\nLimitRequestBody 0\n") << QString() << QStringList{QStringLiteral("MaxLogSize 1g")}
                           << QStringList{QStringLiteral("LimitRequestBody 0")};
    // store's limitrequestbody edit picks the unit combo's second entry and sets 512, which must
    // be written as 512k.
    QTest::newRow("edited size") << QByteArray("LimitRequestBody 1500\n") << QStringLiteral("limitrequestbody=512k")
                                 << QStringList{QStringLiteral("LimitRequestBody 512k")} << QStringList();
    // A removed line's own comment stays where the line was.
    QTest::newRow("dropped default keeps its comment")
        << QByteArray("# before\nLogLevel warn # why warn\n# after\n") << QString()
        << QStringList{QStringLiteral("# before"), QStringLiteral("# why warn"), QStringLiteral("# after")} << QStringList{QStringLiteral("LogLevel warn")};
    // Deleting the only Listen row keeps its inline comment as a line of its own.
    QTest::newRow("deleted row keeps its comment") << QByteArray("Listen *:631 # the only one\nLogLevel info\n") << QStringLiteral("deletelisten")
                                                   << QStringList{QStringLiteral("# the only one")} << QStringList{QStringLiteral("Listen *:631")};
    // The browsing pair is written as loaded unless the box is changed, whatever words it has.
    QTest::newRow("browsing pair with unknown words") << QByteArray("Browsing On\nBrowseLocalProtocols CUPS dnssd\n") << QString()
                                                      << QStringList{QStringLiteral("Browsing On"), QStringLiteral("BrowseLocalProtocols CUPS dnssd")}
                                                      << QStringList();
    // Browsing On is kept as written and not normalised to Yes while the box is left alone.
    QTest::newRow("browsing on, only CUPS") << QByteArray("Browsing On\nBrowseLocalProtocols CUPS\n") << QString()
                                            << QStringList{QStringLiteral("Browsing On"), QStringLiteral("BrowseLocalProtocols CUPS")} << QStringList();
    // After the box is set, the pair is rewritten: On becomes Yes, and CUPS is replaced by dnssd.
    QTest::newRow("browsing changed") << QByteArray("Browsing On\nBrowseLocalProtocols CUPS\n") << QStringLiteral("browsing=on")
                                      << QStringList{QStringLiteral("Browsing Yes"), QStringLiteral("BrowseLocalProtocols dnssd")} << QStringList();
    // With protocols none, the pair is kept as loaded even though Browsing is Yes.
    QTest::newRow("Browsing without protocols") << QByteArray("Browsing Yes\nBrowseLocalProtocols none\n") << QString()
                                                << QStringList{QStringLiteral("Browsing Yes"), QStringLiteral("BrowseLocalProtocols none")} << QStringList();
    // store deletes row 1, the /admin block. The other block is written with a capitalised
    // <Location /> tag and keeps its Allow line.
    QTest::newRow("lower-case location block keeps the others' edits")
        << QByteArray("<location />\n  Allow all\n</location>\n<Location /admin>\n</Location>\n") << QStringLiteral("deletelocation")
        << QStringList{QStringLiteral("<Location />"), QStringLiteral("  Allow all")} << QStringList{QStringLiteral("<Location /admin>")};

    // The scheduler's own defaults.
    QTest::newRow("ErrorPolicy abort-job kept") << corpus("022-ansible-proaluno-inline-comment-ptbr.conf") << QString()
                                                << QStringList{QStringLiteral("ErrorPolicy abort-job")} << QStringList();
    // Upstream stops the printer without the line; Debian's scheduler retries the job.
    QTest::newRow("ErrorPolicy stop-printer kept") << corpus("006-arch-stripped-no-comments.conf") << QString()
                                                   << QStringList{QStringLiteral("ErrorPolicy stop-printer")} << QStringList();
    // ErrorPolicy is kept when loaded but is not added when missing.
    QTest::newRow("absent ErrorPolicy not added") << QByteArray("MaxJobs 1\n") << QString() << QStringList()
                                                  << QStringList{QStringLiteral("ErrorPolicy stop-printer")};
    // JobKillDelay 30 is kept, while JobRetryInterval 300 is dropped.
    QTest::newRow("retry and kill delays") << QByteArray("JobRetryInterval 300\nJobKillDelay 30\n") << QString()
                                           << QStringList{QStringLiteral("JobKillDelay 30")} << QStringList{QStringLiteral("JobRetryInterval 300")};

    // Values a widget cannot show exactly are written back unless edited.
    QTest::newRow("unknown combo values") << QByteArray("LogLevel Debug\nDefaultLanguage de\nHostNameLookups off\n") << QString()
                                          << QStringList{QStringLiteral("LogLevel Debug"),
                                                         QStringLiteral("DefaultLanguage de"),
                                                         QStringLiteral("HostNameLookups off")}
                                          << QStringList();
    // Choosing error by item data replaces Debug and writes the lower-case word.
    QTest::newRow("unknown combo value edited") << QByteArray("LogLevel Debug\n") << QStringLiteral("loglevel=error")
                                                << QStringList{QStringLiteral("LogLevel error")} << QStringList{QStringLiteral("LogLevel Debug")};
    // Values beyond the spin boxes' ranges are written back unchanged while unedited.
    QTest::newRow("numbers out of range") << QByteArray("MaxJobs 50000\nMaxCopies 100000\n") << QString()
                                          << QStringList{QStringLiteral("MaxJobs 50000"), QStringLiteral("MaxCopies 100000")} << QStringList();
    // Once the spin box is set, the new number 800 replaces 50000.
    QTest::newRow("number out of range edited") << QByteArray("MaxJobs 50000\n") << QStringLiteral("maxjobs=800") << QStringList{QStringLiteral("MaxJobs 800")}
                                                << QStringList();
    QTest::newRow("times with units") << QByteArray("PreserveJobHistory 1w\nPreserveJobFiles 1d\nTimeout 5m\n") << QString()
                                      << QStringList{QStringLiteral("PreserveJobHistory 1w"),
                                                     QStringLiteral("PreserveJobFiles 1d"),
                                                     QStringLiteral("Timeout 5m")}
                                      << QStringList();
    // Choosing the No entry writes the word No in place of 1d.
    QTest::newRow("time with unit edited") << QByteArray("PreserveJobFiles 1d\n") << QStringLiteral("preservejobfiles=No")
                                           << QStringList{QStringLiteral("PreserveJobFiles No")} << QStringList();
    QTest::newRow("custom duration") << corpus("022-ansible-proaluno-inline-comment-ptbr.conf") << QString()
                                     << QStringList{QStringLiteral("PreserveJobFiles 604800")} << QStringList();
    // The corpus value 2000000000 is written as plain digits, not converted to a unit.
    QTest::newRow("2 GB log size") << corpus("011-centos-encryption-required-maxlog2g.conf") << QString()
                                   << QStringList{QStringLiteral("MaxLogSize 2000000000")} << QStringList();
    QTest::newRow("5 GiB request body") << QByteArray("LimitRequestBody 5g\n") << QString() << QStringList{QStringLiteral("LimitRequestBody 5g")}
                                        << QStringList();
    // 1500 stays 1500, though display shows it as 1 k, because the field was not edited.
    QTest::newRow("1500 bytes") << QByteArray("MaxLogSize 1500\n") << QString() << QStringList{QStringLiteral("MaxLogSize 1500")} << QStringList();
    // Known words come first in list order (DenyTLS1.0), then the unknown AllowDH and NoSystem as
    // loaded.
    QTest::newRow("unknown SSL options") << QByteArray("SSLOptions AllowDH DenyTLS1.0 NoSystem\n") << QString()
                                         << QStringList{QStringLiteral("SSLOptions DenyTLS1.0 AllowDH NoSystem")} << QStringList();
    // A bare PageLogFormat from the corpus file is written with a space after the name.
    QTest::newRow("bare PageLogFormat") << corpus("001-openprinting-stock-sample.conf") << QString() << QStringList{QStringLiteral("PageLogFormat ")}
                                        << QStringList();
    // Once the field is edited, the bare form with its trailing space is gone.
    QTest::newRow("bare PageLogFormat edited") << QByteArray("PageLogFormat\n") << QStringLiteral("pagelogformat=%p %u")
                                               << QStringList{QStringLiteral("PageLogFormat %p %u")} << QStringList{QStringLiteral("PageLogFormat ")};

    // Defaults that depend on the build or the locale.
    QTest::newRow("spelt-out build defaults kept") << QByteArray(
        "DefaultLanguage en\nServerTokens Minimal\nWebInterface No\nBrowsing No\nDefaultPaperSize A4\n")
                                                   << QString()
                                                   << QStringList{QStringLiteral("DefaultLanguage en"),
                                                                  QStringLiteral("ServerTokens Minimal"),
                                                                  QStringLiteral("WebInterface No"),
                                                                  QStringLiteral("Browsing No"),
                                                                  QStringLiteral("DefaultPaperSize A4")}
                                                   << QStringList();
    // None of these values is added to a corpus file that lacked them.
    QTest::newRow("absent build defaults not added") << corpus("033-ipv6-listen-unknown-ssldisable-no-eol.conf") << QString() << QStringList()
                                                     << QStringList{QStringLiteral("Browsing No"),
                                                                    QStringLiteral("DefaultLanguage en"),
                                                                    QStringLiteral("ServerTokens Minimal"),
                                                                    QStringLiteral("WebInterface No"),
                                                                    QStringLiteral("DefaultPaperSize Auto")};
    // Checking the box writes WebInterface Yes into a file that had no such line.
    QTest::newRow("edited build default written") << QByteArray("MaxJobs 1\n") << QStringLiteral("webinterface=on")
                                                  << QStringList{QStringLiteral("WebInterface Yes")} << QStringList();
    // DefaultPaperSize Auto is dropped even when loaded.
    QTest::newRow("Auto paper size never written") << QByteArray("DefaultPaperSize Auto\n") << QString() << QStringList()
                                                   << QStringList{QStringLiteral("DefaultPaperSize Auto")};

    // The default policy.
    QTest::newRow("without DefaultPolicy the policy named default stays the default")
        << corpus("033-ipv6-listen-unknown-ssldisable-no-eol.conf") << QString() << QStringList() << QStringList{QStringLiteral("DefaultPolicy authenticated")};
    // A DefaultPolicy line that names a block further down the file is kept.
    QTest::newRow("DefaultPolicy before its block") << corpus("014-piratelinux-tabs-defaultpolicy.conf") << QString()
                                                    << QStringList{QStringLiteral("DefaultPolicy pirate")} << QStringList();
    // A DefaultPolicy naming no Policy block is written back unchanged.
    QTest::newRow("DefaultPolicy naming no policy") << QByteArray("DefaultPolicy gone\n<Policy default>\n</Policy>\n") << QString()
                                                    << QStringList{QStringLiteral("DefaultPolicy gone")} << QStringList();
}

// Loads input straight into setOptions and applies at most one edit by name. It then checks the
// lines of getOptions(true) against present and absent.
void OptionsTest::store()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, edit);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Guards the data table: every row must carry a file.
    QVERIFY(!input.isEmpty());

    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromData(input));

    // With no edit, the row checks only what storing an untouched load writes.
    if (!edit.isEmpty()) {
        // Splits edit at its first '=': section from field 1 onward keeps any later '=' in the
        // value, and a name without '=' gets an empty value.
        const QString name = edit.section(QLatin1Char('='), 0, 0);
        const QString value = edit.section(QLatin1Char('='), 1);
        if (name == QLatin1String("deletelisten")) {
            auto list = page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twListen"));
            // Removes the top row until the tree is empty, so each trigger must remove exactly one
            // row or the loop never ends.
            while (list->topLevelItemCount() > 0) {
                list->setCurrentItem(list->topLevelItem(0));
                // Removing the last row asks for confirmation, so confirmNextRemoval is armed just
                // before that trigger.
                if (list->topLevelItemCount() == 1) {
                    confirmNextRemoval();
                }
                // Action index 2 is triggered as the delete action here and in deletelocation.
                list->actions().at(2)->trigger();
            }
        } else if (name == QLatin1String("deletelocation")) {
            auto list = page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLocation"));
            // Row 1 is the second block in the only row that uses this edit: Location /admin.
            list->setCurrentItem(list->topLevelItem(1));
            list->actions().at(2)->trigger();
        } else if (name == QLatin1String("maxjobs")) {
            page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->setValue(value.toInt());
        } else if (name == QLatin1String("keepalive")) {
            page.findChild<QCheckBox *>(QStringLiteral("chbKeepAlive"))->setChecked(false);
        } else if (name == QLatin1String("webinterface")) {
            page.findChild<QCheckBox *>(QStringLiteral("chbWebInterface"))->setChecked(true);
        } else if (name == QLatin1String("servername")) {
            page.findChild<QLineEdit *>(QStringLiteral("eServerName"))->clear();
        } else if (name == QLatin1String("pagelogformat")) {
            page.findChild<QLineEdit *>(QStringLiteral("ePageLogFormat"))->setText(value);
        } else if (name == QLatin1String("loglevel")) {
            auto combo = page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"));
            // Selects by item data, so value must equal an entry's data, such as error, rather
            // than its visible text.
            combo->setCurrentIndex(combo->findData(value));
        } else if (name == QLatin1String("preservejobfiles")) {
            auto combo = page.findChild<QComboBox *>(QStringLiteral("cbPreserveJobFiles"));
            combo->setCurrentIndex(combo->findData(value));
        } else if (name == QLatin1String("browsing")) {
            page.findChild<QCheckBox *>(QStringLiteral("cbBrowsing"))->setChecked(true);
        } else if (name == QLatin1String("limitrequestbody")) {
            // Unit index 1 with 512 gives the 512k expected by the edited size row.
            page.findChild<QComboBox *>(QStringLiteral("cbLimitRequestBody"))->setCurrentIndex(1);
            page.findChild<QSpinBox *>(QStringLiteral("sbLimitRequestBody"))->setValue(512);
        } else {
            // A name this chain does not know fails the row instead of storing the file unedited.
            QFAIL("unknown edit");
        }
    }

    // Each expected line must equal a whole written line, so a value with extra spacing or
    // indentation does not match.
    const QStringList stored = lines(page.getOptions(true).toData());
    for (const QString &line : present) {
        QVERIFY2(stored.contains(line), qPrintable(line));
    }
    for (const QString &line : absent) {
        QVERIFY2(!stored.contains(line), qPrintable(line));
    }
}

// Each row names one widget and the text display builds from it: check state, spin value, combo
// data, the first tree row or the checked list words.
void OptionsTest::display_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    // Without MaxJobs, the spin box shows 500.
    QTest::newRow("missing MaxJobs") << QByteArray("LogLevel warn\n") << QStringLiteral("sbMaxJobs") << QStringLiteral("500");
    // KeepAlive appears twice, and the box shows the later line's On.
    QTest::newRow("KeepAlive On") << QByteArray("KeepAlive Off\nKeepAlive On\n") << QStringLiteral("chbKeepAlive") << QStringLiteral("true");
    // A word that is not a boolean leaves the box unchecked.
    QTest::newRow("non-boolean") << QByteArray("StrictConformance maybe\n") << QStringLiteral("chbStrictConformance") << QStringLiteral("false");
    // Port 631 becomes one tree row *:631 with no in the second column.
    QTest::newRow("Port") << QByteArray("Port 631\n") << QStringLiteral("twListen") << QStringLiteral("*:631 no");
    // SSLPort 443 becomes *:443 with yes in the second column.
    QTest::newRow("SSLPort") << QByteArray("SSLPort 443\n") << QStringLiteral("twListen") << QStringLiteral("*:443 yes");
    QTest::newRow("MaxLogSize 1m") << QByteArray("MaxLogSize 1m\n") << QStringLiteral("sbMaxLogSize") << QStringLiteral("1 m");
    // 1500 bytes shows as 1 with unit k.
    QTest::newRow("MaxLogSize 1500") << QByteArray("MaxLogSize 1500\n") << QStringLiteral("sbMaxLogSize") << QStringLiteral("1 k");
    QTest::newRow("MaxLogSize 1g") << QByteArray("MaxLogSize 1g\n") << QStringLiteral("sbMaxLogSize") << QStringLiteral("1 g");
    // Zero gives an empty unit, so the text is 0 followed by a space.
    QTest::newRow("MaxLogSize 0") << QByteArray("MaxLogSize 0\n") << QStringLiteral("sbMaxLogSize") << QStringLiteral("0 ");
    QTest::newRow("MaxLogSize 2000 MiB") << QByteArray("MaxLogSize 2000m\n") << QStringLiteral("sbMaxLogSize") << QStringLiteral("2000 m");
    // A number of seconds that matches no entry selects custom, with 3600 in the spin box.
    QTest::newRow("preserve 3600") << QByteArray("PreserveJobFiles 3600\n") << QStringLiteral("cbPreserveJobFiles") << QStringLiteral("custom 3600");
    // No selects the No entry, while the spin box holds 86400.
    QTest::newRow("preserve No") << QByteArray("PreserveJobFiles No\n") << QStringLiteral("cbPreserveJobFiles") << QStringLiteral("No 86400");
    // 1w selects custom, with 500000 in the spin box.
    QTest::newRow("preserve 1w") << QByteArray("PreserveJobHistory 1w\n") << QStringLiteral("cbPreserveJobHistory") << QStringLiteral("custom 500000");
    // 5m is shown in seconds: 300.
    QTest::newRow("Timeout 5m") << QByteArray("Timeout 5m\n") << QStringLiteral("sbTimeout") << QStringLiteral("300");
    QTest::newRow("remote any") << QByteArray("<Location />\n  Allow all\n</Location>\n") << QStringLiteral("chbRemoteAnyCheckBox") << QStringLiteral("true");
    QTest::newRow("TLS words") << QByteArray("SSLOptions DenyTLS1.0 AllowRC4\n") << QStringLiteral("lwSslOtions") << QStringLiteral("AllowRC4 DenyTLS1.0");
    // Without a DefaultPolicy line, the corpus file selects default.
    QTest::newRow("default policy") << corpus("033-ipv6-listen-unknown-ssldisable-no-eol.conf") << QStringLiteral("cbDefaultPolicy")
                                    << QStringLiteral("default");
    // Protocols none leaves the box unchecked even though Browsing is Yes.
    QTest::newRow("Browsing without protocols") << QByteArray("Browsing Yes\nBrowseLocalProtocols none\n") << QStringLiteral("cbBrowsing")
                                                << QStringLiteral("false");
}

// Loads the row's file and finds the widget by name. It turns the widget's state into one text,
// chosen by widget type, and compares that text with shown.
void OptionsTest::display()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, widget);
    QFETCH(QString, shown);

    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromData(input));
    // The row fails here if no object has the given name.
    QObject *object = page.findChild<QObject *>(widget);
    QVERIFY(object);
    QString text;
    // The sbMaxLogSize name check comes before the general QSpinBox cast, which would otherwise
    // take it.
    if (auto box = qobject_cast<QCheckBox *>(object)) {
        text = box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (widget == QLatin1String("sbMaxLogSize")) {
        // MaxLogSize joins the spin value and the data of cbMaxLogSize with a space, such as 1 k.
        text = QStringLiteral("%1 %2")
                   .arg(qobject_cast<QSpinBox *>(object)->value())
                   .arg(page.findChild<QComboBox *>(QStringLiteral("cbMaxLogSize"))->currentData().toString());
    } else if (auto spin = qobject_cast<QSpinBox *>(object)) {
        text = QString::number(spin->value());
    } else if (auto combo = qobject_cast<QComboBox *>(object)) {
        text = combo->currentData().toString();
        // Preserve combos also append their partner spin box, found by swapping the cb prefix for
        // sb: cbPreserveJobFiles pairs with sbPreserveJobFiles.
        if (widget.startsWith(QLatin1String("cbPreserve"))) {
            auto spinBox = page.findChild<QSpinBox *>(QLatin1String("sb") + widget.mid(2));
            text += QLatin1Char(' ') + QString::number(spinBox->value());
        }
    } else if (auto tree = qobject_cast<QTreeWidget *>(object)) {
        // The tree must hold exactly one row, and its two columns form the text, such as *:631 no.
        QCOMPARE(tree->topLevelItemCount(), 1);
        text = tree->topLevelItem(0)->text(0) + QLatin1Char(' ') + tree->topLevelItem(0)->text(1);
    } else if (auto list = qobject_cast<QListWidget *>(object)) {
        QStringList checked;
        // Only checked items count, read from their UserRole data in list order.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked) {
                checked << list->item(i)->data(Qt::UserRole).toString();
            }
        }
        text = checked.join(QLatin1Char(' '));
    }
    QCOMPARE(text, shown);
}

// Checks that a row added in the tree is written after all loaded lines, while the loaded Listen
// lines and the comment between them keep their places.
void OptionsTest::listenPlaces()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromData("Listen a:1\n# x\nListen b:2\nLogLevel info"));
    auto list = page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twListen"));
    auto row = new QTreeWidgetItem(list, {QStringLiteral("c:3"), QStringLiteral("no")});
    // Column 1 gets both the text no and the UserRole data false, and the expected line is Listen
    // c:3.
    row->setData(1, Qt::UserRole, false);
    // The whole output is compared. This also fixes that MaxLogSize 1m is appended though the
    // input had none, and that the file ends with an LF, shown by the trailing empty string.
    QCOMPARE(lines(page.getOptions(true).toData()),
             QStringList({QStringLiteral("Listen a:1"),
                          QStringLiteral("# x"),
                          QStringLiteral("Listen b:2"),
                          QStringLiteral("LogLevel info"),
                          QStringLiteral("Listen c:3"),
                          QStringLiteral("MaxLogSize 1m"),
                          QString()}));
}

// Loading a second file must drop all that the first left behind, in the written file and in the
// combos.
void OptionsTest::secondLoadStartsAfresh()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromData("MaxLogSize 0\nSSLOptions AllowDH DenyCBC\nLogLevel Debug\n<Policy a>\n</Policy>\n"));
    page.setOptions(ConfigNode::fromData("MaxJobs 1"));
    // Only the second file's line and the appended MaxLogSize 1m remain; MaxLogSize 0, SSLOptions
    // and LogLevel Debug from the first load are gone.
    QCOMPARE(lines(page.getOptions(true).toData()), QStringList({QStringLiteral("MaxJobs 1"), QStringLiteral("MaxLogSize 1m"), QString()}));
    // 10 is the entry count expected once nothing is left over from the first file's Debug.
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"))->count(), 10);
    // Policy a came only from the first file, and the second has no Policy block, so the combo is
    // empty.
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbDefaultPolicy"))->count(), 0);
}

void OptionsTest::fieldsStayOnOneLine()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData("Listen localhost:631\n"));
    // Pasted with a line feed and a paragraph separator: no line of its own comes of it.
    auto field = page.findChild<QLineEdit *>(QStringLiteral("ePageLogFormat"));
    // The pasted text carries an LF and U+2029, and each becomes a single space in the field.
    field->insert(QStringLiteral("%p %j\nListen 127.0.0.5:8635") + QChar(0x2029) + QLatin1Char('x'));
    QCOMPARE(field->text(), QStringLiteral("%p %j Listen 127.0.0.5:8635 x"));
    // After such a paste the field has a tooltip.
    QVERIFY(!field->toolTip().isEmpty());
    const QByteArray written = page.getOptions(true).toData();
    // The whole value stays on the PageLogFormat line, and no line begins with Listen 127.0.0.5.
    QVERIFY2(written.contains("\nPageLogFormat %p %j Listen 127.0.0.5:8635 x\n"), written.constData());
    QVERIFY(!written.contains("\nListen 127.0.0.5"));
    // Nor from the writer, whatever a value holds.
    ConfigNode root;
    // A node built directly, with CR and LF in its value, is written on one line with each
    // replaced by a space.
    root.addChildNode(ConfigNode(QStringLiteral("ServerAdmin"), QStringLiteral("a\rListen *:1\nb"), false));
    QCOMPARE(root.toData(), QByteArray("ServerAdmin a Listen *:1 b\n"));
}

void OptionsTest::wheelScrollsAndDoesNotEdit()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData("Listen localhost:631\nMaxJobs 500\n"));
    // The page is shown and exposed before any wheel event, so the scroll areas have real sizes.
    page.resize(640, 360);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto jobs = page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"));
    auto logLevel = page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"));
    // turn sends one downward notch (angle delta -120) at the widget's centre, delivered straight
    // to that widget.
    const auto turn = [](QWidget *widget) {
        const QPoint at = widget->rect().center();
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    };
    // Over fields without the focus, nothing changes and the tab they are in scrolls.
    for (QWidget *field : {static_cast<QWidget *>(jobs), static_cast<QWidget *>(logLevel)}) {
        // Selects the tab holding field by climbing parents until the grandparent is the
        // QTabWidget, because a tab page's direct parent is the tab widget's inner stack.
        page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentWidget([field] {
            QWidget *tab = field;
            while (tab->parentWidget() && !qobject_cast<QTabWidget *>(tab->parentWidget()->parentWidget())) {
                tab = tab->parentWidget();
            }
            return tab;
        }());
        // Lets the tab switch take effect before the scroll range is read.
        QCoreApplication::processEvents();
        // As after a load (the page's own load found no server here).
        page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setEnabled(true);
        QVERIFY(field->isEnabled());
        // Both values are recorded, so a turn over either field must leave both unchanged.
        const int jobsBefore = jobs->value();
        const int levelBefore = logLevel->currentIndex();
        QScrollArea *area = nullptr;
        // Finds the nearest QScrollArea above the field.
        for (QWidget *up = field->parentWidget(); up && !area; up = up->parentWidget()) {
            area = qobject_cast<QScrollArea *>(up);
        }
        QVERIFY(area);
        // Starts at the top, so any scroll shows as a value above 0.
        area->verticalScrollBar()->setValue(0);
        turn(field);
        QCOMPARE(jobs->value(), jobsBefore);
        QCOMPARE(logLevel->currentIndex(), levelBefore);
        // Passes when the area cannot scroll (maximum 0) or when it moved down.
        QVERIFY2(area->verticalScrollBar()->maximum() == 0 || area->verticalScrollBar()->value() > 0, qPrintable(field->objectName()));
        // The wheel must not give the field focus either.
        QVERIFY(!field->hasFocus());
    }
    // With the focus, the wheel is the field's.
    jobs->setFocus();
    const int jobsBefore = jobs->value();
    // With focus, the same downward turn must change the spin value.
    turn(jobs);
    QVERIFY(jobs->value() != jobsBefore);
}

void OptionsTest::zeroSaysWhatItMeans()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData("Listen localhost:631\nMaxJobs 0\nMaxJobsPerUser 0\nMaxClientsPerHost 0\n"));
    // Each 0 shows as words in place of the number.
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobs"))->text(), QStringLiteral("Unlimited"));
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxJobsPerUser"))->text(), QStringLiteral("As many as Max jobs"));
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxClientsPerHost"))->text(), QStringLiteral("As many as Max clients"));
    // The value is still the scheduler's 0.
    const QByteArray written = page.getOptions(false).toData();
    // getOptions(false) still writes 0 for MaxJobs and MaxJobsPerUser.
    QVERIFY2(written.contains("\nMaxJobs 0\n") && written.contains("\nMaxJobsPerUser 0\n"), written.constData());
}

// A full application is needed because these tests create and show widgets.
QTEST_MAIN(OptionsTest)

void OptionsTest::serverNameIsAHost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("short name") << QStringLiteral("printhost") << true;
    QTest::newRow("qualified name") << QStringLiteral("print-1.example.com") << true;
    // A trailing root dot is accepted.
    QTest::newRow("root's dot") << QStringLiteral("printhost.example.com.") << true;
    QTest::newRow("IPv4") << QStringLiteral("192.168.1.5") << true;
    // An IPv6 address is given in brackets; an unclosed bracket is rejected below.
    QTest::newRow("IPv6") << QStringLiteral("[fe80::1]") << true;
    // A stray Alt+letter with a Russian layout.
    QTest::newRow("Cyrillic letter") << QString::fromUtf8("\xd0\xbe") << false;
    QTest::newRow("leading hyphen") << QStringLiteral("-printhost") << false;
    // Two dots in a row make an empty part, which is rejected.
    QTest::newRow("empty part") << QStringLiteral("print..example.com") << false;
    QTest::newRow("underscore") << QStringLiteral("print_host") << false;
    // An all-numeric dotted name is checked as IPv4, so 256 in the last part makes it invalid.
    QTest::newRow("IPv4 part above 255") << QStringLiteral("192.168.1.256") << false;
    QTest::newRow("unclosed IPv6") << QStringLiteral("[fe80::1") << false;
    // A port suffix is rejected, as the field takes a host only.
    QTest::newRow("with a port") << QStringLiteral("printhost:631") << false;
}

// Types name into the server name field and checks the problem label. For invalid names, it also
// checks the message Apply gives.
void OptionsTest::serverNameIsAHost()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData("ServerName printhost\nListen localhost:631\n"));
    auto field = page.findChild<QLineEdit *>(QStringLiteral("eServerName"));
    auto problem = page.findChild<QLabel *>(QStringLiteral("eServerNameProblem"));
    QVERIFY(problem);
    // As typed or pasted: through the field's validator.
    field->selectAll();
    // insert goes through the field's validator. The exact text coming back shows that invalid
    // names still reach the field, where the label reports them.
    field->insert(name);
    QCOMPARE(field->text(), name);
    // The label is visible exactly when the name is invalid.
    QCOMPARE(!problem->isHidden(), !valid);
    if (valid) {
        return;
    }
    // Apply refuses it and says why, to which server.
    page.change();
    const QStringList errors = messages(page, KMessageWidget::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(name) && errors.first().startsWith(QStringLiteral("Nothing was stored on ")), qPrintable(errors.first()));
}

#include "optionstest.moc"
