// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The page in Russian: run with LANGUAGE=ru and the build's catalogs on XDG_DATA_DIRS.

#include "cups_configuration_module.h"
#include "locationdialog.h"
#include "screenfit.h"

#include <KMessageWidget>

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void russian();
    void fitsSmallScreens();
};

void TranslationTest::russian()
{
    CupsConfigurationModule page;
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("label_71"))->text(), QStringLiteral("Имя сервера:"));
    QCOMPARE(page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->tabText(1), QStringLiteral("Сеть"));
    auto logLevel = page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"));
    QCOMPARE(logLevel->itemText(1), QStringLiteral("Ничего не записывать"));
    QCOMPARE(logLevel->itemData(1).toString(), QStringLiteral("none"));
    QVERIFY(page.findChild<QComboBox *>(QStringLiteral("cbErrorPolicy"))->toolTip().contains(QStringLiteral("драйвер")));

    LocationDialog dialog(&page);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Расположение"));

    page.change();
    const auto messages = page.messagesManager()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first()->text(), QStringLiteral("Конфигурация не была загружена с сервера; ничего не сохранено."));
}

void TranslationTest::fitsSmallScreens()
{
    ScreenFit::checkPage();
}

QTEST_MAIN(TranslationTest)

#include "translationtest.moc"
