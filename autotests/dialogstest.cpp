// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/acladddialog.h"
#include "dialogs/aclrequiredialog.h"
#include "dialogs/aclwidget.h"
#include "dialogs/limitdialog.h"
#include "dialogs/listendialog.h"
#include "dialogs/locationdialog.h"
#include "dialogs/policydialog.h"
#include "dialogs/queuepolicydialog.h"
#include "modaldriver.h"
#include "testhelpers.h"
#include "widgets/addeditdeltreewidget.h"

#include <KUser>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <grp.h>
#include <pwd.h>

namespace
{
// Parses the text and returns the first top-level node as a QVariant, or an invalid QVariant when
// the text yields no node at all (for example an empty QByteArray). The tests always pass a single
// block such as "<Location />...</Location>", so the result is that block with its children.
QVariant block(const QByteArray &text)
{
    const ConfigNode root = ConfigNode::fromData(text);
    return root.childNodes().isEmpty() ? QVariant() : root.childNodes().first().toVariant();
}

// Flattens only the direct children of a node into "name=value" strings, one per child. A nested
// block shows up as one line with its value (for example "Limit=GET"). A comment-only line has an
// empty name and value, so it shows as "=".
QStringList childLines(const QVariant &data)
{
    QStringList out;
    const ConfigNode node(data);
    for (const ConfigNode &child : node.childNodes()) {
        out << child.name() + QLatin1Char('=') + child.value();
    }
    return out;
}

// Selects the row and then fires the widget's third action, which the tests use to remove the
// current item. The row must exist, and the widget must carry at least three actions for at(2) to
// be valid.
void deleteRow(AddEditDelTreeWidget *list, int row)
{
    list->setCurrentItem(list->topLevelItem(row));
    list->actions().at(2)->trigger();
}

// Returns the Ok button of the first QDialogButtonBox found in the dialog; the tests read its
// enabled state to tell whether the dialog would accept its input.
QPushButton *okButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Every Location and Policy block of the real files, and every Limit inside a policy.
QList<ConfigNode> corpusBlocks(const QString &name)
{
    QList<ConfigNode> blocks;
    const QDir dir(QStringLiteral(CORPUS_DIR));
    // Files are listed in name order, so the blocks come back in the same order on every run. Only
    // top-level children are matched; the callers walk into nested Limit blocks themselves.
    const QStringList files = dir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const ConfigNode root = ConfigNode::fromFile(dir.filePath(file));
        for (const ConfigNode &child : root.childNodes()) {
            if (child.name() == name) {
                blocks << child;
            }
        }
    }
    return blocks;
}
}

// Qt Test harness: each private slot is a test function, and each *_data slot supplies the rows
// for the test of the same name. Qt Test runs cleanup after every test function.
class DialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        // Runs after each test function, so a window left open is reported against the test that
        // opened it rather than a later one.
        VERIFY_NO_WINDOW_LEFT();
    }
    void unchangedBlocksComeBackUnchanged();
    void aclRules_data();
    void aclRules();
    void aclDefaultsAndScalars();
    void aclEditsKeepTheRest();
    void limitTables();
    void limitValue_data();
    void limitValue();
    void firstFocus();
    void limitOkNeedsATick();
    void locationDialog();
    void insertInEachList();
    void policyDialog();
    void newPolicyStartsAsACopy();
    void queuePolicyDialog();
    void requireDialog();
    void ruleAndListenDialogs();
    void listenHostAndPort_data();
    void listenHostAndPort();
    void malformedAddresses_data();
    void malformedAddresses();
};

// Round-trips every real Location and Policy block through its dialog with no edits, and requires
// the same node back. Each Limit block inside a policy also goes through a LimitDialog in
// operations mode.
void DialogsTest::unchangedBlocksComeBackUnchanged()
{
    int count = 0;
    for (const ConfigNode &location : corpusBlocks(QStringLiteral("Location"))) {
        LocationDialog dialog(nullptr);
        dialog.setData(location.toVariant());
        QCOMPARE(ConfigNode(dialog.data()), location);
        ++count;
    }
    for (const ConfigNode &policy : corpusBlocks(QStringLiteral("Policy"))) {
        PolicyDialog dialog(nullptr);
        dialog.setData(policy.toVariant());
        // Each stock policy must leave OK enabled; none of them should trip the checks that hold
        // OK back.
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(ConfigNode(dialog.data()), policy);
        // Plain directives inside a policy, such as JobPrivateAccess, are skipped; only nested
        // blocks are opened in a LimitDialog.
        for (const ConfigNode &limit : policy.childNodes()) {
            if (!limit.isBlock()) {
                continue;
            }
            // Passing true selects the table of operation names, as limitTables shows; false gives
            // the short method list instead.
            LimitDialog limitDialog(true, nullptr);
            limitDialog.setData(limit.toVariant());
            QCOMPARE(ConfigNode(limitDialog.data()), limit);
            ++count;
        }
        ++count;
    }
    // The count adds one per Location, per Policy and per Limit checked. Requiring more than 80
    // keeps an empty or shrunken corpus from passing without testing anything.
    QVERIFY(count > 80);
}

void DialogsTest::aclRules_data()
{
    // input is one block of text; shown is the visible rows of the rule list (resource, space,
    // action) followed by the Require list; rewritten is the children after the first row is
    // deleted.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("rewritten");

    // After setData the first rule of the list is deleted, so the rest is written anew.
    QTest::newRow("from keyword") << QByteArray("<Location />\nDeny all\nAllow from 192.168.0.0/16\nAllow from   10.1.0.0/16\n</Location>")
                                  << QStringList{QStringLiteral("all Deny"), QStringLiteral("192.168.0.0/16 Allow"), QStringLiteral("10.1.0.0/16 Allow")}
                                  << QStringList{QStringLiteral("Allow=from 192.168.0.0/16"), QStringLiteral("Allow=from 10.1.0.0/16")};
    // Only the lowercase keyword "from" is dropped from the display. A capital "From" is kept as
    // part of the resource, and it is written back unchanged.
    QTest::newRow("capital From is a resource") << QByteArray("<Location />\nDeny x\nAllow From x\n</Location>")
                                                << QStringList{QStringLiteral("x Deny"), QStringLiteral("From x Allow")}
                                                << QStringList{QStringLiteral("Allow=From x")};
    // One Require line naming two users becomes two rows. After the first row is deleted, the
    // remaining user is written on a Require line of its own.
    QTest::newRow("require users") << QByteArray("<Location />\nRequire group a\nRequire user @OWNER @SYSTEM\n</Location>")
                                   << QStringList{QStringLiteral("Group a"), QStringLiteral("User @OWNER"), QStringLiteral("User @SYSTEM")}
                                   << QStringList{QStringLiteral("Require=user @OWNER"), QStringLiteral("Require=user @SYSTEM")};
    // The rewritten line keeps a trailing space: the type "valid-user" is joined to an empty name.
    QTest::newRow("valid user") << QByteArray("<Location />\nRequire group a\nRequire valid-user\n</Location>")
                                << QStringList{QStringLiteral("Group a"), QStringLiteral("Any valid user")}
                                << QStringList{QStringLiteral("Require=valid-user ")};
    // "Require group" with no name produces no row, and its line is not written back once the list
    // changes. The double space in "a  b" yields an empty name between a and b, shown as "User ".
    QTest::newRow("empty names") << QByteArray("<Location />\nRequire group\nRequire user a  b\n</Location>")
                                 << QStringList{QStringLiteral("User a"), QStringLiteral("User "), QStringLiteral("User b")}
                                 << QStringList{QStringLiteral("Require=user "), QStringLiteral("Require=user b")};
    // An unknown type such as owner shows an empty type column, hence " x". That row is the one
    // deleted, so only the group line is written back.
    QTest::newRow("other type") << QByteArray("<Location />\nRequire owner x\nRequire group g\n</Location>")
                                << QStringList{QStringLiteral(" x"), QStringLiteral("Group g")} << QStringList{QStringLiteral("Require=group g")};
}

void DialogsTest::aclRules()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, rewritten);

    AclWidget acl(nullptr);
    acl.setData(block(input));
    auto rules = acl.findChild<AddEditDelTreeWidget *>(QStringLiteral("twACL"));
    auto requires = acl.findChild<AddEditDelTreeWidget *>(QStringLiteral("twRequire"));
    QStringList rows;
    for (int i = 0; i < rules->topLevelItemCount(); ++i) {
        rows << rules->topLevelItem(i)->text(0) + QLatin1Char(' ') + rules->topLevelItem(i)->text(1);
    }
    for (int i = 0; i < requires->topLevelItemCount(); ++i) {
        rows << requires->topLevelItem(i)->text(0);
    }
    QCOMPARE(rows, shown);
    ConfigNode unchanged;
    unchanged.setChildNodes(ConfigNode(block(input)).childNodes());
    QCOMPARE(ConfigNode(acl.data()), unchanged);

    // The Require list is used when it has rows. The rule list is used otherwise, as in the first
    // two data rows, where "all Deny" is deleted.
    deleteRow(requires->topLevelItemCount() > 0 ? requires : rules, 0);
    QCOMPARE(childLines(acl.data()), rewritten);
}

void DialogsTest::aclDefaultsAndScalars()
{
    // A new block starts on each list's first entry: without an Order line the scheduler
    // would let every host in.
    AclWidget fresh(nullptr);
    const QStringList firstEntries{QStringLiteral("Order=allow,deny"),
                                   QStringLiteral("Satisfy=all"),
                                   QStringLiteral("Encryption=IfRequested"),
                                   QStringLiteral("AuthType=None")};
    QCOMPARE(childLines(fresh.data()), firstEntries);
    // Each order says what it does.
    auto freshOrder = fresh.findChild<QComboBox *>(QStringLiteral("cbOrder"));
    auto meaning = fresh.findChild<QLabel *>(QStringLiteral("lOrderMeaning"));
    QCOMPARE(meaning->text(), QStringLiteral("Allow,deny: refuse unless an Allow matches (and no Deny does)."));
    freshOrder->setCurrentIndex(freshOrder->findData(QString()));
    QCOMPARE(meaning->text(), QStringLiteral("Not set: the scheduler uses Deny,allow."));
    freshOrder->setCurrentIndex(freshOrder->findData(QStringLiteral("allow,deny")));
    QCOMPARE(freshOrder->itemData(freshOrder->findData(QStringLiteral("deny,allow")), Qt::ToolTipRole).toString(),
             QStringLiteral("Deny,allow: accept unless a Deny matches (and no Allow does)."));
    freshOrder->setCurrentIndex(freshOrder->count() - 1);

    // A value the combo boxes do not offer stays, and absent directives are not added.
    AclWidget acl(nullptr);
    // "Allow,Deny" in capitals matches no combo entry, so the combo shows no selection (index -1)
    // and the line is kept verbatim. Of the two AuthType lines the combo shows the last one, and
    // data() still writes both.
    acl.setData(block("<Limit All>\nOrder Allow,Deny\nAuthType Default\nAuthType Basic\n</Limit>"));
    auto order = acl.findChild<QComboBox *>(QStringLiteral("cbOrder"));
    auto auth = acl.findChild<QComboBox *>(QStringLiteral("cbAuthType"));
    QCOMPARE(order->currentIndex(), -1);
    QCOMPARE(auth->currentData().toString(), QStringLiteral("Basic"));
    QCOMPARE(childLines(acl.data()), (QStringList{QStringLiteral("Order=Allow,Deny"), QStringLiteral("AuthType=Default"), QStringLiteral("AuthType=Basic")}));

    // Index 1 of the Order combo writes "deny,allow". Changing AuthType rewrites only the last
    // AuthType line and leaves "Default" in place. Encryption had no line, so its choice, Required
    // at index 2, is appended at the end.
    order->setCurrentIndex(1);
    auth->setCurrentIndex(auth->findData(QStringLiteral("Negotiate")));
    acl.findChild<QComboBox *>(QStringLiteral("cbEncryption"))->setCurrentIndex(2);
    QCOMPARE(childLines(acl.data()),
             (QStringList{QStringLiteral("Order=deny,allow"),
                          QStringLiteral("AuthType=Default"),
                          QStringLiteral("AuthType=Negotiate"),
                          QStringLiteral("Encryption=Required")}));

    // Without an Order line the combo says so; choosing a value writes it, choosing
    // "Not set" again removes the line and keeps its comment.
    AclWidget plain(nullptr);
    plain.setData(block("<Limit All>\nRequire valid-user\n</Limit>"));
    auto plainOrder = plain.findChild<QComboBox *>(QStringLiteral("cbOrder"));
    QCOMPARE(plainOrder->currentText(), QStringLiteral("Not set"));
    QCOMPARE(childLines(plain.data()), QStringList{QStringLiteral("Require=valid-user")});
    // A newly chosen Order value is appended after the existing children rather than put first.
    plainOrder->setCurrentIndex(plainOrder->findData(QStringLiteral("allow,deny")));
    QCOMPARE(childLines(plain.data()), (QStringList{QStringLiteral("Require=valid-user"), QStringLiteral("Order=allow,deny")}));
    AclWidget commented(nullptr);
    commented.setData(block("<Limit All>\nOrder allow,deny # why\nRequire valid-user\n</Limit>"));
    auto commentedOrder = commented.findChild<QComboBox *>(QStringLiteral("cbOrder"));
    // Setting "Not set" on a commented line empties its name and value but keeps the node in place
    // with "# why". That is why childLines shows "=" first.
    commentedOrder->setCurrentIndex(commentedOrder->findData(QString()));
    const ConfigNode written(commented.data());
    QCOMPARE(childLines(written.toVariant()), (QStringList{QStringLiteral("="), QStringLiteral("Require=valid-user")}));
    QCOMPARE(written.childNodes().first().comment(), QStringLiteral("# why"));
}

void DialogsTest::aclEditsKeepTheRest()
{
    // The block mixes a comment line, scalar directives, one Allow rule and a nested Limit.
    // Deleting the only rule must leave all of the rest in order.
    AclWidget acl(nullptr);
    acl.setData(
        block("<Location /admin>\n# why\nAuthType Default\nRequire user @SYSTEM\nOrder allow,deny\nAllow @LOCAL\nEncryption Required\n"
              "<Limit GET>\nRequire valid-user\n</Limit>\n</Location>"));
    auto rules = acl.findChild<AddEditDelTreeWidget *>(QStringLiteral("twACL"));
    deleteRow(rules, 0);
    QCOMPARE(childLines(acl.data()),
             (QStringList{QStringLiteral("="),
                          QStringLiteral("AuthType=Default"),
                          QStringLiteral("Require=user @SYSTEM"),
                          QStringLiteral("Order=allow,deny"),
                          QStringLiteral("Encryption=Required"),
                          QStringLiteral("Limit=GET")}));
    // The "=" line is the former "# why" comment, which still carries its text.
    QCOMPARE(ConfigNode(acl.data()).childNodes().first().comment(), QStringLiteral("# why"));

    // The row is built by hand; the action goes both in column 1's text and in its UserRole. The
    // test expects the new rule at index 4, directly after Order=allow,deny, where the deleted
    // Allow line stood.
    auto row = new QTreeWidgetItem(rules, {QStringLiteral("10.0.0.1"), QStringLiteral("Allow")});
    row->setData(1, Qt::UserRole, QStringLiteral("Allow"));
    QCOMPARE(childLines(acl.data()).at(4), QStringLiteral("Allow=10.0.0.1"));
}

void DialogsTest::limitTables()
{
    LimitDialog operations(true, nullptr);
    auto list = operations.findChild<QTreeWidget *>(QStringLiteral("twOperations"));
    // The operations list is a plain QTreeWidget of checkable rows, not an AddEditDelTreeWidget
    // with add, edit and delete commands.
    QVERIFY(!qobject_cast<AddEditDelTreeWidget *>(list));
    // The table's rows, then the other operations of the scheduler's stock policies.
    QCOMPARE(list->topLevelItemCount(), 62);
    // Row 0 is All, rows 1 to 14 are the CUPS- operations, and rows 15 to 40 run from Cancel-Job
    // to Validate-Job. Rows 41 to 61 hold the rest, 62 rows in all.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("All"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("CUPS-Accept-Jobs"));
    QCOMPARE(list->topLevelItem(14)->text(0), QStringLiteral("CUPS-Set-Default"));
    QCOMPARE(list->topLevelItem(15)->text(0), QStringLiteral("Cancel-Job"));
    QCOMPARE(list->topLevelItem(40)->text(0), QStringLiteral("Validate-Job"));
    QCOMPARE(list->topLevelItem(40)->data(1, Qt::ToolTipRole).toString(), QStringLiteral("Validates job options prior to printing"));
    QCOMPARE(list->topLevelItem(41)->text(0), QStringLiteral("Activate-Printer"));
    QCOMPARE(list->topLevelItem(61)->text(0), QStringLiteral("Suspend-Current-Job"));

    // The filter narrows the rows by name or description as one types.
    auto filter = operations.findChild<QLineEdit *>(QStringLiteral("eOperationFilter"));
    // The typed text is lowercase, while each of the six expected rows has "Subscription"
    // capitalized in its name.
    QTest::keyClicks(filter, QStringLiteral("subscription"));
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (!list->topLevelItem(i)->isHidden()) {
            shown << list->topLevelItem(i)->text(0);
        }
    }
    QCOMPARE(shown,
             (QStringList{QStringLiteral("Cancel-Subscription"),
                          QStringLiteral("Create-Job-Subscription"),
                          QStringLiteral("Create-Printer-Subscription"),
                          QStringLiteral("Get-Subscription-Attributes"),
                          QStringLiteral("Get-Subscriptions"),
                          QStringLiteral("Renew-Subscription")}));
    // Clearing the filter shows every row again; row 0 is checked as a sample.
    filter->clear();
    QVERIFY(!list->topLevelItem(0)->isHidden());
    // The dialog has four tabs and opens on the first one, "Limit".
    const auto tabs = operations.findChild<QTabWidget *>();
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Limit"));
    QCOMPARE(tabs->currentIndex(), 0);

    LimitDialog methods(false, nullptr);
    auto methodList = methods.findChild<QTreeWidget *>(QStringLiteral("twOperations"));
    // In method mode the list has six rows, and its first entry is "ALL" in capitals, unlike the
    // operations table's "All".
    QCOMPARE(methodList->topLevelItemCount(), 6);
    QCOMPARE(methodList->topLevelItem(0)->text(0), QStringLiteral("ALL"));
}

void DialogsTest::limitValue_data()
{
    // tick chooses the action. An empty tick changes nothing, "-except" unticks the except box,
    // and any other value checks the row of that exact name. name and value are what data() must
    // give back.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("operations");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // An untouched dialog returns the value verbatim, keeping both the order and the three spaces.
    QTest::newRow("unchanged keeps its order") << QByteArray("<Limit Print-Job   Cancel-Job>\n</Limit>") << true << QString() << QStringLiteral("Limit")
                                               << QStringLiteral("Print-Job   Cancel-Job");
    // Once a tick changes, the value is rebuilt in table order. Cancel-Job is row 15, and
    // Create-Job and Print-Job follow it, which gives "Cancel-Job Create-Job Print-Job".
    QTest::newRow("changed follows the table") << QByteArray("<Limit Print-Job Cancel-Job>\n</Limit>") << true << QStringLiteral("Create-Job")
                                               << QStringLiteral("Limit") << QStringLiteral("Cancel-Job Create-Job Print-Job");
    // Names that match no row (Zap-Job, Acme-Op) are kept after the ticked rows, in their input
    // order.
    QTest::newRow("unknown operations stay") << QByteArray("<Limit Print-Job Zap-Job Acme-Op>\n</Limit>") << true << QStringLiteral("All")
                                             << QStringLiteral("Limit") << QStringLiteral("All Print-Job Zap-Job Acme-Op");
    // Print-Job sits among rows 15 to 40, while Cancel-My-Jobs and Print-URI sit among rows 41 to
    // 61, so Print-Job comes first.
    QTest::newRow("stock operations are rows") << QByteArray("<Limit Print-Job Print-URI Cancel-My-Jobs>\n</Limit>") << true << QStringLiteral("All")
                                               << QStringLiteral("Limit") << QStringLiteral("All Print-Job Cancel-My-Jobs Print-URI");
    // Lowercase "all" matches no row, so it is kept as an unknown name after the ticked "All".
    QTest::newRow("case matters") << QByteArray("<Limit all>\n</Limit>") << true << QStringLiteral("All") << QStringLiteral("Limit")
                                  << QStringLiteral("All all");
    // Unticking the except box turns a LimitExcept block into a Limit block with the same value.
    QTest::newRow("except switch off") << QByteArray("<LimitExcept GET>\n</LimitExcept>") << false << QStringLiteral("-except") << QStringLiteral("Limit")
                                       << QStringLiteral("GET");
    // An empty input skips setData, so this row tests a new method limit where only ALL is ticked.
    QTest::newRow("new method limit") << QByteArray() << false << QStringLiteral("ALL") << QStringLiteral("Limit") << QStringLiteral("ALL");
}

void DialogsTest::limitValue()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, operations);
    QFETCH(QString, tick);
    QFETCH(QString, name);
    QFETCH(QString, value);

    LimitDialog dialog(operations, nullptr);
    if (!input.isEmpty()) {
        dialog.setData(block(input));
    }
    auto list = dialog.findChild<QTreeWidget *>(QStringLiteral("twOperations"));
    if (tick == QLatin1String("-except")) {
        QVERIFY(dialog.findChild<QCheckBox *>()->isChecked());
        dialog.findChild<QCheckBox *>()->setChecked(false);
    } else if (!tick.isEmpty()) {
        // The match is exact and case-sensitive, so "All" and "all" never both match. The size
        // check makes sure exactly one row is ticked.
        const auto found = list->findItems(tick, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QCOMPARE(found.size(), 1);
        found.first()->setCheckState(0, Qt::Checked);
    }
    const ConfigNode result(dialog.data());
    QCOMPARE(result.name(), name);
    QCOMPARE(result.value(), value);
    QVERIFY(result.isBlock());
}

void DialogsTest::firstFocus()
{
    // Each dialog opens where its work starts.
    LimitDialog limit(true, nullptr);
    // focusWidget is checked only after the window is exposed; before it is shown, no widget has
    // taken focus.
    limit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&limit));
    QCOMPARE(limit.focusWidget(), limit.findChild<QLineEdit *>(QStringLiteral("eOperationFilter")));
    AclAddDialog rule(nullptr);
    rule.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rule));
    // The rule dialog's focus must be on a visible QLineEdit, the field where a rule is typed.
    QCOMPARE(qobject_cast<QLineEdit *>(rule.focusWidget()) != nullptr, true);
    QVERIFY(rule.focusWidget()->isVisible());
}

void DialogsTest::limitOkNeedsATick()
{
    LimitDialog dialog(true, nullptr);
    // In a new operations dialog nothing is ticked, so OK starts disabled and follows row 3's tick
    // both ways.
    QVERIFY(!okButton(dialog)->isEnabled());
    auto list = dialog.findChild<QTreeWidget *>(QStringLiteral("twOperations"));
    list->topLevelItem(3)->setCheckState(0, Qt::Checked);
    QVERIFY(okButton(dialog)->isEnabled());
    list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!okButton(dialog)->isEnabled());

    // Ticks loaded through setData enable OK as well, not only ticks made by hand.
    dialog.setData(block("<Limit Get-Jobs>\n</Limit>"));
    QVERIFY(okButton(dialog)->isEnabled());
}

void DialogsTest::locationDialog()
{
    // A new LocationDialog yields a Location "/" block that has no comment and is not flagged new.
    // Its children are the same four first entries a fresh AclWidget writes.
    LocationDialog fresh(nullptr);
    const ConfigNode created(fresh.data());
    QCOMPARE(created.name(), QStringLiteral("Location"));
    QCOMPARE(created.value(), QStringLiteral("/"));
    QVERIFY(created.comment().isEmpty() && !created.isNew() && created.isBlock());
    QCOMPARE(childLines(fresh.data()),
             (QStringList{QStringLiteral("Order=allow,deny"),
                          QStringLiteral("Satisfy=all"),
                          QStringLiteral("Encryption=IfRequested"),
                          QStringLiteral("AuthType=None")}));

    const QByteArray text =
        "<Location /printers/office> # office\nOrder deny,allow\n<Limit PUT>\nRequire user a\n</Limit>\n# note\nSetEnv X 1\n"
        "<LimitExcept GET>\n</LimitExcept>\n<Limit POST>\n</Limit>\n</Location>";
    LocationDialog dialog(nullptr);
    dialog.setData(block(text));
    // The path combo is the dialog's first QComboBox, and the loaded path is its current data.
    auto path = dialog.findChildren<QComboBox *>().first();
    QCOMPARE(path->count(), 8);
    QCOMPARE(path->currentData().toString(), QStringLiteral("/printers/office"));
    auto limits = dialog.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"));
    // Limit PUT, LimitExcept GET and Limit POST become three rows. Column 1 says "yes" only for
    // the LimitExcept row.
    QCOMPARE(limits->topLevelItemCount(), 3);
    QCOMPARE(limits->topLevelItem(1)->text(1), QStringLiteral("yes"));
    QCOMPARE(ConfigNode(dialog.data()), ConfigNode(block(text)));

    // Deleting a limit keeps the other lines in their places.
    deleteRow(limits, 0);
    // With Limit PUT gone, the "# note" comment line stays in place as "=" between LimitExcept and
    // SetEnv. The block's own "# office" comment is kept as well.
    QCOMPARE(childLines(dialog.data()),
             (QStringList{QStringLiteral("Order=deny,allow"),
                          QStringLiteral("LimitExcept=GET"),
                          QStringLiteral("="),
                          QStringLiteral("SetEnv=X 1"),
                          QStringLiteral("Limit=POST")}));
    QCOMPARE(ConfigNode(dialog.data()).comment(), QStringLiteral("# office"));

    // Each item shows the path it stands for; a path that has an entry already is said under
    // the combo box, where it wraps instead of widening the dialog.
    LocationDialog taken(nullptr);
    auto takenPath = taken.findChildren<QComboBox *>().first();
    const int admin = takenPath->findData(QStringLiteral("/admin"));
    QCOMPARE(takenPath->itemData(admin, Qt::ToolTipRole).toString(), QStringLiteral("/admin"));
    // A taken path is disabled in the combo's model, and its tooltip is prefixed with "/admin: ".
    // Other paths such as /jobs stay enabled.
    taken.setTakenPaths({QStringLiteral("/admin")});
    // Marked and not to be chosen, before anyone chooses it.
    auto model = qobject_cast<QStandardItemModel *>(takenPath->model());
    QVERIFY(!model->item(admin)->isEnabled());
    QVERIFY(takenPath->itemData(admin, Qt::ToolTipRole).toString().startsWith(QStringLiteral("/admin: ")));
    QVERIFY(model->item(takenPath->findData(QStringLiteral("/jobs")))->isEnabled());
    const int widthBefore = taken.sizeHint().width();
    // Choosing the taken path anyway shows the problem label. The size hint's width must not
    // change, because the label wraps instead of growing.
    takenPath->setCurrentIndex(admin);
    QCOMPARE(taken.findChild<QLabel *>(QStringLiteral("lPathShown"))->text(), QStringLiteral("Path: /admin"));
    QVERIFY(!taken.findChild<QLabel *>(QStringLiteral("lPathProblem"))->isHidden());
    QCOMPARE(taken.sizeHint().width(), widthBefore);
    // Its long item texts do not make it wider than the screen (800x600 here).
    taken.show();
    QVERIFY(QTest::qWaitForWindowExposed(&taken));
    QVERIFY2(taken.frameGeometry().width() <= taken.screen()->availableGeometry().width(), qPrintable(QString::number(taken.width())));
    // A path the list does not offer can be typed: Enter chooses it; one that is no path says why.
    LocationDialog typed(nullptr);
    auto typedPath = typed.findChildren<QComboBox *>().first();
    auto other = typed.findChild<QLineEdit *>(QStringLiteral("eOtherPath"));
    auto ok = typed.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // A path without a leading slash shows the problem label and holds OK back.
    QTest::keyClicks(other, QStringLiteral("printers/x"));
    QVERIFY(!typed.findChild<QLabel *>(QStringLiteral("lPathProblem"))->isHidden());
    QVERIFY(!ok->isEnabled());
    other->clear();
    // Typed spaces are dropped, so "/printers/lab-2 more" becomes "/printers/lab-2more".
    QTest::keyClicks(other, QStringLiteral("/printers/lab-2 more"));
    QCOMPARE(other->text(), QStringLiteral("/printers/lab-2more"));
    // Enter takes the path and leaves the dialog open for the rest of it.
    typed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typed));
    // Return puts the typed path into the combo, but the dialog stays open: it is still visible
    // and its result is Rejected. OK becomes enabled.
    QTest::keyClick(other, Qt::Key_Return);
    QVERIFY(typed.isVisible());
    QCOMPARE(typed.result(), int(QDialog::Rejected));
    QCOMPARE(typedPath->currentData().toString(), QStringLiteral("/printers/lab-2more"));
    QCOMPARE(ConfigNode(typed.data()).value(), QStringLiteral("/printers/lab-2more"));
    QVERIFY(ok->isEnabled());
    // With ZARVO_SHOT_DIR set, a picture of it.
    if (const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR"); !dir.isEmpty()) {
        taken.grab().save(QDir(dir).filePath(QStringLiteral("location-dialog.png")));
    }
}

void DialogsTest::queuePolicyDialog()
{
    QueuePolicyDialog dialog(nullptr);
    // Collects each entry's item data, not its display text. Display texts differ, for example by
    // a "(not in the configuration)" suffix.
    const auto data = [](const QComboBox *box) {
        QStringList values;
        for (int i = 0; i < box->count(); ++i) {
            values << box->itemData(i).toString();
        }
        return values;
    };
    auto op = dialog.findChild<QComboBox *>(QStringLiteral("cbQueueOpPolicy"));
    auto error = dialog.findChild<QComboBox *>(QStringLiteral("cbQueueErrorPolicy"));
    // This first setQueue exists only for the screenshot below; the second call replaces its
    // state.
    dialog.setQueue(QStringLiteral("office"),
                    false,
                    {QStringLiteral("default"), QStringLiteral("strict")},
                    QStringLiteral("default"),
                    QStringLiteral("stop-printer"));
    // With ZARVO_SHOT_DIR set, a picture of it.
    if (const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR"); !dir.isEmpty()) {
        dialog.show();
        dialog.grab().save(QDir(dir).filePath(QStringLiteral("queue-policy-dialog.png")));
    }
    // A printer takes each of the scheduler's four error policies; a policy the configuration
    // no longer has stays offered, so OK alone changes nothing.
    dialog.setQueue(QStringLiteral("office"),
                    false,
                    {QStringLiteral("default"), QStringLiteral("strict")},
                    QStringLiteral("gone"),
                    QStringLiteral("retry-job"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Policies of the Queue office"));
    // "gone" is missing from the known policies, so it is appended at the end with a marked text.
    // opPolicy() still returns "gone", so accepting unchanged keeps the queue's value.
    QCOMPARE(data(op), (QStringList{QStringLiteral("default"), QStringLiteral("strict"), QStringLiteral("gone")}));
    QCOMPARE(op->currentText(), QStringLiteral("gone (not in the configuration)"));
    QCOMPARE(data(error),
             (QStringList{QStringLiteral("abort-job"), QStringLiteral("retry-current-job"), QStringLiteral("retry-job"), QStringLiteral("stop-printer")}));
    QCOMPARE(dialog.opPolicy(), QStringLiteral("gone"));
    QCOMPARE(dialog.errorPolicy(), QStringLiteral("retry-job"));
    // A class only retries the job on another member (the scheduler refuses the others).
    dialog.setQueue(QStringLiteral("lab"), true, {QStringLiteral("default")}, QStringLiteral("default"), QStringLiteral("retry-current-job"));
    QCOMPARE(data(error), QStringList{QStringLiteral("retry-current-job")});
    QVERIFY(!error->isEnabled());
    QCOMPARE(data(op), QStringList{QStringLiteral("default")});
}

void DialogsTest::policyDialog()
{
    PolicyDialog dialog(nullptr);
    // Its own size where the screen allows, and a first column wide enough for the names of
    // the operations.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    // boundedTo takes the smaller value in each dimension. On an 800x600 screen the bound is
    // 760x540, so the size stays 700x400; on 640x480 the bound is 600x420, which gives 600x400.
    QCOMPARE(dialog.size(), QSize(700, 400).boundedTo(screen.size() - QSize(40, 60)));
    QCOMPARE(dialog.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"))->header()->sectionSize(0), 550);
    dialog.hide();
    auto name = dialog.findChild<QLineEdit *>();
    auto limits = dialog.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"));
    QVERIFY(!okButton(dialog)->isEnabled());
    // Spaces and '#' are dropped from the name as it is typed, so "my policy#1" becomes
    // "mypolicy1".
    QTest::keyClicks(name, QStringLiteral("my policy#1"));
    QCOMPARE(name->text(), QStringLiteral("mypolicy1"));
    // A name alone does not enable OK; the policy also needs at least one limit. The row below
    // holds its limit block in column 0's UserRole.
    QVERIFY(!okButton(dialog)->isEnabled());
    auto row = new QTreeWidgetItem(limits);
    row->setData(0, Qt::UserRole, block("<Limit All>\nOrder deny,allow\n</Limit>"));
    QVERIFY(okButton(dialog)->isEnabled());
    deleteRow(limits, 0);
    QVERIFY(!okButton(dialog)->isEnabled());

    PolicyDialog edit(nullptr);
    // Deleting the first limit (Create-Job) leaves Limit=All ahead of JobPrivateValues. That is
    // where the deleted limit stood, not where All sat in the input.
    edit.setData(block("<Policy default>\nJobPrivateAccess default\n<Limit Create-Job>\n</Limit>\nJobPrivateValues default\n<Limit All>\n</Limit>\n</Policy>"));
    edit.findChild<QLineEdit *>()->setText(QStringLiteral("renamed"));
    deleteRow(edit.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits")), 0);
    const ConfigNode result(edit.data());
    QCOMPARE(result.value(), QStringLiteral("renamed"));
    QCOMPARE(childLines(edit.data()),
             (QStringList{QStringLiteral("JobPrivateAccess=default"), QStringLiteral("Limit=All"), QStringLiteral("JobPrivateValues=default")}));

    // A later limit that names an operation an earlier one names is marked: the scheduler
    // reads the first. The dialog still takes it.
    PolicyDialog shadow(nullptr);
    shadow.setData(block("<Policy default>\n<Limit Pause-Printer Resume-Printer>\nRequire user @SYSTEM\n</Limit>\n<Limit All>\n</Limit>\n</Policy>"));
    auto note = shadow.findChild<QLabel *>(QStringLiteral("lShadowedOperations"));
    QVERIFY(note->isHidden());
    auto shadowLimits = shadow.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"));
    auto later = new QTreeWidgetItem(shadowLimits);
    // The later limit names Pause-Printer, which the first limit already names. Only Pause-Printer
    // is reported: the earlier "Limit All" does not count as naming Cancel-Job.
    later->setData(0, Qt::UserRole, block("<Limit Pause-Printer Cancel-Job>\nRequire user nosuchuser\n</Limit>"));
    QCOMPARE(note->text(), QStringLiteral("Pause-Printer is already governed by a limit above; the scheduler uses the first limit that names an operation."));
    QVERIFY(!note->isHidden());
    // The note's text also becomes the tooltip of the shadowed row (index 2), while the All row
    // (index 1) gets none.
    QCOMPARE(shadowLimits->topLevelItem(2)->toolTip(0), note->text());
    QVERIFY(shadowLimits->topLevelItem(1)->toolTip(0).isEmpty());
    QVERIFY(okButton(shadow)->isEnabled());
    // Deleting the earlier Pause-Printer limit leaves nothing shadowed, so the note hides again.
    deleteRow(shadowLimits, 0);
    QVERIFY(note->isHidden());

    // One limit alone: the scheduler fails every operation it does not name, and the dialog
    // says so before OK.
    PolicyDialog one(nullptr);
    one.setData(block("<Policy one>\n<Limit Cancel-Job>\nAuthType Default\nRequire user @OWNER @SYSTEM\n</Limit>\n</Policy>"));
    auto oneNote = one.findChild<QLabel *>(QStringLiteral("lShadowedOperations"));
    // A policy whose single limit names only Cancel-Job lists Print-Job, Pause-Printer and
    // CUPS-Add-Modify-Printer as unnamed.
    QCOMPARE(oneNote->text(),
             QStringLiteral("No limit names Print-Job, Pause-Printer and CUPS-Add-Modify-Printer: the server fails them on every queue that follows this "
                            "policy. Add a limit for them, or one for All."));
    QVERIFY(!oneNote->isHidden());
}

void DialogsTest::newPolicyStartsAsACopy()
{
    QList<ConfigNode> policies;
    const ConfigNode root = ConfigNode::fromFile(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    for (const ConfigNode &child : root.childNodes()) {
        if (child.name() == QLatin1String("Policy")) {
            policies << child;
        }
    }
    // "default" last in the list: it is offered first all the same.
    std::rotate(policies.begin(), policies.begin() + 1, policies.end());
    QCOMPARE(policies.size(), 3);
    PolicyDialog dialog(nullptr);
    dialog.offerCopies(policies);
    auto copyOf = dialog.findChild<QComboBox *>(QStringLiteral("cbPolicyCopyOf"));
    auto limits = dialog.findChild<AddEditDelTreeWidget *>(QStringLiteral("twLimits"));
    QVERIFY(copyOf && limits);
    // The combo holds the three policies plus one more entry, the last one, which starts with no
    // limits.
    QCOMPARE(copyOf->count(), 4);
    QCOMPARE(copyOf->currentText(), QStringLiteral("default"));
    // With ZARVO_SHOT_DIR set, a picture of it.
    if (const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR"); !dir.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(QDir(dir).filePath(QStringLiteral("new-policy-dialog-%1.png").arg(qEnvironmentVariable("LANGUAGE"))));
        dialog.hide();
    }
    dialog.findChild<QLineEdit *>()->setText(QStringLiteral("mine"));
    QVERIFY(okButton(dialog)->isEnabled());
    ConfigNode copied(dialog.data());
    QCOMPARE(copied.value(), QStringLiteral("mine"));
    // Left on its initial choice, the copy has exactly default's children, with the typed name as
    // its value.
    QCOMPARE(childLines(copied.toVariant()), childLines(policies.last().toVariant()));
    // Untouched, another choice replaces the limits without a question.
    copyOf->setCurrentIndex(copyOf->count() - 1);
    QCOMPARE(limits->topLevelItemCount(), 0);
    QVERIFY(!okButton(dialog)->isEnabled());
    copyOf->setCurrentIndex(0);
    QCOMPARE(limits->topLevelItemCount(), 8);
    // Edited, another choice asks, and Cancel keeps the edits.
    deleteRow(limits, 0);
    // The handler is installed before setCurrentIndex, because the question is answered during
    // that call. Cancel puts the combo back on index 0 and keeps the seven edited rows.
    whenShown<QMessageBox>([](QMessageBox *question) {
        question->button(QMessageBox::Cancel)->click();
    });
    copyOf->setCurrentIndex(1);
    QCOMPARE(copyOf->currentIndex(), 0);
    QCOMPARE(limits->topLevelItemCount(), 7);
}

void DialogsTest::requireDialog()
{
    AclRequireDialog dialog(nullptr);
    // The second QComboBox of the dialog is the name list; shownNames reads its texts in order.
    auto names = dialog.findChildren<QComboBox *>().at(1);
    const auto shownNames = [names] {
        QStringList shown;
        for (int i = 0; i < names->count(); ++i) {
            shown << names->itemText(i);
        }
        return shown;
    };
    // Every user of the system in its order (as the password database gives them), then the
    // scheduler's two names, the first user selected.
    QStringList users;
    // setpwent rewinds the password database, and getpwent then walks it in its own order. The
    // dialog must list users in that same order, followed by @SYSTEM and @OWNER.
    setpwent();
    while (const passwd *entry = getpwent()) {
        users << QString::fromLocal8Bit(entry->pw_name);
    }
    endpwent();
    QVERIFY(users.contains(QStringLiteral("root")));
    QCOMPARE(shownNames(), users + QStringList({QStringLiteral("@SYSTEM"), QStringLiteral("@OWNER")}));
    QCOMPARE(dialog.nameText(), users.first());
    // Groups likewise.
    QStringList groups;
    // Same walk over the group database with setgrent and getgrent, compared after switching the
    // type to group.
    setgrent();
    while (const group *entry = getgrent()) {
        groups << QString::fromLocal8Bit(entry->gr_name);
    }
    endgrent();
    QVERIFY(dialog.setType(QStringLiteral("group")));
    QCOMPARE(shownNames(), groups + QStringList({QStringLiteral("@SYSTEM"), QStringLiteral("@OWNER")}));
    QVERIFY(dialog.setType(QStringLiteral("user")));

    // For another computer's scheduler the "Other name" field completes none of this
    // computer's accounts; the list stays as it is.
    AclRequireDialog::setLocalAccountsShown(false);
    {
        AclRequireDialog remote(nullptr);
        auto remoteNames = remote.findChildren<QComboBox *>().at(1);
        // The name list still holds users plus the two scheduler names; only the completer of
        // eOtherName is left empty.
        QCOMPARE(remoteNames->count(), users.size() + 2);
        QCOMPARE(remote.findChild<QLineEdit *>(QStringLiteral("eOtherName"))->completer()->model()->rowCount(), 0);
    }
    AclRequireDialog::setLocalAccountsShown(true);

    // valid-user takes no name, so the name list is emptied and disabled. setType rejects "owner",
    // which is not a type it offers.
    QVERIFY(dialog.setType(QStringLiteral("valid-user")));
    QVERIFY(!names->isEnabled());
    QCOMPARE(names->count(), 0);
    QVERIFY(!dialog.setType(QStringLiteral("owner")));
    QVERIFY(dialog.setType(QStringLiteral("group")));
    QVERIFY(names->isEnabled());
    QCOMPARE(names->itemText(names->count() - 1), QStringLiteral("@OWNER"));
    QVERIFY(dialog.setName(QStringLiteral("@OWNER")));
    QCOMPARE(dialog.nameText(), QStringLiteral("@OWNER"));

    // A name from another machine is kept when a rule is edited.
    QVERIFY(!dialog.setName(QStringLiteral("remote-admins")));
    dialog.addUnlistedName(QStringLiteral("remote-admins"));
    QCOMPARE(dialog.nameText(), QStringLiteral("remote-admins"));

    // A name only the server knows can be typed; Enter adds it to the list and chooses it.
    QVERIFY(dialog.setType(QStringLiteral("user")));
    auto other = dialog.findChild<QLineEdit *>(QStringLiteral("eOtherName"));
    QVERIFY(other->completer());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Return adds the typed name to the list and selects it without closing the dialog.
    QTest::keyClicks(other, QStringLiteral("printadmin"));
    QTest::keyClick(other, Qt::Key_Return);
    QCOMPARE(dialog.nameText(), QStringLiteral("printadmin"));
    // The rule is still being made: Enter did not close the dialog.
    QVERIFY(dialog.isVisible());
    QVERIFY(names->findText(QStringLiteral("printadmin")) >= 0);
}

void DialogsTest::ruleAndListenDialogs()
{
    AclAddDialog rule(nullptr);
    QCOMPARE(rule.action().toString(), QStringLiteral("Allow"));
    auto resource = rule.findChild<QLineEdit *>();
    // No host, no rule: OK waits for one, and Enter does not accept.
    auto ruleOk = rule.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // OK stays disabled until a resource is typed; whitespace alone does not count.
    QVERIFY(!ruleOk->isEnabled());
    QVERIFY(resource->placeholderText().contains(QStringLiteral("@LOCAL")));
    QTest::keyClicks(resource, QStringLiteral("  "));
    QVERIFY(!ruleOk->isEnabled());
    resource->clear();
    QTest::keyClicks(resource, QStringLiteral("192.168.1.0/24 #x"));
    QCOMPARE(rule.resource(), QStringLiteral("192.168.1.0/24x"));
    // "24x" is no netmask: said beside the field, and OK waits.
    QVERIFY(!ruleOk->isEnabled());
    QVERIFY(rule.findChild<QLabel *>(QStringLiteral("lResourceProblem"))->isVisibleTo(&rule));
    // Backspace removes the x, which leaves a valid network: OK is enabled and the problem label
    // is hidden.
    QTest::keyClick(resource, Qt::Key_Backspace);
    QVERIFY(ruleOk->isEnabled());
    QVERIFY(!rule.findChild<QLabel *>(QStringLiteral("lResourceProblem"))->isVisibleTo(&rule));
    QVERIFY(rule.setAction(QStringLiteral("Deny")));
    QCOMPARE(rule.actionText(), QStringLiteral("Deny"));
    // setAction matches case-sensitively, so "deny" is refused while "Deny" is accepted.
    QVERIFY(!rule.setAction(QStringLiteral("deny")));

    ListenDialog listen(nullptr);
    QVERIFY(listen.address().isEmpty());
    QVERIFY(listen.findChild<QLineEdit *>()->placeholderText().contains(QStringLiteral("every network interface")));
    // A new listen dialog has an empty address, meaning every interface, on port 631, with SSL
    // off.
    QCOMPARE(listen.port(), 631);
    QVERIFY(!listen.isSsl());
    // A socket path sets the port to 0.
    listen.setAddress(QStringLiteral("/run/cups/cups.sock"));
    QCOMPARE(listen.port(), 0);
    listen.setAddress(QStringLiteral("localhost"));
    // The port is clamped to the range 0 to 65535, so 70000 becomes 65535; 0 is accepted.
    listen.setPort(70000);
    QCOMPARE(listen.port(), 65535);
    listen.setPort(0);
    QCOMPARE(listen.port(), 0);
    auto address = listen.findChild<QLineEdit *>();
    address->clear();
    // The address field drops spaces and '#' as well: "a b#" becomes "ab".
    QTest::keyClicks(address, QStringLiteral("a b#"));
    QCOMPARE(listen.address(), QStringLiteral("ab"));
}

void DialogsTest::listenHostAndPort_data()
{
    // Typed whole into the address field; what the dialog gives back once OK is pressed.
    QTest::addColumn<QString>("typed");
    // accepted says whether accept() goes through. address and port are the values split from the
    // typed text; IPv6 keeps its brackets in the address.
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("IPv4 and port") << QStringLiteral("10.99.99.99:6741") << true << QStringLiteral("10.99.99.99") << 6741;
    QTest::newRow("IPv6 in brackets and port") << QStringLiteral("[2001:db8::1]:8631") << true << QStringLiteral("[2001:db8::1]") << 8631;
    QTest::newRow("name and port") << QStringLiteral("printhost:632") << true << QStringLiteral("printhost") << 632;
    QTest::newRow("any and port") << QStringLiteral("*:8000") << true << QStringLiteral("*") << 8000;
    // Without brackets the colons of an IPv6 address cannot be told apart from a port separator,
    // so the text is refused. 99999 is above the largest port, 65535.
    QTest::newRow("IPv6 without brackets") << QStringLiteral("2001:db8::1") << false << QString() << 0;
    QTest::newRow("port out of range") << QStringLiteral("10.1.1.1:99999") << false << QString() << 0;
}

void DialogsTest::listenHostAndPort()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, address);
    QFETCH(int, port);
    ListenDialog listen(nullptr);
    auto field = listen.findChild<QLineEdit *>();
    QTest::keyClicks(field, typed);
    QSignalSpy done(&listen, &QDialog::accepted);
    // accept() is called directly rather than through the button, and the accepted signal counts
    // whether it went through. On refusal, both rejected rows expect the same explanation in
    // lAddressProblem.
    listen.accept();
    QCOMPARE(done.size(), accepted ? 1 : 0);
    if (!accepted) {
        const QString problem = listen.findChild<QLabel *>(QStringLiteral("lAddressProblem"))->text();
        QVERIFY2(problem.contains(QStringLiteral("in brackets, such as [2001:db8::1], and the port in its own field")), qPrintable(problem));
        return;
    }
    QCOMPARE(listen.address(), address);
    QCOMPARE(listen.port(), port);
}

void DialogsTest::insertInEachList()
{
    // Each list of the location dialog answers Insert while it has focus, and only then;
    // every list also shows its commands as buttons beside it.
    LocationDialog dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const auto lists = dialog.findChildren<AddEditDelTreeWidget *>();
    QCOMPARE(lists.size(), 3);
    for (AddEditDelTreeWidget *list : lists) {
        // Each list needs Add, Edit and Remove buttons named after the list's objectName.
        for (const char *button : {"Add", "Edit", "Remove"}) {
            QVERIFY2(dialog.findChild<QPushButton *>(list->objectName() + QLatin1String(button)), qPrintable(list->objectName() + QLatin1String(button)));
        }
        // Bring the list's tab to the front: a tab page sits in the tab widget's stack.
        for (QWidget *page = list; page->parentWidget(); page = page->parentWidget()) {
            // A tab page's parent is the stack inside the QTabWidget, so the tab widget is the
            // grandparent. indexOf confirms the page is one of its tabs. The walk brings every
            // enclosing tab to the front.
            if (auto tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()); tabs && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
            }
        }
        // The dialog opened by the previous Insert took the activation with it.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        list->setFocus();
        QTRY_VERIFY2(list->hasFocus(), qPrintable(list->objectName()));
        // There is one spy per list, so the check can require the focused list to emit
        // addItemRequested once and every other list not at all.
        QList<QSignalSpy *> spies;
        for (AddEditDelTreeWidget *other : lists) {
            spies << new QSignalSpy(other, &AddEditDelTreeWidget::addItemRequested);
        }
        // Insert opens a dialog; the handler rejects it so the loop can go on.
        whenShown<QDialog>([](QDialog *opened) {
            opened->reject();
        });
        QTest::keyClick(list, Qt::Key_Insert);
        for (int i = 0; i < lists.size(); ++i) {
            QCOMPARE(spies.at(i)->count(), lists.at(i) == list ? 1 : 0);
        }
        // The spies are freed in each pass of the loop so that the next list starts from fresh
        // counts.
        qDeleteAll(spies);
    }
}

// QTEST_MAIN creates the application and runs every DialogsTest slot. The class is declared in
// this .cpp file, so the moc output included below supplies its meta-object.
QTEST_MAIN(DialogsTest)

#include "dialogstest.moc"

void DialogsTest::malformedAddresses_data()
{
    // text is given both as a listen address and as a rule resource; listenOk and ruleOk say
    // whether each dialog accepts it. Networks given as a prefix or netmask pass only as rule
    // resources, while "10.20", a partial network, passes in both.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("listenOk");
    QTest::addColumn<bool>("ruleOk");
    QTest::newRow("IPv4") << QStringLiteral("192.168.1.10") << true << true;
    QTest::newRow("part above 255") << QStringLiteral("999.1.2.3") << false << false;
    QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << false << false;
    QTest::newRow("empty part") << QStringLiteral("10..1") << false << false;
    QTest::newRow("partial network") << QStringLiteral("10.20") << true << true;
    QTest::newRow("prefix") << QStringLiteral("10.0.0.0/8") << false << true;
    QTest::newRow("prefix above 32") << QStringLiteral("10.0.0.0/33") << false << false;
    QTest::newRow("netmask") << QStringLiteral("192.168.0.0/255.255.0.0") << false << true;
    QTest::newRow("bad netmask") << QStringLiteral("192.168.0.0/255.256.0.0") << false << false;
    QTest::newRow("short netmask") << QStringLiteral("192.168.0.0/255.255") << false << false;
    // A host inside a network: the scheduler stops on it ("Bad netmask value").
    QTest::newRow("host bits beyond the prefix") << QStringLiteral("192.168.1.5/24") << false << false;
    QTest::newRow("host bits beyond the netmask") << QStringLiteral("10.1.0.0/255.0.0.0") << false << false;
    // IPv6 must be bracketed; a zone after '%' is accepted, and an unclosed bracket or a non-hex
    // digit is refused.
    QTest::newRow("IPv6") << QStringLiteral("[::1]") << true << true;
    QTest::newRow("IPv6 zone") << QStringLiteral("[fe80::1%eth0]") << true << true;
    QTest::newRow("IPv6 network") << QStringLiteral("[2001:db8::]/32") << false << true;
    QTest::newRow("IPv6 prefix above 128") << QStringLiteral("[2001:db8::]/129") << false << false;
    QTest::newRow("bad IPv6") << QStringLiteral("[2001:db8::g]") << false << false;
    QTest::newRow("unclosed IPv6") << QStringLiteral("[::1") << false << false;
    // Names are the server's to resolve.
    QTest::newRow("host name") << QStringLiteral("printserver.example.org") << true << true;
    QTest::newRow("domain") << QStringLiteral("*.example.org") << true << true;
    QTest::newRow("@LOCAL") << QStringLiteral("@LOCAL") << true << true;
    QTest::newRow("@IF") << QStringLiteral("@IF(eth0)") << true << true;
    QTest::newRow("socket") << QStringLiteral("/run/cups/cups.sock") << true << true;
    QTest::newRow("any") << QStringLiteral("*") << true << true;
}

void DialogsTest::malformedAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, listenOk);
    QFETCH(bool, ruleOk);
    ListenDialog listen(nullptr);
    listen.setAddress(text);
    QCOMPARE(listen.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), listenOk);
    // The problem label is empty exactly when the listen dialog's OK is enabled.
    QCOMPARE(listen.findChild<QLabel *>(QStringLiteral("lAddressProblem"))->text().isEmpty(), listenOk);
    AclAddDialog rule(nullptr);
    rule.setResource(text);
    QCOMPARE(rule.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), ruleOk);
    // Enter takes nothing that OK would not.
    QSignalSpy accepted(&rule, &QDialog::accepted);
    // accept() called directly must refuse whatever leaves OK disabled, so the accepted count
    // matches ruleOk.
    rule.accept();
    QCOMPARE(accepted.size(), ruleOk ? 1 : 0);
}
