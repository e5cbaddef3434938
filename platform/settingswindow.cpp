// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingswindow.h"

#include "zarvokcmodule.h"

#include <KCModule>
#include <KLocalizedString>
#include <KMessageWidget>
#include <KPluginFactory>
#include <KStandardGuiItem>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(const QString &pluginPath, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(i18n("CUPS Server Settings"));
    auto layout = new QVBoxLayout(this);

    // The loader is local. QPluginLoader does not unload the library when it is destroyed, so the
    // page's code stays loaded.
    QPluginLoader loader(pluginPath);
    auto factory = qobject_cast<KPluginFactory *>(loader.instance());
    // Both early returns leave m_page null and create no buttons, so m_apply stays null. Callers
    // must check page() first.
    if (!factory) {
        m_error = i18n("Cannot load the settings page from %1: %2", pluginPath, loader.errorString());
        return;
    }
    // The dialog is both parent widget and parent object, so the page lives and dies with the
    // window.
    m_page = factory->create<KCModule>(this, this);
    if (!m_page) {
        m_error = i18n("The plugin %1 does not provide a settings page.", pluginPath);
        return;
    }
    layout->addWidget(m_page);

    // KDE's own texts and icons, translated with KWidgetsAddons' catalog. Buttons of the box's
    // own (standard buttons would get Qt's untranslated texts back on a language change).
    m_buttons = new QDialogButtonBox(this);
    // Only Apply is kept as a member, because setChanged enables and disables it. Reset and Close
    // only need their connections.
    m_apply = new QPushButton(m_buttons);
    m_apply->setObjectName(QStringLiteral("pbApply"));
    KStandardGuiItem::assign(m_apply, KStandardGuiItem::Apply);
    m_buttons->addButton(m_apply, QDialogButtonBox::ApplyRole);
    auto reset = new QPushButton(m_buttons);
    reset->setObjectName(QStringLiteral("pbReset"));
    KStandardGuiItem::assign(reset, KStandardGuiItem::Reset);
    m_buttons->addButton(reset, QDialogButtonBox::ResetRole);
    auto close = new QPushButton(m_buttons);
    close->setObjectName(QStringLiteral("pbClose"));
    KStandardGuiItem::assign(close, KStandardGuiItem::Close);
    m_buttons->addButton(close, QDialogButtonBox::RejectRole);
    // Stays disabled until the page signals a change.
    m_apply->setEnabled(false);
    layout->addWidget(m_buttons);

    // Enter in a field must not press a button: Reset would throw every edit away.
    const auto buttons = m_buttons->buttons();
    for (QAbstractButton *button : buttons) {
        if (auto push = qobject_cast<QPushButton *>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }

    connect(m_apply, &QPushButton::clicked, this, &SettingsWindow::apply);
    connect(reset, &QPushButton::clicked, this, &SettingsWindow::reset);
    // Close has the reject role, so it reaches close() and goes through closeEvent's question.
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // The page's changed(bool) is the only source of m_changed apart from apply and reset.
    connect(m_page, qOverload<bool>(&KCModule::changed), this, &SettingsWindow::setChanged);
    // Its preferred size, within the screen's available area (less the window's frame).
    if (const QScreen *room = screen()) {
        // On an available area of 1366x768 the bound is 1326x708, so the window becomes 820x708.
        resize(QSize(820, 760).boundedTo(room->availableGeometry().size() - QSize(40, 60)));
    }
}

KCModule *SettingsWindow::page() const
{
    return m_page;
}

QString SettingsWindow::errorString() const
{
    return m_error;
}

bool SettingsWindow::hasChanges() const
{
    return m_changed;
}

void SettingsWindow::setChanged(bool changed)
{
    m_changed = changed;
    // m_apply is null only when the constructor returned early.
    if (m_apply) {
        m_apply->setEnabled(changed);
    }
}

void SettingsWindow::apply()
{
    // A refused store says so by marking the page changed again, which enables Apply again.
    setChanged(false);
    // The flag is cleared before save, so a change signal raised during save is not overwritten
    // afterwards.
    m_page->save();
}

void SettingsWindow::reset()
{
    // Clearing after load leaves Apply disabled whatever load signalled while it ran.
    m_page->load();
    setChanged(false);
}

// QDialog's own reject would hide the window without a close event and skip the question.
void SettingsWindow::reject()
{
    // Escape goes through the same question as Close and the window manager's close.
    close();
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    // Without changes the window closes at once. Cancel keeps it open, and Discard closes it
    // without saving.
    if (!m_changed) {
        event->accept();
        return;
    }
    QMessageBox question(QMessageBox::Warning,
                         i18n("Unsaved Changes"),
                         i18n("The settings have been changed.\nDo you want to apply the changes or discard them?"),
                         QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel,
                         this);
    question.setDefaultButton(QMessageBox::Apply);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Apply)), KStandardGuiItem::Apply);
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Discard)), KStandardGuiItem::Discard);
    // "Discard" in the words of the question: the changes are not applied.
    question.button(QMessageBox::Discard)->setText(i18nc("@action:button the changes are not applied", "Discard"));
    KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
    // exec returns the standard button that was pressed.
    const auto answer = QMessageBox::StandardButton(question.exec());
    if (answer == QMessageBox::Cancel) {
        event->ignore();
        return;
    }
    if (answer == QMessageBox::Apply) {
        apply();
        // Still changed after apply means the page marked itself changed during save, which means
        // the store was refused. The window then stays open.
        if (m_changed) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

QStringList SettingsWindow::saveScreenshots(const QString &dir)
{
    QStringList files;
    // findChild searches all descendants and takes the first QTabWidget found. Without a page or a
    // tab widget the list is empty.
    auto tabs = m_page ? m_page->findChild<QTabWidget *>() : nullptr;
    if (!tabs) {
        return files;
    }
    auto shoot = [this, &dir, &files](const QString &name) {
        // Lets the tab switch repaint before the window is grabbed. A picture that cannot be saved
        // is left out of the list without notice.
        QCoreApplication::processEvents();
        const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
        if (grab().save(file)) {
            files << file;
        }
    };
    auto slug = [](const QString &title) {
        return title.toLower().remove(QLatin1Char('&')).replace(QLatin1Char(' '), QLatin1Char('-'));
    };
    // Hidden tabs are skipped but keep their number. A visible tab at index 0 titled "&General
    // Settings" becomes "01-general-settings". Its sub-tab "Logging" gives
    // "01-general-settings-logging.png".
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) {
            continue;
        }
        tabs->setCurrentIndex(i);
        const QString name = QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(slug(tabs->tabText(i)));
        // A tab with a nested tab widget gets one picture per visible sub-tab and none of its own.
        auto sub = tabs->widget(i)->findChild<QTabWidget *>();
        if (!sub) {
            shoot(name);
            continue;
        }
        for (int j = 0; j < sub->count(); ++j) {
            if (sub->isTabVisible(j)) {
                sub->setCurrentIndex(j);
                shoot(name + QLatin1Char('-') + slug(sub->tabText(j)));
            }
        }
        // The first sub-tab and the first top tab are selected again afterwards.
        sub->setCurrentIndex(0);
    }
    tabs->setCurrentIndex(0);
    return files;
}

QStringList SettingsWindow::messageTexts() const
{
    QStringList texts;
    // Pages that are not ZarvoKCModule have no message area, so the list is empty.
    auto page = qobject_cast<KCMZS::ZarvoKCModule *>(m_page);
    if (!page) {
        return texts;
    }
    const QList<KMessageWidget *> messages = page->messagesManager()->messages();
    for (const KMessageWidget *message : messages) {
        static const char *const kinds[] = {"positive", "information", "warning", "error"};
        // The names follow KMessageWidget's type order, Positive through Error. qBound clamps any
        // other value into the array, so a Warning message reads "warning: TEXT".
        texts << QStringLiteral("%1: %2").arg(QLatin1String(kinds[qBound(0, int(message->messageType()), 3)]), message->text());
    }
    return texts;
}
