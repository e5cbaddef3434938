// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/commonsettings.h"
#include "config/confignode.h"
#include "server/servertransfer.h"
#include "server/storesequence.h"

#include <zarvokcmodule.h>

#include <QHash>
#include <QSet>
#include <QVariant>

#include <memory>

class CommonSwitches;
class LocationDialog;
class PendingChanges;
class QueueQuery;
class ServerTools;
class QAbstractButton;
class QComboBox;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTreeWidgetItem;

namespace Ui
{
class CupsConfigurationModule;
}

/**
 * The settings page of a CUPS server's cupsd.conf. load() fetches the file from the server
 * and shows it; save() merges the page into the fetched tree and uploads the result, so
 * that directives the page does not know, comments and blank lines stay where they were.
 */
class CupsConfigurationModule : public KCMZS::ZarvoKCModule
{
    Q_OBJECT

public:
    explicit CupsConfigurationModule(QWidget *parent = nullptr, const QVariantList &args = QVariantList());
    ~CupsConfigurationModule() override;

    /** Shows a parsed cupsd.conf and keeps it as the base of the next store. */
    void setOptions(const ConfigNode &root);
    /** The loaded tree with the page merged in; removeDefaults drops what equals its default. */
    ConfigNode getOptions(bool removeDefaults);
    /** Whether a fetch has succeeded since the page was created. */
    bool isLoaded() const;
    /** The bytes Apply would upload now. */
    QByteArray uploadBytes();
    /** The server's file as last fetched or stored. */
    QByteArray serverBytes() const;

public Q_SLOTS:
    void access() override;
    void change() override;
    void addListenItem();
    void editListenItem(QTreeWidgetItem *item);
    void addLocationItem();
    void editLocationItem(QTreeWidgetItem *item);
    void addPolicyItem();
    void editPolicyItem(QTreeWidgetItem *item);
    void preDeletePolicyItem(QTreeWidgetItem *item);
    void onChbRemoteAnyCheckBoxClicked(bool checked);
    void onLwSslOtionsItemChanged(QListWidgetItem *item);

private:
    void populateFixedItems();
    void arrangeForSmallScreens();
    void showState(const QString &text = QString());
    /** Checks, backs up, uploads and verifies a file, and reports the outcome. */
    StoreSequence::Outcome storeFile(const ConfigNode &root, const QByteArray &bytes);
    void showChanges();
    /** The server's lines that `upload` leaves out because they hold the scheduler's default. */
    QStringList leftOutDefaults(const QByteArray &upload) const;
    /** Asks before a store that would cut this page off from its server; true to go on. */
    bool confirmReachable(const ConfigNode &root);
    /** Clears the message area but for the way to recover a server that did not come back. */
    void clearMessages();
    /** Empties the form after a load that brought no file. */
    void clearForm();
    /** The lines `upload` adds that hold the scheduler's default. */
    QStringList addedDefaults(const QByteArray &upload) const;
    QStringList defaultLines(const QStringList &lines) const;
    void restoreBackup();
    /** Shows a file the server holds, read into `root`, with the reader's warning. */
    void showServerFile(const ConfigNode &root, const QByteArray &bytes);
    /** True (and `operation` runs once the wait is over) while a fetch or store waits. */
    bool deferWhileWaiting(void (CupsConfigurationModule::*operation)());
    void endWait();

    // What the common switches see of the page, and how they change it.
    CommonSettings::Parts currentParts() const;
    void applyParts(const CommonSettings::Parts &before, const CommonSettings::Parts &parts);
    void prepareLocationDialog(LocationDialog &dialog, const QTreeWidgetItem *edited) const;
    void registerOption(const QString &key, QWidget *widget, const QString &defaultValue);
    void setWidgetValue(QWidget *widget, const QString &text);
    QVariant widgetValue(QWidget *widget) const;
    void setComboValue(QComboBox *combo, const QString &text);
    void setCheckValue(QAbstractButton *button, const QString &text);

    void addListenEntry(const QString &address, bool ssl);
    void addLocationNode(const ConfigNode &node);
    void addPolicyNode(const ConfigNode &node);
    void setSizeValue(QSpinBox *spinBox, QComboBox *unitCombo, const QString &text);
    QString sizeText(QSpinBox *spinBox, QComboBox *unitCombo) const;
    void setSslOptions(const QString &text);
    QString sslOptionsValue() const;
    void setBrowseLocalProtocols(const QString &text);
    /** Whether the "/" location allows everybody ("Allow all"). */
    bool isRemoteAnyAllowed() const;
    void writeListenRow(QTreeWidgetItem *item, const QString &address, int port, bool ssl);

    void onUnitChanged(QSpinBox *spinBox, QComboBox *unitCombo);
    void onPreserveChanged(QComboBox *combo, QSpinBox *spinBox, int index);

    std::unique_ptr<Ui::CupsConfigurationModule> ui;
    ConfigNode m_loadedTree;
    QHash<QString, QWidget *> m_options;

    bool m_loaded = false;
    // A fetch or store waits for the server while the window answers; what the host asks
    // meanwhile (its first load() comes queued from the first show) runs once it is over.
    bool m_waiting = false;
    QList<void (CupsConfigurationModule::*)()> m_afterWait;
    // The server's file as this page last fetched or stored it. A store is refused when
    // the server's file no longer has these bytes: someone else changed it meanwhile.
    QByteArray m_serverBytes;
    // The reader's warning about the loaded file; it stays shown until the next load.
    QString m_loadWarning;
    // How to put back the file of a server that did not come back after a store.
    QString m_recovery;
    // What each bound widget showed when the last file had been shown, to tell edited
    // widgets from untouched ones when storing.
    QHash<QWidget *, QVariant> m_loadedValues;
    // Loaded directive texts that their widget cannot show exactly (a number out of range, a
    // time with a unit, an empty value that means something); written back unless edited.
    QHash<QWidget *, QString> m_loadedTexts;
    struct LoadedSize {
        QString text;
        int value;
        int unit;
    };
    QHash<QSpinBox *, LoadedSize> m_loadedSizes;
    // SSLOptions words that no item of the list carries; the scheduler knows more than the list.
    QStringList m_otherSslWords;
    // The server's printers and classes, asked for after each load.
    QueueQuery *m_queueQuery = nullptr;
    bool m_demoExplained = false;
    CommonSwitches *m_switches = nullptr;
    QLabel *m_stateLabel = nullptr;
    // Shown beside the state line while a fetch waits for a slow server.
    QPushButton *m_cancelWait = nullptr;
    PendingChanges *m_pending = nullptr;
    ServerTools *m_tools = nullptr;
    // The first load's fetch, on its way while the page is built.
};
