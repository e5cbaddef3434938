// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/commonsettings.h"
#include "config/confignode.h"
#include "config/reachability.h"
#include "page/commonswitches.h"
#include "page/formfile.h"
#include "server/storesequence.h"

#include <zarvokcmodule.h>

#include <QHash>
#include <QSet>
#include <QVariant>

#include <memory>

class BusyWaiter;
class LocationDialog;
class PendingChanges;
class QueueQuery;
class QueuePolicies;
class RuleSummaries;
class ServerButtons;
class ServerSession;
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
 * The settings page of a CUPS server's cupsd.conf. access() fetches the file from the server
 * and shows it; change() merges the page into the fetched tree and uploads the result, so
 * that directives the page does not know, comments and blank lines stay where they were.
 */
class CupsConfigurationModule : public KCMZS::ZarvoKCModule, public FormFile, private SwitchedParts
{
    Q_OBJECT

public:
    explicit CupsConfigurationModule(QWidget *parent = nullptr, const QVariantList &args = QVariantList());
    ~CupsConfigurationModule() override;

    /** Shows a parsed cupsd.conf and keeps it as the base of the next store. */
    void setOptions(const ConfigNode &root);
    /** The loaded tree with the page merged in; removeDefaults drops what equals its default. */
    ConfigNode getOptions(bool removeDefaults);
    /** The bytes Apply would upload now. */
    QByteArray uploadBytes() override;
    QStringList queueChanges() const override;
    /** The page's server, its file and whether it is loaded. */
    ServerSession *session() const;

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
    /** The page's own buttons (Show Changes..., Restore..., Cancel) and the state line, below the tabs. */
    void addButtonsAndStateLine();
    void arrangeForSmallScreens();
    void showState(const QString &text = QString());
    /**
     * Every store's way: the session checks, backs up, uploads and verifies `bytes` (the text
     * of `file`); the page reports the outcome and then shows what the server holds.
     */
    StoreSequence::Outcome storeFile(const ConfigNode &file, const QByteArray &bytes, const QString &doing, const QList<QueueChange> &queues = {});
    /** Stores text from the file editor. */
    void storeText(const QByteArray &bytes);
    /** Clears the message area but for the way to recover a server that did not come back. */
    void clearMessages();
    /** Names the lines of `bytes` the server's version does not apply. */
    void tellLinesWithoutEffect(const QByteArray &bytes);
    /** Empties the form after a load that brought no file. */
    void clearForm();
    void restoreBackup();
    /** Shows a file the server holds, read into `root`, with the reader's warning. */
    void showServerFile(const ConfigNode &root);
    /** True (and `operation` runs once the wait is over) while a fetch or store waits. */
    bool deferWhileWaiting(void (CupsConfigurationModule::*operation)());
    /** Runs what the host asked for while the session waited. */
    void runDeferred();

    QString defaultValue(const QString &key) const override;
    CommonSettings::Parts currentParts() const override;
    void applyParts(const CommonSettings::Parts &before, const CommonSettings::Parts &parts) override;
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

    ServerSession *m_session;
    // Operations the host asked for while the session waited for the server (its first
    // load() comes queued from the first show); they run once it is over.
    QList<void (CupsConfigurationModule::*)()> m_afterWait;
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
    // Which queue follows which policy, and the changes Apply makes to that.
    QueuePolicies *m_queuePolicies = nullptr;
    RuleSummaries *m_policySummaries = nullptr;
    bool m_demoExplained = false;
    CommonSwitches *m_switches = nullptr;
    QLabel *m_stateLabel = nullptr;
    QPushButton *m_showChanges = nullptr;
    QPushButton *m_checkAccess = nullptr;
    QPushButton *m_restore = nullptr;
    // Shown beside the state line while a fetch waits for a slow server.
    QPushButton *m_cancelWait = nullptr;
    std::unique_ptr<BusyWaiter> m_waiter;
    PendingChanges *m_pending = nullptr;
    ServerButtons *m_buttons = nullptr;
};
