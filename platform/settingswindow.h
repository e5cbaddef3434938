// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>

class KCModule;
class QDialogButtonBox;
class QPushButton;

/**
 * The standalone settings center: one settings page with Apply, Reset and Close.
 * The page loads itself when the window first shows.
 */
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    /** Loads the page from the plugin file; errorString() says why when page() is null. */
    explicit SettingsWindow(const QString &pluginPath, QWidget *parent = nullptr);

    KCModule *page() const;
    QString errorString() const;
    bool hasChanges() const;

    /** Renders the window once for each visible tab and sub-tab into PNG files in dir. */
    QStringList saveScreenshots(const QString &dir);
    /** The page's messages as "error: TEXT", "warning: TEXT", "information: TEXT". */
    QStringList messageTexts() const;

public Q_SLOTS:
    void apply();
    void reset();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setChanged(bool changed);

    KCModule *m_page = nullptr;
    QString m_error;
    bool m_changed = false;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_apply = nullptr;
};
