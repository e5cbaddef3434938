// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "modaldriver.h"
#include "page/cups_configuration_module.h"
#include "screenfit.h"
#include "settingswindow.h"
#include "testhelpers.h"
#include "widgets/addeditdeltreewidget.h"

#include <KMessageWidget>
#include <KPluginFactory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPluginLoader>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

// A QtTest suite. QtTest runs each private slot as a test, in the order they are declared. It runs
// initTestCase once before all the others, and cleanup after every test function and after every
// data row.
class CupsConfigurationModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        // This runs after each row as well as after each function, so a window left open fails the
        // row that left it, not a later one.
        VERIFY_NO_WINDOW_LEFT();
    }
    void initTestCase();
    void pluginFactory();
    void stateAfterConstruction();
    // QtTest runs macTab once for every row that macTab_data adds, and QFETCH reads that row's
    // columns.
    void macTab_data();
    void macTab();
    void validators();
    void changeTracking_data();
    void changeTracking();
    void settingsCenterApply();
    void keysKeepWork();
    void tabOrderFollowsTheScreen();
    void fitsSmallScreens();
    void screenshots();
};

void CupsConfigurationModuleTest::fitsSmallScreens()
{
    ScreenFit::checkPage();
}

// This runs once, before any test. cupsSetServer applies only to this process, which is why
// screenshots passes the same address to its child process through CUPS_SERVER.
void CupsConfigurationModuleTest::initTestCase()
{
    // Nothing listens there: a load fails at once instead of waiting for a server.
    cupsSetServer("127.0.0.1:1");
}

// Reads the plugin's embedded metadata without creating anything. Then it uses the factory to
// build modules with and without a widget parent.
void CupsConfigurationModuleTest::pluginFactory()
{
    QPluginLoader loader(QStringLiteral(PLUGIN_PATH));
    const QJsonObject metaData = loader.metaData();
    // The embedded JSON names the factory interface and the class that implements it. The MetaData
    // object inside it must be empty.
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("org.kde.KPluginFactory"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("CupsConfigurationFactory"));
    QVERIFY(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());

    // instance() loads the library and creates its root object. On failure it returns null and
    // errorString says why, which the next check prints.
    auto factory = qobject_cast<KPluginFactory *>(loader.instance());
    QVERIFY2(factory, qPrintable(loader.errorString()));

    // KPluginFactory wants a widget parent for widgets (it asserts so in debug builds).
    auto orphan = factory->create<KCModule>(nullptr, nullptr, QVariantList{QStringLiteral("arg")});
    QVERIFY(orphan);
    QCOMPARE(orphan->parentWidget(), nullptr);
    // inherits() checks the real meta-object class, so this holds even though the pointer is typed
    // as KCModule.
    QVERIFY(orphan->inherits("CupsConfigurationModule"));
    // A widget without a parent is a top-level window, so it must be deleted here or the cleanup
    // check fails.
    delete orphan;

    QWidget window;
    // The parent owns this module and destroys it when it leaves scope, so no delete is needed.
    auto child = factory->create<KCModule>(nullptr, &window, QVariantList());
    QVERIFY(child);
    QCOMPARE(child->parentWidget(), &window);
}

// Builds the page without showing it, so nothing is loaded yet. This checks the widgets' own
// defaults.
void CupsConfigurationModuleTest::stateAfterConstruction()
{
    CupsConfigurationModule page;
    // The spy exists before processEvents runs. A deferred changed() emitted by construction would
    // therefore still be counted.
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    QVERIFY(changed.isValid());
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);

    QCOMPARE(page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 0);
    QCOMPARE(page.findChild<QTabWidget *>(QStringLiteral("securityTabWidget"))->currentIndex(), 0);
    QVERIFY(page.findChild<QSpinBox *>(QStringLiteral("sbPreserveJobHistory"))->isHidden());
    QVERIFY(page.findChild<QSpinBox *>(QStringLiteral("sbPreserveJobFiles"))->isHidden());
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbMaxLogSize"))->currentText(), QStringLiteral("MiB"));
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbLimitRequestBody"))->currentText(), QStringLiteral("Bytes"));
    // The range of the unit that is current, so that a loaded 2000 MiB fits.
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbMaxLogSize"))->maximum(), 2047);

    // Qt::UserRole holds the option keyword, apart from the display text. There are 13 entries,
    // running from AllowRC4 to MinTLS1.3, and none is checked before a load.
    const auto ssl = page.findChild<QListWidget *>(QStringLiteral("lwSslOtions"));
    QCOMPARE(ssl->count(), 13);
    QCOMPARE(ssl->item(0)->data(Qt::UserRole).toString(), QStringLiteral("AllowRC4"));
    QCOMPARE(ssl->item(12)->data(Qt::UserRole).toString(), QStringLiteral("MinTLS1.3"));
    for (int i = 0; i < ssl->count(); ++i) {
        QCOMPARE(ssl->item(i)->checkState(), Qt::Unchecked);
    }

    const auto limit = page.findChild<QSpinBox *>(QStringLiteral("sbFilterLimit"));
    // Qt shows specialValueText when the value equals the minimum, so the minimum itself stands
    // for unlimited.
    QCOMPARE(limit->specialValueText(), QStringLiteral("Unlimited"));
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbJobKillDelay"))->minimum(), 1);
    QCOMPARE(page.findChild<QSpinBox *>(QStringLiteral("sbIdleExitTimeout"))->minimum(), 10);
    const auto errorPolicy = page.findChild<QComboBox *>(QStringLiteral("cbErrorPolicy"));
    QCOMPARE(errorPolicy->count(), 4);
    // The item data carries the keyword that is written out, not the translated label shown to the
    // user.
    QCOMPARE(errorPolicy->itemData(1).toString(), QStringLiteral("abort-job"));
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"))->count(), 10);
    // The policy combo box is still empty straight after construction, before any load.
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbDefaultPolicy"))->count(), 0);
    // findChild<T> returns null when the type does not match, so this checks the widget's class as
    // well as its name.
    QVERIFY(page.findChild<AddEditDelTreeWidget *>(QStringLiteral("twListen")));
}

void CupsConfigurationModuleTest::macTab_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("visible");
    // QByteArray() is null, not just empty. macTab uses that to unset the variable rather than set
    // it to an empty value.
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("-1") << QByteArray("-1") << false;
    QTest::newRow("1") << QByteArray("1") << true;
}

void CupsConfigurationModuleTest::macTab()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, visible);
    // isNull picks out only the "unset" row; the other rows set the variable to their text.
    if (setting.isNull()) {
        qunsetenv("ZARVO_MAC_ENABLED");
    } else {
        qputenv("ZARVO_MAC_ENABLED", setting);
    }
    CupsConfigurationModule page;
    // The variable is cleared as soon as the page exists. That keeps it from leaking into later
    // rows and tests, while the checks below still see the tab state that was fixed at
    // construction.
    qunsetenv("ZARVO_MAC_ENABLED");
    const auto tabs = page.findChild<QTabWidget *>(QStringLiteral("securityTabWidget"));
    // The MAC tab stays at index 3 in every row and only its visibility changes, so the indices of
    // the other tabs never shift.
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->isTabVisible(3), visible);
    QVERIFY(tabs->isTabVisible(0) && tabs->isTabVisible(1) && tabs->isTabVisible(2));
}

void CupsConfigurationModuleTest::validators()
{
    CupsConfigurationModule page;
    for (const QString &name : {QStringLiteral("eServerName"), QStringLiteral("eServerAdmin")}) {
        auto edit = page.findChild<QLineEdit *>(name);
        // keyClicks sends one key event per character, so each character passes the validator.
        // "print server#1\tx" loses the space, the '#' and the tab, but the 'x' after the tab
        // still arrives, which gives "printserver1x".
        QTest::keyClicks(edit, QStringLiteral("print server#1\tx"));
        QCOMPARE(edit->text(), QStringLiteral("printserver1x"));
    }
}

void CupsConfigurationModuleTest::changeTracking_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("check box") << QStringLiteral("chbKeepAlive");
    // macTab shows that this tab is hidden while the variable is unset, so this row checks that an
    // edit on a hidden tab still counts as a change.
    QTest::newRow("hidden MAC check box") << QStringLiteral("auditCheckBox");
    QTest::newRow("combo box") << QStringLiteral("cbLogLevel");
    QTest::newRow("spin box") << QStringLiteral("sbMaxJobs");
    QTest::newRow("line edit") << QStringLiteral("ePageLogFormat");
    QTest::newRow("SSL option") << QStringLiteral("lwSslOtions");
    QTest::newRow("listen row deleted") << QStringLiteral("twListen");
    QTest::newRow("location row deleted") << QStringLiteral("twLocation");
    QTest::newRow("policy row deleted") << QStringLiteral("twPolicy");
}

void CupsConfigurationModuleTest::changeTracking()
{
    QFETCH(QString, widget);
    CupsConfigurationModule page;
    QSignalSpy changed(&page, qOverload<bool>(&KCModule::changed));
    // The lookup uses QObject so that any widget type is found. The cast chain below then chooses
    // the edit by the widget's class.
    QObject *object = page.findChild<QObject *>(widget);
    QVERIFY(object);

    if (auto box = qobject_cast<QCheckBox *>(object)) {
        box->toggle();
    } else if (auto combo = qobject_cast<QComboBox *>(object)) {
        // cbLogLevel has 10 entries, so index 3 exists. The spy then proves it differed from the
        // starting index.
        combo->setCurrentIndex(3);
    } else if (auto spin = qobject_cast<QSpinBox *>(object)) {
        spin->setValue(42);
    } else if (auto edit = qobject_cast<QLineEdit *>(object)) {
        edit->setText(QStringLiteral("%p"));
    } else if (auto list = qobject_cast<QListWidget *>(object)) {
        // Item 2 exists among the 13 SSL options and starts unchecked, so checking it is a real
        // change.
        list->item(2)->setCheckState(Qt::Checked);
    } else if (auto tree = qobject_cast<AddEditDelTreeWidget *>(object)) {
        // Adding a row and selecting it must not mark the page changed; the next check enforces
        // this. Only the removal that follows should count.
        tree->setCurrentItem(new QTreeWidgetItem(tree, {QStringLiteral("x")}));
        QVERIFY(changed.isEmpty());
        // Removing the last address asks first.
        if (tree->objectName() == QLatin1String("twListen")) {
            confirmNextRemoval();
        }
        // The tree's third action removes the selected row, as the count check after it confirms.
        tree->actions().at(2)->trigger();
        QCOMPARE(tree->topLevelItemCount(), 0);
    }
    QVERIFY(!changed.isEmpty());
    // Several emissions are allowed, but the last one must report true.
    QCOMPARE(changed.last().at(0).toBool(), true);
}

void CupsConfigurationModuleTest::settingsCenterApply()
{
    SettingsWindow window(QStringLiteral(PLUGIN_PATH));
    // page() is null when the plugin cannot be loaded, and errorString then explains why.
    QVERIFY2(window.page(), qPrintable(window.errorString()));
    auto apply = window.findChild<QPushButton *>(QStringLiteral("pbApply"));
    window.show();
    // The page loads itself once shown; here that fails, and nothing counts as changed.
    QTRY_VERIFY(!window.page()->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->isEnabled());
    QVERIFY(!apply->isEnabled());
    QVERIFY(!window.hasChanges());

    window.page()->findChild<QCheckBox *>(QStringLiteral("chbKeepAlive"))->toggle();
    // Apply turns on as soon as the page reports a change.
    QVERIFY(apply->isEnabled());

    // Nothing was loaded, so the store is refused and the change stays pending. The message
    // area shows what became of the store, not the load before it.
    apply->click();
    QVERIFY(apply->isEnabled());
    auto page = qobject_cast<KCMZS::ZarvoKCModule *>(window.page());
    // Exactly one message is shown, the store's. The load's failure message has been replaced.
    QCOMPARE(page->messagesManager()->messages().size(), 1);
    QCOMPARE(page->messagesManager()->messages().constFirst()->text(),
             QStringLiteral("The configuration has not been loaded from the server; nothing was stored."));

    // reset() drops the pending change, so Apply turns off. The store's message stays.
    window.reset();
    QVERIFY(!apply->isEnabled());
    QCOMPARE(page->messagesManager()->messages().size(), 1);
}

void CupsConfigurationModuleTest::keysKeepWork()
{
    SettingsWindow window(QStringLiteral(PLUGIN_PATH));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The load fails here (nothing listens); give the page a row and its fields back.
    KCModule *page = window.page();
    QTabWidget *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    // This waits for the failed load to disable the tabs before enabling them again. Otherwise the
    // load could disable them after this test had enabled them.
    QTRY_VERIFY(!tabs->isEnabled());
    tabs->setEnabled(true);
    auto keepAlive = page->findChild<QCheckBox *>(QStringLiteral("chbKeepAlive"));
    keepAlive->setChecked(true);
    auto listen = page->findChild<QTreeWidget *>(QStringLiteral("twListen"));
    // A Delete that reached this tree would remove the row. The count staying at 1 below proves
    // the key stayed with the check box.
    listen->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("*:631")}));
    listen->setCurrentItem(listen->topLevelItem(0));

    // Space and Delete on a check box do what a check box does, whatever a list selected.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(keepAlive)) {
            tabs->setCurrentIndex(i);
        }
    }
    keepAlive->setFocus();
    // Focus arrives through window activation events, so this check polls instead of asserting at
    // once.
    QTRY_VERIFY(keepAlive->hasFocus());
    QTest::keyClick(keepAlive, Qt::Key_Space);
    QVERIFY(!keepAlive->isChecked());
    QTest::keyClick(keepAlive, Qt::Key_Delete);
    QCOMPARE(listen->topLevelItemCount(), 1);
    QVERIFY(window.hasChanges());

    // Enter presses no button (Reset would discard the edit).
    QTest::keyClick(keepAlive, Qt::Key_Return);
    QVERIFY(window.hasChanges());
    QVERIFY(!keepAlive->isChecked());

    // Escape asks, like Close; Cancel keeps the window and the edit.
    bool asked = false;
    // The handler is registered before Escape is pressed, so it is in place when the box appears.
    // The flag records that it ran.
    whenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = true;
        box->button(QMessageBox::Cancel)->click();
    });
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(asked);
    QVERIFY(window.isVisible());
    QVERIFY(window.hasChanges());
}

void CupsConfigurationModuleTest::tabOrderFollowsTheScreen()
{
    SettingsWindow window(QStringLiteral(PLUGIN_PATH));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    KCModule *page = window.page();
    // Once round the window's focus chain: the buttons below the tabs come as they stand on
    // screen, and no scroll area is a stop of its own.
    const QStringList buttons{QStringLiteral("pbShowChanges"),
                              QStringLiteral("pbEditFile"),
                              QStringLiteral("pbRestore"),
                              QStringLiteral("pbLogs"),
                              QStringLiteral("pbConnect")};
    QStringList seen;
    // Qt's focus chain is circular, so walking nextInFocusChain from a button eventually returns
    // to it. This covers the whole window once.
    QWidget *start = page->findChild<QPushButton *>(buttons.first());
    QWidget *widget = start;
    do {
        if (buttons.contains(widget->objectName())) {
            seen << widget->objectName();
        }
        if (auto area = qobject_cast<QScrollArea *>(widget)) {
            // A scroll area with TabFocus would be an extra Tab stop. Its object name is printed
            // when this fails.
            QVERIFY2(!(area->focusPolicy() & Qt::TabFocus), qPrintable(area->objectName()));
        }
        widget = widget->nextInFocusChain();
    } while (widget != start);
    // Comparing the lists checks both the order and that each button is met exactly once.
    QCOMPARE(seen, buttons);
}

// Runs the settings program as a separate process. The offscreen platform means no display is
// needed, CUPS_SERVER sends its load to the same dead port, and the MAC variable makes the MAC tab
// appear, which yields 03-security-mac.png.
void CupsConfigurationModuleTest::screenshots()
{
    QTemporaryDir dir;
    QProcess settings;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZARVO_MAC_ENABLED"), QStringLiteral("1"));
    settings.setProcessEnvironment(env);
    settings.start(QStringLiteral(SETTINGS_PATH), {QStringLiteral("--plugin"), QStringLiteral(PLUGIN_PATH), QStringLiteral("--screenshot"), dir.path()});
    // waitForFinished returns false after 60000 ms, one minute, if the program has not exited.
    QVERIFY(settings.waitForFinished(60000));
    QCOMPARE(settings.exitCode(), 0);
    // The list is sorted by name, so the numeric prefixes decide the order that is compared.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(files,
             QStringList({QStringLiteral("01-server.png"),
                          QStringLiteral("02-network.png"),
                          QStringLiteral("03-security-general.png"),
                          QStringLiteral("03-security-locations.png"),
                          QStringLiteral("03-security-mac.png"),
                          QStringLiteral("03-security-policy.png"),
                          QStringLiteral("04-logging.png"),
                          QStringLiteral("05-job.png"),
                          QStringLiteral("06-filter.png")}));
    // Every picture is one, of a window's size, and no two tabs gave the same picture.
    QSet<QByteArray> seen;
    for (const QString &file : files) {
        QFile png(QDir(dir.path()).filePath(file));
        QVERIFY(png.open(QIODevice::ReadOnly));
        const QByteArray bytes = png.readAll();
        QImage picture;
        QVERIFY2(picture.loadFromData(bytes, "PNG"), qPrintable(file));
        QVERIFY2(picture.width() > 300 && picture.height() > 300, qPrintable(file));
        // Equal bytes would mean two tabs produced the same picture. The set keeps every file read
        // so far.
        QVERIFY2(!seen.contains(bytes), qPrintable(file));
        seen.insert(bytes);
    }
}

QTEST_MAIN(CupsConfigurationModuleTest)

#include "cupsconfigurationmoduletest.moc"
