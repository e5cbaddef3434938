// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The page's own reactions: its lists edited through the modal dialogs, the default policy,
// the remote-access check box, the TLS limits and the unit and "custom" handlers.

#include "config/confignode.h"
#include "config/filetext.h"
#include "dialogs/listendialog.h"
#include "dialogs/locationdialog.h"
#include "dialogs/policydialog.h"
#include "modaldriver.h"
#include "page/accesscheckwindow.h"
#include "page/cups_configuration_module.h"
#include "testhelpers.h"
#include "widgets/addeditdeltreewidget.h"

#include <KMessageWidget>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace
{
using TestHelpers::widget;

// Closes the next message box and gives back its text.
QString *expectMessage()
{
    // The string lives on the heap because the handler writes to it later, when the box appears,
    // after this function has returned; the caller owns it, and policies() deletes it through
    // QScopedPointer.
    auto text = new QString;
    whenShown<QMessageBox>([text](QMessageBox *box) {
        *text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    return text;
}

// Answers the next removal question with its Remove button or with Cancel; gives back its text.
QString *answerRemoval(bool remove)
{
    // The caller owns the string, as in expectMessage(); it stays empty if no removal question
    // comes up.
    auto text = new QString;
    answerNextRemoval(remove, text);
    return text;
}

// Reads the ConfigNode kept in column 0 under Qt::UserRole and gives one "name value" string per
// child. A child with empty name and value, such as a comment line in remoteAccess(), comes out as
// a single space.
QStringList blockLines(const QTreeWidgetItem *item)
{
    QStringList lines;
    const ConfigNode node(item->data(0, Qt::UserRole));
    for (const ConfigNode &child : node.childNodes()) {
        lines << child.name() + QLatin1Char(' ') + child.value();
    }
    return lines;
}

// Fills in the policy name and adds one "All" limit row. A dialog with a name and at least one
// limit is what the tests accept as a new policy.
void addPolicyRow(PolicyDialog *dialog, const QString &name)
{
    dialog->findChild<QLineEdit *>()->setText(name);
    auto limits = dialog->findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"));
    auto row = new QTreeWidgetItem(limits, {QStringLiteral("All")});
    // Parsing gives a root whose first child is the Limit block itself. Its variant is stored in
    // the same role that blockLines() reads, so the row looks like one loaded from a file.
    row->setData(0, Qt::UserRole, ConfigNode::fromData("<Limit All>\nOrder deny,allow\n</Limit>").childNodes().first().toVariant());
}
}

// Each test builds its own page and queues a handler with whenShown before the call that opens a
// modal dialog or box, so the handler is in place before the call waits on the dialog.
class PageSlotsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        // Runs after each test function, so a dialog that a handler left open fails the test that
        // opened it.
        VERIFY_NO_WINDOW_LEFT();
    }
    void listenEntries();
    void listenForms_data();
    void listenForms();
    void locations();
    void policies();
    void cancelledDialogChangesNothing();
    void hostileTexts_data();
    void hostileTexts();
    void remoteAccess();
    void tlsLimits();
    void unitsAndCustomChoices();
    void checkAccessWindow();
};

// Adding accepts the dialog untouched and then with a socket path; editing reads the address back
// from the item's current text.
void PageSlotsTest::listenEntries()
{
    CupsConfigurationModule page;
    // Picks the bool overload of KCModule::changed; each accepted add must emit it once, giving
    // the count of 2 below.
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    auto list = widget<AddEditDelTreeWidget>(page, "twListen");

    whenShown<ListenDialog>([](ListenDialog *dialog) {
        // The dialog's title tells adding apart from editing.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add"));
        dialog->accept();
    });
    // Accepted with no input, the new entry falls back to "*:631" with SSL shown as "no".
    page.addListenItem();
    whenShown<ListenDialog>([](ListenDialog *dialog) {
        dialog->setAddress(QStringLiteral("/run/cups/cups.sock"));
        dialog->setSsl(true);
        dialog->accept();
    });
    page.addListenItem();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("*:631"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("no"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("/run/cups/cups.sock"));
    // Column 1 shows "yes"/"no" as text, while the flag itself sits as a bool under Qt::UserRole.
    QCOMPARE(list->topLevelItem(1)->data(1, Qt::UserRole).toBool(), true);
    QCOMPARE(changed.count(), 2);

    // The text is changed behind the page's back, so the split below must come from the item's
    // text and not from stored data: "[::1]:8631" gives address "[::1]" and port 8631.
    list->topLevelItem(0)->setText(0, QStringLiteral("[::1]:8631"));
    QString address;
    int port = -1;
    whenShown<ListenDialog>([&address, &port](ListenDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit"));
        address = dialog->address();
        port = dialog->port();
        dialog->setPort(631);
        dialog->accept();
    });
    page.editListenItem(list->topLevelItem(0));
    QCOMPARE(address, QStringLiteral("[::1]"));
    QCOMPARE(port, 8631);
    // Only the port changed, so the bracketed IPv6 address is written back with the new port.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("[::1]:631"));
}

// Each Listen form and how the edit dialog splits it. A missing port reads as 0, and a bare port
// has a null address.
void PageSlotsTest::listenForms_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("host:port") << QStringLiteral("printhost:631") << QStringLiteral("printhost") << 631;
    QTest::newRow("*:port") << QStringLiteral("*:8631") << QStringLiteral("*") << 8631;
    QTest::newRow("[v6]:port") << QStringLiteral("[::1]:631") << QStringLiteral("[::1]") << 631;
    QTest::newRow("[v6] alone") << QStringLiteral("[::1]") << QStringLiteral("[::1]") << 0;
    // The interface scope after '%' stays inside the brackets, so only the port after "]:" is
    // split off.
    QTest::newRow("scoped v6") << QStringLiteral("[fe80::1%eth0]:631") << QStringLiteral("[fe80::1%eth0]") << 631;
    QTest::newRow("bare port") << QStringLiteral("631") << QString() << 631;
    QTest::newRow("socket path") << QStringLiteral("/run/cups/cups.sock") << QStringLiteral("/run/cups/cups.sock") << 0;
    QTest::newRow("host alone") << QStringLiteral("localhost") << QStringLiteral("localhost") << 0;
}

void PageSlotsTest::listenForms()
{
    QFETCH(QString, entry);
    QFETCH(QString, address);
    QFETCH(int, port);

    CupsConfigurationModule page;
    // The trailing comment on the line must not keep the loaded entry from being parsed into the
    // list.
    page.setOptions(ConfigNode::fromData("Listen " + entry.toLatin1() + " # kept\n"));
    auto list = widget<AddEditDelTreeWidget>(page, "twListen");
    QString shownAddress;
    int shownPort = -1;
    whenShown<ListenDialog>([&shownAddress, &shownPort](ListenDialog *dialog) {
        shownAddress = dialog->address();
        shownPort = dialog->port();
        dialog->accept();
    });
    page.editListenItem(list->topLevelItem(0));
    QCOMPARE(shownAddress, address);
    QCOMPARE(shownPort, port);
    // Accepted unchanged, the same entry.
    QCOMPARE(list->topLevelItem(0)->text(0), entry);
    // A round trip without changes must write the entry back exactly, on a line of its own.
    QVERIFY(page.getOptions(true).toData().contains("\nListen " + entry.toLatin1() + "\n"));
}

void PageSlotsTest::locations()
{
    CupsConfigurationModule page;
    // /admin is taken from the start, so both "/" and "/admin" count as taken paths later.
    page.setOptions(ConfigNode::fromData("<Location /admin>\n  Order allow,deny\n</Location>"));
    auto list = widget<AddEditDelTreeWidget>(page, "twLocation");

    whenShown<LocationDialog>([](LocationDialog *dialog) {
        dialog->accept();
    });
    // Accepted as is, the new block takes "/", the first free path here, and is appended after
    // /admin.
    page.addLocationItem();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("/"));

    // A path that has its block already is refused inside the dialog, before anything
    // entered is lost; a new block starts on the first free path.
    QString startedOn;
    bool okWithTakenPath = true;
    QString reason;
    whenShown<LocationDialog>([&](LocationDialog *dialog) {
        auto path = dialog->findChild<QComboBox *>();
        startedOn = path->currentData().toString();
        path->setCurrentIndex(path->findData(QStringLiteral("/")));
        okWithTakenPath = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
        reason = dialog->findChild<QLabel *>(QStringLiteral("lPathProblem"))->text();
        dialog->accept();
        // accept() with a taken path leaves the dialog open, so reject() is still needed to close
        // it and leave no window behind.
        QVERIFY(dialog->isVisible());
        dialog->reject();
    });
    page.addLocationItem();
    // With "/" and "/admin" taken, the dialog opens on the next free choice, "/admin/conf".
    QCOMPARE(startedOn, QStringLiteral("/admin/conf"));
    QVERIFY(!okWithTakenPath);
    QCOMPARE(reason, QStringLiteral("This location already has its own entry."));
    QCOMPARE(list->topLevelItemCount(), 2);

    // Renaming /admin to / is refused too; its own path is free to keep.
    whenShown<LocationDialog>([&](LocationDialog *dialog) {
        auto path = dialog->findChild<QComboBox *>();
        // When editing, the item's own path is not counted as taken, so OK starts out enabled.
        QVERIFY(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
        path->setCurrentIndex(path->findData(QStringLiteral("/")));
        okWithTakenPath = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
        dialog->reject();
    });
    // Rejected, so the refused rename leaves the item's text unchanged.
    page.editLocationItem(list->topLevelItem(0));
    QVERIFY(!okWithTakenPath);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("/admin"));

    whenShown<LocationDialog>([](LocationDialog *dialog) {
        auto path = dialog->findChild<QComboBox *>();
        path->setCurrentIndex(path->findData(QStringLiteral("/jobs")));
        dialog->accept();
    });
    // The rename carries the block's directives over; only the path in the Location header
    // changes.
    page.editLocationItem(list->topLevelItem(0));
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("/jobs"));
    QCOMPARE(blockLines(list->topLevelItem(0)), QStringList{QStringLiteral("Order allow,deny")});
    QVERIFY(page.getOptions(true).toData().contains("<Location /jobs>\n  Order allow,deny\n</Location>\n"));
}

void PageSlotsTest::policies()
{
    CupsConfigurationModule page;
    // Two policies and no DefaultPolicy line; the combo still shows "default" on load.
    page.setOptions(ConfigNode::fromData("<Policy default>\n<Limit All>\n</Limit>\n</Policy>\n<Policy other>\n<Limit All>\n</Limit>\n</Policy>"));
    auto list = widget<AddEditDelTreeWidget>(page, "twPolicy");
    auto defaultPolicy = widget<QComboBox>(page, "cbDefaultPolicy");
    QCOMPARE(defaultPolicy->currentText(), QStringLiteral("default"));

    whenShown<PolicyDialog>([](PolicyDialog *dialog) {
        addPolicyRow(dialog, QStringLiteral("third"));
        dialog->accept();
    });
    // The new policy joins the default-policy combo as well, but does not change its current
    // choice.
    page.addPolicyItem();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(defaultPolicy->count(), 3);
    QCOMPARE(defaultPolicy->currentText(), QStringLiteral("default"));

    whenShown<PolicyDialog>([](PolicyDialog *dialog) {
        addPolicyRow(dialog, QStringLiteral("other"));
        dialog->accept();
    });
    QScopedPointer<QString> message(expectMessage());
    // A name that is already in the list is refused with an error box, and nothing is added.
    page.addPolicyItem();
    QCOMPARE(*message, QStringLiteral("Error|Policy already exists"));
    QCOMPARE(list->topLevelItemCount(), 3);

    // Its own name is no duplicate; renaming the default keeps it the default.
    whenShown<PolicyDialog>([](PolicyDialog *dialog) {
        dialog->accept();
    });
    // Accepted with its own name unchanged: no error box is expected, since no expectMessage()
    // handler is queued.
    page.editPolicyItem(list->topLevelItem(0));
    whenShown<PolicyDialog>([](PolicyDialog *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("standard"));
        dialog->accept();
    });
    // Renaming the current default updates the combo entry in place, and the saved file then names
    // the new name in DefaultPolicy.
    page.editPolicyItem(list->topLevelItem(0));
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("standard"));
    QCOMPARE(defaultPolicy->currentText(), QStringLiteral("standard"));
    QVERIFY(page.getOptions(true).toData().contains("\nDefaultPolicy standard\n"));

    whenShown<PolicyDialog>([](PolicyDialog *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("other"));
        dialog->accept();
    });
    message.reset(expectMessage());
    // A rename to another policy's name is refused like an add, and the item keeps "standard".
    page.editPolicyItem(list->topLevelItem(0));
    QCOMPARE(*message, QStringLiteral("Error|Policy already exists"));
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("standard"));

    list->setCurrentItem(list->topLevelItem(1));
    // The list's third action removes the current item; "other" is not the default, so it goes
    // without a question and leaves the combo.
    list->actions().at(2)->trigger();
    QCOMPARE(defaultPolicy->count(), 2);
    QCOMPARE(defaultPolicy->findText(QStringLiteral("other")), -1);

    // Removing the default asks first, through the visible button as through the key, and
    // names the policy that takes its place.
    list->setCurrentItem(list->topLevelItem(0));
    auto remove = widget<QPushButton>(page, "twPolicyRemove");
    QVERIFY(remove && remove->isEnabled());
    // Cancel keeps both the item and the default. The question names "third", the only other
    // policy left, as the one that will take over.
    message.reset(answerRemoval(false));
    remove->click();
    QCOMPARE(*message, QStringLiteral("The policy \"standard\" is the default policy. The policy \"third\" will become the default policy."));
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(defaultPolicy->currentText(), QStringLiteral("standard"));
    // Accepted, the default moves to "third" before "standard" leaves the combo.
    message.reset(answerRemoval(true));
    remove->click();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(defaultPolicy->currentText(), QStringLiteral("third"));

    // The last listen entry too; any other goes at once.
    auto listen = widget<AddEditDelTreeWidget>(page, "twListen");
    // Entries are added straight into the tree so that removal can be tested without going through
    // the dialog.
    listen->clear();
    new QTreeWidgetItem(listen, {QStringLiteral("localhost:631")});
    listen->setCurrentItem(new QTreeWidgetItem(listen, {QStringLiteral("/run/cups/cups.sock")}));
    // With two entries, removing one asks nothing, so no handler is queued.
    widget<QPushButton>(page, "twListenRemove")->click();
    QCOMPARE(listen->topLevelItemCount(), 1);
    listen->setCurrentItem(listen->topLevelItem(0));
    message.reset(answerRemoval(false));
    // Removing the only remaining entry asks first; Cancel keeps it.
    widget<QPushButton>(page, "twListenRemove")->click();
    QVERIFY(message->startsWith(QStringLiteral("This is the only address")));
    QCOMPARE(listen->topLevelItemCount(), 1);
}

void PageSlotsTest::cancelledDialogChangesNothing()
{
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromData("<Location />\n  Allow all\n</Location>"));
    // The spy is made after setOptions(), so loading the file is not counted as a change.
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    whenShown<LocationDialog>([](LocationDialog *dialog) {
        // A different path is picked and then dropped, to show that a rejected dialog writes
        // nothing back to the item.
        dialog->findChild<QComboBox *>()->setCurrentIndex(3);
        dialog->reject();
    });
    page.editLocationItem(widget<AddEditDelTreeWidget>(page, "twLocation")->topLevelItem(0));
    whenShown<ListenDialog>([](ListenDialog *dialog) {
        dialog->reject();
    });
    page.addListenItem();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(widget<AddEditDelTreeWidget>(page, "twLocation")->topLevelItem(0)->text(0), QStringLiteral("/"));
    // No Listen line was loaded and the add was rejected, so the list stays empty.
    QCOMPARE(widget<AddEditDelTreeWidget>(page, "twListen")->topLevelItemCount(), 0);
}

void PageSlotsTest::hostileTexts_data()
{
    // Names from a server or a file, and how they read among the page's words.
    QTest::addColumn<QString>("name");
    // The expected output of visibleText(): markup is left as it stands, invisible or
    // direction-changing characters become "<U+XXXX>" tags, and line breaks and NUL/DEL become
    // visible symbol characters.
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup") << QStringLiteral("<b>lobby</b> <a href=\"http://example.com/\">here</a>")
                            << QStringLiteral("<b>lobby</b> <a href=\"http://example.com/\">here</a>");
    // The override character would flip the rest of the line; as a tag it can no longer hide the
    // real ending.
    QTest::newRow("right-to-left override") << QStringLiteral("lobby\u202Etxt.exe") << QStringLiteral("lobby<U+202E>txt.exe");
    QTest::newRow("isolates and marks") << QStringLiteral("a\u2066b\u2069c\u200Fd") << QStringLiteral("a<U+2066>b<U+2069>c<U+200F>d");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\u2028three") << QStringLiteral("one\u240Atwo<U+2028>three");
    // The NUL is appended as a QChar so that it is really part of the string.
    QTest::newRow("NUL and DEL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x7F") << QStringLiteral("a\u2400b\u2421");
    // Non-ASCII letters and a tab are left as they are.
    QTest::newRow("plain stays") << QStringLiteral("Büro 2\tsouth") << QStringLiteral("Büro 2\tsouth");
}

void PageSlotsTest::hostileTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(visibleText(name), shown);
    // The message area shows words, not markup: the text stands as it is, links dead.
    CupsConfigurationModule page;
    // The text goes in through the page's own messages manager, as the page's code does.
    page.messagesManager()->newMessage(QStringLiteral("The queue %1 was not changed.").arg(visibleText(name)), KCMZS::Error, QString(), KCMZS::Normal);
    const QList<KMessageWidget *> messages = page.findChildren<KMessageWidget *>();
    // The page starts with no message, so exactly one KMessageWidget means this one.
    QCOMPARE(messages.size(), 1);
    const QList<QLabel *> labels = messages.first()->findChildren<QLabel *>();
    bool found = false;
    for (const QLabel *label : labels) {
        // Several labels may sit inside the widget; the one that holds the text must show it as
        // plain text with link opening off, so the markup row renders as literal tags.
        if (label->text().contains(shown)) {
            found = true;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->openExternalLinks(), false);
        }
    }
    QVERIFY(found);
}

void PageSlotsTest::remoteAccess()
{
    CupsConfigurationModule page;
    // The file has no Location block, so ticking the box must create "<Location />" itself.
    page.setOptions(ConfigNode::fromData("LogLevel info"));
    auto box = widget<QCheckBox>(page, "chbRemoteAnyCheckBox");
    auto list = widget<AddEditDelTreeWidget>(page, "twLocation");

    // A new block gets "Order allow,deny" followed by "Allow all".
    box->click();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(blockLines(list->topLevelItem(0)), (QStringList{QStringLiteral("Order allow,deny"), QStringLiteral("Allow all")}));
    // Unticking removes only "Allow all"; the created block and its Order line stay and are saved.
    box->click();
    QCOMPARE(blockLines(list->topLevelItem(0)), QStringList{QStringLiteral("Order allow,deny")});
    QVERIFY(page.getOptions(true).toData().contains("<Location />\n  Order allow,deny\n</Location>\n"));

    // Only the Allow all line is the check box's.
    page.setOptions(ConfigNode::fromData("<Location />\n  # who\n  Order allow,deny\n  Allow @LOCAL\n  <Limit PUT>\n  </Limit>\n</Location>"));
    // "Allow @LOCAL" is not "Allow all", so the box loads unticked.
    QVERIFY(!box->isChecked());
    box->click();
    // "Allow all" goes after the existing Allow line and before the nested Limit; the comment and
    // other lines stay where they were.
    QCOMPARE(blockLines(list->topLevelItem(0)),
             (QStringList{QStringLiteral(" "),
                          QStringLiteral("Order allow,deny"),
                          QStringLiteral("Allow @LOCAL"),
                          QStringLiteral("Allow all"),
                          QStringLiteral("Limit PUT")}));
    box->click();
    QCOMPARE(blockLines(list->topLevelItem(0)),
             (QStringList{QStringLiteral(" "), QStringLiteral("Order allow,deny"), QStringLiteral("Allow @LOCAL"), QStringLiteral("Limit PUT")}));
}

void PageSlotsTest::tlsLimits()
{
    CupsConfigurationModule page;
    // Two MinTLS options are given; the later one, MinTLS1.1, is the one kept, so only one Min and
    // one Max end up checked.
    page.setOptions(ConfigNode::fromData("SSLOptions MinTLS1.0 MaxTLS1.3 MinTLS1.1"));
    auto list = widget<QListWidget>(page, "lwSslOtions");
    auto checked = [list]() {
        QStringList words;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked) {
                // The option word is compared through Qt::UserRole, not through the shown text.
                words << list->item(i)->data(Qt::UserRole).toString();
            }
        }
        return words;
    };
    QCOMPARE(checked(), (QStringList{QStringLiteral("MaxTLS1.3"), QStringLiteral("MinTLS1.1")}));

    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    // Ticking row 11, the MinTLS1.2 row according to the result below, unchecks the earlier Min,
    // and the page reports a change.
    list->item(11)->setCheckState(Qt::Checked);
    QCOMPARE(checked(), (QStringList{QStringLiteral("MaxTLS1.3"), QStringLiteral("MinTLS1.2")}));
    QVERIFY(!changed.isEmpty());
    // A Max row works the same way: MaxTLS1.0 replaces MaxTLS1.3. The Min and Max choices are not
    // checked against each other.
    list->item(5)->setCheckState(Qt::Checked);
    QCOMPARE(checked(), (QStringList{QStringLiteral("MaxTLS1.0"), QStringLiteral("MinTLS1.2")}));
}

void PageSlotsTest::unitsAndCustomChoices()
{
    CupsConfigurationModule page;
    auto size = widget<QSpinBox>(page, "sbLimitRequestBody");
    auto unit = widget<QComboBox>(page, "cbLimitRequestBody");
    size->setValue(500);
    // Changing the unit recomputes the value rather than keeping the number: 500 becomes 1 at unit
    // index 3.
    unit->setCurrentIndex(3);
    QCOMPARE(size->value(), 1);
    unit->setCurrentIndex(2);
    // At unit index 2 the spin box maximum is 2047, so 5000 is clamped to it.
    size->setValue(5000);
    QCOMPARE(size->value(), 2047);
    unit->setCurrentIndex(1);
    // The maximum follows the unit, 1024 at index 1.
    QCOMPARE(size->maximum(), 1024);

    auto choice = widget<QComboBox>(page, "cbPreserveJobFiles");
    auto seconds = widget<QSpinBox>(page, "sbPreserveJobFiles");
    // The seconds box is shown only while "custom" is selected.
    choice->setCurrentIndex(choice->findData(QStringLiteral("custom")));
    QVERIFY(!seconds->isHidden());
    choice->setCurrentIndex(choice->findData(QStringLiteral("Yes")));
    QVERIFY(seconds->isHidden());
    auto history = widget<QComboBox>(page, "cbPreserveJobHistory");
    // Index 2 of the history combo also shows its spin box, as the custom choice does.
    history->setCurrentIndex(2);
    QVERIFY(!widget<QSpinBox>(page, "sbPreserveJobHistory")->isHidden());
}

void PageSlotsTest::checkAccessWindow()
{
    // The distribution's own file: this computer only, administration after signing in.
    QFile stock(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    // CORPUS_DIR is set at build time; the test fails if the sample file cannot be read.
    QVERIFY(stock.open(QIODevice::ReadOnly));
    AccessCheckWindow window;
    // One queue, "office", with an empty second field, so a print answer exists under the key
    // "print:office".
    window.setFile(QStringLiteral("printhost"), stock.readAll(), {AccessModel::Queue{QStringLiteral("office"), QString()}});
    auto answers = window.findChild<QTableWidget *>(QStringLiteral("twAccessAnswers"));
    auto client = window.findChild<QComboBox *>(QStringLiteral("cbAccessClient"));
    auto user = window.findChild<QLineEdit *>(QStringLiteral("leAccessUser"));
    auto groups = window.findChild<QLineEdit *>(QStringLiteral("leAccessGroups"));
    QVERIFY(answers && client && user && groups);
    // Finds the row by the key in column 0 and returns the machine code from column 1's
    // Qt::UserRole, then '|', then the shown text; an unknown key gives an empty string.
    const auto answer = [answers](const QString &key) -> QString {
        for (int i = 0; i < answers->rowCount(); ++i) {
            if (answers->item(i, 0)->data(Qt::UserRole).toString() == key) {
                return answers->item(i, 1)->data(Qt::UserRole).toString() + QLatin1Char('|') + answers->item(i, 1)->text();
            }
        }
        return QString();
    };
    // Eight questions for this file and its one queue.
    QCOMPARE(answers->rowCount(), 8);
    QCOMPARE(answer(QStringLiteral("print:office")), QStringLiteral("allowed|Allowed"));
    // With no user entered, the answer is the sign-in requirement itself, naming @SYSTEM.
    QCOMPARE(answer(QStringLiteral("conf-write")), QStringLiteral("sign-in:@SYSTEM|After signing in: @SYSTEM"));
    // An ordinary user who signs in is still refused; an administrator gets in.
    user->setText(QStringLiteral("alice"));
    // A named user without a matching group is refused outright.
    QCOMPARE(answer(QStringLiteral("conf-write")), QStringLiteral("refused|Refused"));
    groups->setText(QStringLiteral("users, lpadmin"));
    // The list of groups is split at commas with spaces allowed; lpadmin brings back the sign-in
    // answer.
    QCOMPARE(answer(QStringLiteral("conf-write")), QStringLiteral("sign-in:@SYSTEM|After signing in: @SYSTEM"));
    // The stock file listens on this computer only.
    client->setCurrentIndex(2);
    // Client choice 2 is an address the stock file does not listen on, so the web answer is that
    // no connection can be made.
    QCOMPARE(answer(QStringLiteral("web")), QStringLiteral("unreachable|Cannot connect: the server does not listen there"));
    // Enter in a field asks again and keeps the window; Escape closes it.
    window.show();
    // Key events and isVisible() need a shown, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    client->setEditText(QStringLiteral("127.0.0.1"));
    QTest::keyClick(client->lineEdit(), Qt::Key_Return);
    QVERIFY(window.isVisible());
    QCOMPARE(answer(QStringLiteral("web")), QStringLiteral("allowed|Allowed"));
    QTest::keyClick(user, Qt::Key_Return);
    QVERIFY(window.isVisible());
    // Escape is the one key here that closes the window, so cleanup() finds nothing left open.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// With QApplication included, QTEST_MAIN starts a widget application, which the dialogs and
// windows need.
QTEST_MAIN(PageSlotsTest)

#include "pageslotstest.moc"
