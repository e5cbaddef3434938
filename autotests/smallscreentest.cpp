// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// No sideways scrolling on small screens: every tab of the page, loaded with a stock file,
// fits the width of an 800x600 window, and of 1024x768 at scale 1.5 (683x512 logical
// pixels). And no two things shown at once share a mnemonic, nor take one of the settings
// center's buttons. Run in English and in Russian (LANGUAGE), whose texts are longer.

#include "config/confignode.h"
#include "dialogs/connectdialog.h"
#include "dialogs/listendialog.h"
#include "page/accesscheckwindow.h"
#include "page/cups_configuration_module.h"
#include "page/fileeditor.h"
#include "page/logswindow.h"
#include "page/restoredialog.h"
#include "renamenote.h"
#include "server/backups.h"
#include "server/serversession.h"
#include "settingswindow.h"
#include "testhelpers.h"
#include "widgets/accelerators.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include <functional>

namespace
{
// Shows every tab and sub-tab the administrator can reach in turn and calls `check` with its name.
void forEachShownTab(CupsConfigurationModule &page, const std::function<void(const QString &)> &check)
{
    auto tabs = page.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) {
            continue;
        }
        tabs->setCurrentIndex(i);
        auto sub = tabs->widget(i)->findChild<QTabWidget *>();
        for (int j = 0; j < (sub ? sub->count() : 1); ++j) {
            if (sub && !sub->isTabVisible(j)) {
                continue;
            }
            if (sub) {
                sub->setCurrentIndex(j);
            }
            QCoreApplication::processEvents();
            check(tabs->tabText(i) + (sub ? QLatin1Char('/') + sub->tabText(j) : QString()));
        }
    }
}

// What of `widget` its parents leave to be seen (a scroll area shows part of its page), in
// the coordinates of `top`.
QRect shownPart(QWidget *widget, QWidget *top)
{
    QRect shown(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (QWidget *parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget()) {
        shown &= QRect(parent->mapTo(top, QPoint(0, 0)), parent->size());
    }
    return shown;
}

// Notes in `faults` where two things shown at once in `top` share a mnemonic, or one takes
// a `reserved` letter; `seen` counts the mnemonics.
void checkMnemonics(QWidget *top, const QString &where, const QSet<QChar> &reserved, QStringList *faults, int *seen)
{
    QMap<QChar, QString> owners;
    const auto take = [&](const QString &text) {
        const int at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        if (at < 0) {
            return;
        }
        ++*seen;
        const QChar letter = text.at(at + 1).toLower();
        if (reserved.contains(letter)) {
            *faults << QStringLiteral("%1: \"%2\" takes a letter of the settings center's buttons").arg(where, text);
        } else if (owners.contains(letter)) {
            *faults << QStringLiteral("%1: \"%2\" and \"%3\" share %4").arg(where, text, owners.value(letter)).arg(letter);
        }
        // A Russian text is reached with a Russian keyboard layout: by a Cyrillic letter.
        const auto letters = [&text](QChar::Script script) {
            return std::count_if(text.cbegin(), text.cend(), [script](QChar c) {
                return c.isLetter() && c.script() == script;
            });
        };
        if (letters(QChar::Script_Cyrillic) > letters(QChar::Script_Latin) && letter.script() == QChar::Script_Latin) {
            *faults << QStringLiteral("%1: \"%2\" is reached by the Latin letter %3").arg(where, text).arg(letter);
        }
        owners.insert(letter, text);
    };
    const auto widgets = top->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible()) {
            continue;
        }
        if (auto button = qobject_cast<QAbstractButton *>(widget)) {
            take(button->text());
        } else if (auto label = qobject_cast<QLabel *>(widget); label && label->buddy()) {
            take(label->text());
        } else if (auto bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i) {
                take(bar->tabText(i));
            }
        }
    }
}
}

class SmallScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void noSidewaysScrolling_data();
    void noSidewaysScrolling();
    void mnemonicsDoNotCollide();
    void windowsFitAndTheirMnemonicsDoNotCollide();
    void settingsCenterFits();
};

void SmallScreenTest::noSidewaysScrolling_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768 at scale 1.5") << QSize(683, 512);
}

void SmallScreenTest::noSidewaysScrolling()
{
    QFETCH(QSize, size);
    QFile stock(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    QVERIFY(stock.open(QIODevice::ReadOnly));
    // In a window with a frame around the page, as a settings center shows it: the window,
    // not only the page, has to fit.
    QWidget window;
    auto frame = new QVBoxLayout(&window);
    auto &page = *new CupsConfigurationModule(&window, {});
    frame->addWidget(&page);
    page.setOptions(ConfigNode::fromFileData(stock.readAll()));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), size.width());

    QStringList faults;
    const auto check = [&faults, &page](const QString &where) {
        // Layouts that change with the width settle over a few turns of the event loop.
        QVERIFY2(TestHelpers::settle(&page), qPrintable(where + QStringLiteral(": the layouts never settle")));
        const auto areas = page.findChildren<QScrollArea *>();
        for (QScrollArea *area : areas) {
            if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0) {
                faults << QStringLiteral("%1: the tab scrolls sideways by %2 px").arg(where).arg(area->horizontalScrollBar()->maximum());
            }
        }
        const auto lists = page.findChildren<QTreeWidget *>();
        for (QTreeWidget *list : lists) {
            if (list->isVisible() && list->width() < 200) {
                faults << QStringLiteral("%1: the list %2 is only %3 px wide").arg(where, list->objectName()).arg(list->width());
            }
        }
        // No field is drawn over another, nor over a group beside it.
        QList<QWidget *> fields;
        const auto widgets = page.findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (widget->isVisible()
                && (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QLineEdit *>(widget)
                    || qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QGroupBox *>(widget))) {
                fields << widget;
            }
        }
        for (int a = 0; a < fields.size(); ++a) {
            for (int b = a + 1; b < fields.size(); ++b) {
                QWidget *one = fields.at(a);
                QWidget *other = fields.at(b);
                if (one->isAncestorOf(other) || other->isAncestorOf(one)) {
                    continue;
                }
                if (shownPart(one, &page).intersects(shownPart(other, &page))) {
                    faults << QStringLiteral("%1: %2 overlaps %3").arg(where, one->objectName(), other->objectName());
                }
            }
        }
        const auto buttons = page.findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            const QRect shown(button->mapTo(&page, QPoint(0, 0)), button->size());
            if (button->isVisible() && shown.right() > page.width()) {
                faults << QStringLiteral("%1: the button \"%2\" is cut off at the right").arg(where, button->text());
            }
        }
    };
    forEachShownTab(page, check);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void SmallScreenTest::mnemonicsDoNotCollide()
{
    QFile stock(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    QVERIFY(stock.open(QIODevice::ReadOnly));
    CupsConfigurationModule page;
    page.setOptions(ConfigNode::fromFileData(stock.readAll()));
    page.resize(1024, 768);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QSet<QChar> host = hostButtonLetters();
    QVERIFY(host.size() >= 5);

    QStringList faults;
    int seen = 0;
    const auto check = [&](const QString &where) {
        checkMnemonics(&page, where, host, &faults, &seen);
    };
    forEachShownTab(page, check);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Every tab has mnemonics, in Russian too.
    QVERIFY(seen > 60);
}

void SmallScreenTest::windowsFitAndTheirMnemonicsDoNotCollide()
{
    QFile stock(QStringLiteral(CORPUS_DIR "/001-openprinting-stock-sample.conf"));
    QVERIFY(stock.open(QIODevice::ReadOnly));
    const QByteArray bytes = stock.readAll();
    const ServerTransfer::Target target{"printhost.example.com", 631, ServerTransfer::IfRequested, "admin"};
    ConnectDialog connect(target, {target, ServerTransfer::Target{"/run/cups/cups.sock", 631, ServerTransfer::Never, "someone"}});
    ServerSession session;
    session.choose(target);
    FileEditor editor(bytes, &session);
    LogsWindow logs(target);
    AccessCheckWindow access;
    access.setFile(QStringLiteral("printhost.example.com"),
                   bytes,
                   {AccessModel::Queue{QStringLiteral("office"), QString()}, AccessModel::Queue{QStringLiteral("hall"), QStringLiteral("authenticated")}});
    logs.view(LogsWindow::ErrorLog)
        ->setLog("E [13/Dec/2026:05:10:11 +0000] A line long enough to wrap rather than to make the window scroll sideways, at any width\n");
    // A backup whose store moved many queues to another policy.
    const Backups::Note note = renameNote(QStringLiteral("printhost.example.com:631"), 80);
    QString error;
    QVERIFY2(!Backups::save(note.server, bytes, &error, note).isEmpty(), qPrintable(error));
    RestoreDialog restore(note.server, bytes + "MaxJobs 5\n");
    ListenDialog listen(nullptr);
    QStringList faults;
    int seen = 0;
    for (QWidget *window : std::initializer_list<QWidget *>{&connect, &editor, &logs, &access, &restore, &listen}) {
        const QString name = QString::fromLatin1(window->metaObject()->className());
        // They open within the screen (800x600 here), as they are.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize room = window->screen()->availableGeometry().size();
        QVERIFY2(room.expandedTo(window->frameGeometry().size()) == room, qPrintable(name));
        QVERIFY2(window->minimumSizeHint().width() <= 683, qPrintable(name));
        checkMnemonics(window, name, {}, &faults, &seen);
        // With ZARVO_SHOT_DIR set, a picture of it.
        if (const QString dir = qEnvironmentVariable("ZARVO_SHOT_DIR"); !dir.isEmpty()) {
            QTest::qWait(50);
            window->grab().save(QDir(dir).filePath(name + QLatin1Char('-') + qEnvironmentVariable("LANGUAGE") + QStringLiteral(".png")));
        }
        window->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(seen > 20);
    QCOMPARE(logs.view(LogsWindow::ErrorLog)->textView()->horizontalScrollBar()->maximum(), 0);
}

void SmallScreenTest::settingsCenterFits()
{
    // The settings center opens within the screen (800x600 here), its own buttons in view.
    SettingsWindow window(QStringLiteral(PLUGIN_PATH));
    QVERIFY2(window.page(), qPrintable(window.errorString()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect room = window.screen()->availableGeometry();
    QVERIFY2(room.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())));
    for (const char *name : {"pbApply", "pbReset", "pbClose"}) {
        auto button = window.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button);
        const QRect shown(button->mapTo(&window, QPoint(0, 0)), button->size());
        QVERIFY2(window.rect().contains(shown), name);
    }
}

QTEST_MAIN(SmallScreenTest)

#include "smallscreentest.moc"
