// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/commonsettings.h"
#include "config/confignode.h"
#include "config/reachability.h"
#include "page/formparts.h"
#include "page/formupload.h"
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
class PageFooter;
class PageMessages;
class ServerTools;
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
class CupsConfigurationModule : public KCMZS::ZarvoKCModule, public FormUpload, private FormRows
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
    void arrangeForSmallScreens();
    void showState(const QString &text = QString());
    /**
     * Every store's way: the session checks, backs up, uploads and verifies `bytes` (the text
     * of `file`); the page reports the outcome and then shows what the server holds.
     */
    StoreSequence::Outcome storeFile(const ConfigNode &file, const QByteArray &bytes, const QString &doing, const QList<QueueChange> &queues = {});
    /** Stores text from the file editor. */
    void storeText(const QByteArray &bytes);
    /** Empties the form after a load that brought no file. */
    void clearForm();
    /** Stores a backup chosen in Restore... and gives the queues back their policies. */
    void restoreBackup(const QByteArray &bytes, const QList<QueueChange> &queues, const QDateTime &saved);
    /** Shows a file the server holds, read into `root`, with the reader's warning. */
    void showServerFile(const ConfigNode &root);

    QString defaultValue(const QString &key) const override;
    bool browsingKnown() const override;
    void prepareLocationDialog(LocationDialog &dialog, const QTreeWidgetItem *edited) const;
    void registerOption(const QString &key, QWidget *widget, const QString &defaultValue);
    void setWidgetValue(QWidget *widget, const QString &text);
    QVariant widgetValue(QWidget *widget) const;
    void setComboValue(QComboBox *combo, const QString &text) override;
    void setCheckValue(QAbstractButton *button, const QString &text);

    void addListenEntry(const QString &address, bool ssl) override;
    void addLocationNode(const ConfigNode &node) override;
    void addPolicyNode(const ConfigNode &node) override;
    void setSizeValue(QSpinBox *spinBox, QComboBox *unitCombo, const QString &text);
    QString sizeText(QSpinBox *spinBox, QComboBox *unitCombo) const;
    void setSslOptions(const QString &text);
    QString sslOptionsValue() const;
    void setBrowseLocalProtocols(const QString &text);
    /** Whether the "/" location allows everybody ("Allow all"). */
    bool isRemoteAnyAllowed() const;

    void onUnitChanged(QSpinBox *spinBox, QComboBox *unitCombo);
    void onPreserveChanged(QComboBox *combo, QSpinBox *spinBox, int index);

    std::unique_ptr<Ui::CupsConfigurationModule> ui;
    ConfigNode m_loadedTree;
    QHash<QString, QWidget *> m_options;

    ServerSession *m_session;
    std::unique_ptr<PageMessages> m_messages;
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
    bool m_demoExplained = false;
    CommonSwitches *m_switches = nullptr;
    PageFooter *m_footer = nullptr;
    std::unique_ptr<FormParts> m_parts;
    std::unique_ptr<BusyWaiter> m_waiter;
    PendingChanges *m_pending = nullptr;
    ServerTools *m_tools = nullptr;
};
