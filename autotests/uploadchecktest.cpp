// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The checks a store makes without a scheduler read the lines as the scheduler does: a tab
// splits a directive from its value, and every value of an Allow or Deny line counts.

#include "server/uploadcheck.h"
#include "config/confignode.h"

#include <QTest>

class UploadCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesAsTheSchedulerReadsThem();
    void policyNotesAreNoIgnoredLines();
};

void UploadCheckTest::linesAsTheSchedulerReadsThem()
{
    // A tab after Listen: the scheduler listens there.
    QVERIFY(UploadCheck::listensSomewhere(ConfigNode::fromFileData("Listen\t127.0.0.1:631\n")));
    QVERIFY(UploadCheck::listensSomewhere(ConfigNode::fromFileData("Port\t631\n")));
    QVERIFY(!UploadCheck::listensSomewhere(ConfigNode::fromFileData("ListenBackLog 5\n")));
    // A port out of range after a tab is seen.
    QCOMPARE(UploadCheck::listenProblems(ConfigNode::fromFileData("Listen\t*:70001\n")).size(), 1);
    // A bad address among other values, and one after "from" without a space.
    const QStringList faults = UploadCheck::knownFaults(
        ConfigNode::fromFileData("<Location />\n  Allow 10.1.1.1 192.168.1.5/24 all\n  Deny\tfrom10.0.0.1/8\n  Allow from 10.0.0.0/8\n</Location>\n"));
    QCOMPARE(faults.size(), 2);
    QVERIFY2(faults.at(0).startsWith(QLatin1String("Allow 192.168.1.5/24: ")), qPrintable(faults.at(0)));
    QVERIFY2(faults.at(1).startsWith(QLatin1String("Deny 10.0.0.1/8: ")), qPrintable(faults.at(1)));
}

void UploadCheckTest::policyNotesAreNoIgnoredLines()
{
    // What the scheduler writes about a policy without some lines (set_policy_defaults): notes,
    // not lines it ignores.
    UploadCheck::Complaint complaint;
    for (const char *note : {"No JobPrivateAccess defined in policy default - using defaults.",
                             "No SubscriptionPrivateValues defined in policy one - using defaults.",
                             "No limit for Validate-Job defined in policy one and no suitable template found.",
                             "No limit for Cancel-Jobs defined in policy default - using Pause-Printer's policy."}) {
        QVERIFY2(!UploadCheck::readComplaint(QString::fromLatin1(note), &complaint), note);
    }
    QVERIFY(UploadCheck::readComplaint(QStringLiteral("Bad Listen address 10.99.99.99:6741:631 at line 5."), &complaint));
    QCOMPARE(complaint.line, 5);
    QCOMPARE(complaint.text, QStringLiteral("Bad Listen address 10.99.99.99:6741:631"));
}

QTEST_GUILESS_MAIN(UploadCheckTest)

#include "uploadchecktest.moc"
