// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The page in Russian: run with LANGUAGE=ru and the build's catalogs on XDG_DATA_DIRS.

#include "dialogs/locationdialog.h"
#include "page/cups_configuration_module.h"
#include "screenfit.h"
#include "testhelpers.h"

#include <KLocalizedString>
#include <KMessageWidget>
#include <KStandardGuiItem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function closes and deletes the windows it opens.
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT();
    }
    void russian();
    void fitsSmallScreens();
};

void TranslationTest::russian()
{
    CupsConfigurationModule page;
    // The page gives its labels and tabs mnemonics of their own as it builds them.
    QCOMPARE(KLocalizedString::removeAcceleratorMarker(page.findChild<QLabel *>(QStringLiteral("label_71"))->text()), QStringLiteral("Имя сервера:"));
    QCOMPARE(KLocalizedString::removeAcceleratorMarker(page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->tabText(1)), QStringLiteral("Сеть"));
    auto logLevel = page.findChild<QComboBox *>(QStringLiteral("cbLogLevel"));
    QCOMPARE(logLevel->itemText(1), QStringLiteral("Ничего не записывать"));
    QCOMPARE(logLevel->itemData(1).toString(), QStringLiteral("none"));
    QVERIFY(page.findChild<QComboBox *>(QStringLiteral("cbErrorPolicy"))->toolTip().contains(QStringLiteral("драйвер")));

    LocationDialog dialog(&page);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Ресурс"));
    // The dialogs' buttons speak Russian too (KDE's texts; Qt's own are not translated here).
    const QString cancel = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->text();
    QCOMPARE(cancel, KStandardGuiItem::cancel().text());
    QVERIFY2(!cancel.contains(QStringLiteral("Cancel")), qPrintable(cancel));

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
