// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/cups_configuration_module.h"

#include "config/accessrules.h"
#include "config/cupsversions.h"
#include "config/duration.h"
#include "config/filetext.h"
#include "config/listenaddress.h"
#include "dialogs/aclrequiredialog.h"
#include "dialogs/listendialog.h"
#include "dialogs/locationdialog.h"
#include "dialogs/passwordprompt.h"
#include "dialogs/policydialog.h"
#include "kcm_cups_debug.h"
#include "page/busywait.h"
#include "page/demonotice.h"
#include "page/logswindow.h"
#include "page/pagefooter.h"
#include "page/pagemessages.h"
#include "page/pendingchanges.h"
#include "page/queuepolicies.h"
#include "page/removalquestions.h"
#include "page/rulesummaries.h"
#include "page/servertools.h"
#include "page/storequestions.h"
#include "server/queues.h"
#include "server/serverchoice.h"
#include "server/serversession.h"
#include "ui_cups_configuration_module.h"
#include "widgets/accelerators.h"
#include "widgets/accessibility.h"
#include "widgets/addeditdeltreewidget.h"
#include "widgets/fieldinput.h"
#include "widgets/narrowscreen.h"

#include <qzl.h>

#include <KLocalizedString>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace
{
const QStringList s_trueWords = {QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("enabled"), QStringLiteral("yes")};
const QStringList s_falseWords = {QStringLiteral("false"), QStringLiteral("off"), QStringLiteral("disabled"), QStringLiteral("no")};

// Marks combo box items that only show a value from the loaded file.
constexpr int LoadedOnlyRole = Qt::UserRole + 1;

int clampToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// The spin boxes of the page that carry a unit show seconds.
bool isTimeSpinBox(const QSpinBox *spinBox)
{
    return !spinBox->suffix().isEmpty();
}
}

// Builds the page in an order the parts depend on: the queue query before the session and queue
// section that take it, the session before the switches, footer and tools that hold it, the footer
// before the waiter that uses its cancel button, and every widget registered under its directive
// name last.
CupsConfigurationModule::CupsConfigurationModule(QWidget *parent, const QVariantList &args)
    : KCMZS::ZarvoKCModule(QStringLiteral("zarvo_kcm_cups_manager"), parent, QString(), args)
    , ui(new Ui::CupsConfigurationModule)
{
    ui->setupUi(this);
    // The server layer asks for passwords through the dialog; one for the whole process.
    static PasswordPrompt prompt;
    // The prompt is a function-local static, so it lives as long as the process and every instance
    // of the page hands over the same one.
    setPasswordAsker(&prompt);
    // Made first because the session learns the server's version from it and the queue section
    // below reads the queues through it.
    m_queueQuery = new QueueQuery(this);
    // The combo boxes get their items before any value is set, since setComboValue looks a loaded
    // value up in the items' data and adds an item only when none matches.
    populateFixedItems();
    // The server, its file, the fetch and the store: every load and store goes through it.
    m_session = new ServerSession(this);
    m_messages = std::make_unique<PageMessages>(messagesManager());
    // The form parts see the three block lists, the browsing box and the log level, which are the
    // widgets the common switches read and write; the module itself serves as their FormRows.
    m_parts.reset(new FormParts({ui->twListen, ui->twLocation, ui->twPolicy, ui->cbBrowsing, ui->cbLogLevel}, static_cast<FormRows *>(this)));
    // The switches' group becomes the last row of this form and follows the strict-conformance box
    // in the tab order.
    m_switches = new CommonSwitches(ui->formLayout_15, ui->chbStrictConformance, ui->chbRemoteAnyCheckBox, m_parts.get(), m_session, this);
    new RuleSummaries(ui->twLocation, i18nc("column of the locations: who may use it", "Who may"), &AccessRules::locationSummary);
    new RuleSummaries(ui->twPolicy, i18nc("column of the policies: who may do what", "Who may"), &AccessRules::policySummary, 2);
    // The queues under the policy list, with the policies' "Queues" column and removal question.
    m_queuePolicies = new QueuePolicies(ui->verticalLayout_18, m_queueQuery, ui->twPolicy, ui->cbDefaultPolicy, m_session, this);
    // A queue's policy changed in the section under the policy list counts as an edit of the page,
    // like any field.
    connect(m_queuePolicies, &QueuePolicies::edited, this, &CupsConfigurationModule::markAsChanged);
    m_pending = new PendingChanges(this, m_session, this);
    // Once the queue query has told the session the server's version, the pending list is worked
    // out again through the connection below.
    m_session->learnVersionFrom(m_queueQuery);
    connect(m_session, &ServerSession::versionLearned, m_pending, &PendingChanges::refresh);
    // A pending queue change the server made needless (or whose queue is gone) leaves the count.
    connect(m_queuePolicies, &QueuePolicies::pendingDropped, m_pending, &PendingChanges::update);
    m_tools = new ServerTools(m_session, this, this);
    // Each of the three block lists gets its column of row buttons before the footer and the
    // layout work below measure the page.
    for (AddEditDelTreeWidget *list : {ui->twListen, ui->twLocation, ui->twPolicy}) {
        addButtonColumn(list);
    }
    // The footer goes into the page's main column directly below the tab widget, one index past
    // it.
    m_footer =
        new PageFooter(ui->verticalLayout_10, ui->verticalLayout_10->indexOf(ui->tabWidget) + 1, m_session, m_pending, m_tools, m_queuePolicies, this, this);
    connect(m_footer, &PageFooter::restoreRequested, this, &CupsConfigurationModule::restoreBackup);
    // The waiter needs the footer's cancel button, so it can only be built here; the session then
    // waits through it during a fetch or a store.
    m_waiter = std::make_unique<BusyWaiter>(this, m_footer->cancelButton());
    m_session->setWaiter(m_waiter.get());

    // Every progress report of the session becomes the state line under the page.
    connect(m_session, &ServerSession::progress, this, &CupsConfigurationModule::showState);
    // The slot answers through the pointer; both objects live in the GUI thread, so the connection
    // is direct and the session reads the answer as soon as the slot returns.
    connect(m_session, &ServerSession::cutOffAhead, this, [this](const Reachability::Loss &loss, bool *storeAnyway) {
        // Over the window that asked for the store: the page, or the editor.
        *storeAnyway = askStoreAnyway(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this, m_session->serverName(), loss);
    });
    // Same pattern as above: when the local check disagrees with the file, the answer to store
    // anyway is written back through the pointer.
    connect(m_session, &ServerSession::localCheckDisagrees, this, [this](const QString &text, bool *storeAnyway) {
        *storeAnyway = askStoreDespiteCheck(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this, text);
    });
    // The tools' buttons run the same methods as the host's Apply and Reset, and storeRequested
    // uploads bytes given as they are.
    connect(m_tools, &ServerTools::applyRequested, this, &CupsConfigurationModule::save);
    connect(m_tools, &ServerTools::loadRequested, this, &CupsConfigurationModule::load);
    connect(m_tools, &ServerTools::storeRequested, this, &CupsConfigurationModule::storeText);
    connect(m_tools, &ServerTools::problem, this, [this](const QString &text) {
        m_messages->warning(text);
    });
    // The changed(bool) state is passed on so that the tools and the pending count know whether
    // there is anything to store.
    connect(this, qOverload<bool>(&KCModule::changed), m_tools, &ServerTools::track);
    connect(this, qOverload<bool>(&KCModule::changed), m_pending, &PendingChanges::track);
    // A switch that rewrote the lists or boxes marks the page as changed like a direct edit.
    connect(m_switches, &CommonSwitches::changed, this, &CupsConfigurationModule::markAsChanged);
    // The widgets the switches overlap tell them when they change.
    for (QTreeWidget *list : {static_cast<QTreeWidget *>(ui->twListen), static_cast<QTreeWidget *>(ui->twLocation), static_cast<QTreeWidget *>(ui->twPolicy)}) {
        // Any row added, removed or edited in the three lists redraws the switches; during a load
        // they are held, so setOptions redraws them once at its end.
        connect(list->model(), &QAbstractItemModel::rowsInserted, m_switches, &CommonSwitches::update);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, m_switches, &CommonSwitches::update);
        connect(list->model(), &QAbstractItemModel::dataChanged, m_switches, &CommonSwitches::update);
    }
    // The browsing box and the log level are read by the switches too, so their changes redraw
    // them as well.
    connect(ui->cbBrowsing, &QCheckBox::toggled, m_switches, &CommonSwitches::update);
    connect(ui->cbLogLevel, qOverload<int>(&QComboBox::currentIndexChanged), m_switches, &CommonSwitches::update);
    // Runs after the switches, footer and queue section have added their widgets, so their texts
    // get accelerators and are measured with the rest.
    arrangeForSmallScreens();
    showState();

    connect(ui->twListen, &AddEditDelTreeWidget::addItemRequested, this, &CupsConfigurationModule::addListenItem);
    connect(ui->twListen, &AddEditDelTreeWidget::editItemRequested, this, &CupsConfigurationModule::editListenItem);
    connect(ui->twLocation, &AddEditDelTreeWidget::addItemRequested, this, &CupsConfigurationModule::addLocationItem);
    connect(ui->twLocation, &AddEditDelTreeWidget::editItemRequested, this, &CupsConfigurationModule::editLocationItem);
    connect(ui->twPolicy, &AddEditDelTreeWidget::addItemRequested, this, &CupsConfigurationModule::addPolicyItem);
    connect(ui->twPolicy, &AddEditDelTreeWidget::editItemRequested, this, &CupsConfigurationModule::editPolicyItem);
    connect(ui->twPolicy, &AddEditDelTreeWidget::aboutToDeleteItem, this, &CupsConfigurationModule::preDeletePolicyItem);
    connect(ui->chbRemoteAnyCheckBox, &QCheckBox::clicked, this, &CupsConfigurationModule::onChbRemoteAnyCheckBoxClicked);
    // Removing a listen address asks first, and the question is told how many addresses the list
    // holds.
    ui->twListen->setDeleteGuard([this](QTreeWidgetItem *) {
        return confirmListenRemoval(this, ui->twListen->topLevelItemCount());
    });
    connect(ui->lwSslOtions, &QListWidget::itemChanged, this, &CupsConfigurationModule::onLwSslOtionsItemChanged);

    // Only the "custom" item of each preserve combo shows its spin box.
    connect(ui->cbPreserveJobFiles, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        onPreserveChanged(ui->cbPreserveJobFiles, ui->sbPreserveJobFiles, index);
    });
    connect(ui->cbPreserveJobHistory, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        onPreserveChanged(ui->cbPreserveJobHistory, ui->sbPreserveJobHistory, index);
    });

    // One validator object serves both fields, as the name and the administrator's address are
    // each a single word.
    QValidator *validator = singleWordValidator(this);
    ui->eServerName->setValidator(validator);
    ui->eServerAdmin->setValidator(validator);
    // A stray letter in the server name would go into every URI the server gives out.
    showProblemBelow(ui->eServerName, &serverNameProblem);

    // Every edit inside the tab widget marks the page as changed; no field needs a connection of
    // its own for it.
    notifyEveryEdit(ui->tabWidget, this, [this] {
        markAsChanged();
    });

    // A new unit changes the range of the size spin box next to it.
    connect(ui->cbLimitRequestBody, qOverload<int>(&QComboBox::currentIndexChanged), this, [this]() {
        onUnitChanged(ui->sbLimitRequestBody, ui->cbLimitRequestBody);
    });
    connect(ui->cbMaxLogSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [this]() {
        onUnitChanged(ui->sbMaxLogSize, ui->cbMaxLogSize);
    });

    // Each directive's widget is found by its lower-cased name; the default set here is shown when
    // a file lacks the line, and a line equal to it is dropped on store unless it is the first
    // occurrence of a line kept as loaded. For example "MaxJobs 500" is removed, while "MaxJobs
    // 400" is written.
    registerOption(QStringLiteral("ServerName"), ui->eServerName, QString());
    registerOption(QStringLiteral("ServerAdmin"), ui->eServerAdmin, QString());
    // Registered like the rest, but setOptions and getOptions choose and write the default policy
    // themselves once every policy is listed.
    registerOption(QStringLiteral("DefaultPolicy"), ui->cbDefaultPolicy, QStringLiteral("default"));
    registerOption(QStringLiteral("DefaultLanguage"), ui->cbDefaultLanguage, QStringLiteral("en"));
    registerOption(QStringLiteral("DefaultPaperSize"), ui->cbDefaultPaperSize, QStringLiteral("Auto"));
    registerOption(QStringLiteral("DirtyCleanInterval"), ui->sbDirtyCleanInterval, QStringLiteral("30"));
    registerOption(QStringLiteral("IdleExitTimeout"), ui->sbIdleExitTimeout, QStringLiteral("60"));
    registerOption(QStringLiteral("StrictConformance"), ui->chbStrictConformance, QStringLiteral("No"));
    registerOption(QStringLiteral("ServerTokens"), ui->cbServerTokens, QStringLiteral("Minimal"));
    registerOption(QStringLiteral("HostNameLookups"), ui->cbHostNameLookups, QStringLiteral("Off"));
    registerOption(QStringLiteral("KeepAlive"), ui->chbKeepAlive, QStringLiteral("Yes"));
    registerOption(QStringLiteral("Timeout"), ui->sbTimeout, QStringLiteral("900"));
    registerOption(QStringLiteral("GSSServiceName"), ui->cbGSSServiceName, QStringLiteral("host"));
    registerOption(QStringLiteral("WebInterface"), ui->chbWebInterface, QStringLiteral("No"));
    registerOption(QStringLiteral("MaxClients"), ui->sbMaxClients, QStringLiteral("100"));
    registerOption(QStringLiteral("MaxClientsPerHost"), ui->sbMaxClientsPerHost, QStringLiteral("0"));
    registerOption(QStringLiteral("DefaultAuthType"), ui->cbDefaultAuthType, QStringLiteral("Basic"));
    registerOption(QStringLiteral("DefaultEncryption"), ui->cbDefaultEncryption, QStringLiteral("Required"));
    registerOption(QStringLiteral("DefaultShared"), ui->chbDefaultShared, QStringLiteral("Yes"));
    registerOption(QStringLiteral("LogLevel"), ui->cbLogLevel, QStringLiteral("warn"));
    registerOption(QStringLiteral("AccessLogLevel"), ui->cbAccessLogLevel, QStringLiteral("actions"));
    registerOption(QStringLiteral("LogDebugHistory"), ui->sbLogDebugHistory, QStringLiteral("200"));
    registerOption(QStringLiteral("PageLogFormat"), ui->ePageLogFormat, QString());
    registerOption(QStringLiteral("PreserveJobHistory"), ui->cbPreserveJobHistory, QStringLiteral("Yes"));
    // Not a yes or no word, so setComboValue reads it as a duration and selects "Preserve to" with
    // the spin box showing the seconds it read.
    registerOption(QStringLiteral("PreserveJobFiles"), ui->cbPreserveJobFiles, QStringLiteral("86400"));
    registerOption(QStringLiteral("AutoPurgeJobs"), ui->chbAutoPurgeJobs, QStringLiteral("No"));
    registerOption(QStringLiteral("MyJobsAccessOnly"), ui->chbMyJobsAccessOnly, QStringLiteral("No"));
    registerOption(QStringLiteral("MaxJobs"), ui->sbMaxJobs, QStringLiteral("500"));
    registerOption(QStringLiteral("MaxJobsPerPrinter"), ui->sbMaxJobsPerPrinter, QStringLiteral("0"));
    registerOption(QStringLiteral("MaxJobsPerUser"), ui->sbMaxJobsPerUser, QStringLiteral("0"));
    registerOption(QStringLiteral("MaxJobTime"), ui->sbMaxJobTime, QStringLiteral("10800"));
    registerOption(QStringLiteral("MaxCopies"), ui->sbMaxCopies, QStringLiteral("9999"));
    registerOption(QStringLiteral("MaxHoldTime"), ui->sbMaxHoldTime, QStringLiteral("0"));
    registerOption(QStringLiteral("JobRetryLimit"), ui->sbJobRetryLimit, QStringLiteral("5"));
    // The scheduler's own defaults (CUPS 2.4); with other values here a file that spells
    // out the real default would lose the line and the server would change behaviour.
    registerOption(QStringLiteral("JobRetryInterval"), ui->sbJobRetryInterval, QStringLiteral("300"));
    registerOption(QStringLiteral("JobKillDelay"), ui->sbJobKillDelay, QStringLiteral("300"));
    registerOption(QStringLiteral("ReloadTimeout"), ui->sbReloadTimeout, QStringLiteral("30"));
    registerOption(QStringLiteral("MultipleOperationTimeout"), ui->sbMultipleOperationTimeout, QStringLiteral("900"));
    registerOption(QStringLiteral("ErrorPolicy"), ui->cbErrorPolicy, QStringLiteral("stop-printer"));
    registerOption(QStringLiteral("FilterLimit"), ui->sbFilterLimit, QStringLiteral("0"));
    registerOption(QStringLiteral("FilterNice"), ui->sbFilterNice, QStringLiteral("0"));
    registerOption(QStringLiteral("Browsing"), ui->cbBrowsing, QStringLiteral("No"));
    registerOption(QStringLiteral("BrowseWebIf"), ui->cbBrowseWebIf, QStringLiteral("No"));
    registerOption(QStringLiteral("MacEnable"), ui->enableMACBox, QStringLiteral("No"));
    registerOption(QStringLiteral("MacJournal"), ui->enableJournal, QStringLiteral("No"));
    registerOption(QStringLiteral("MacDuplicate"), ui->duplicateDocuments, QStringLiteral("No"));
    registerOption(QStringLiteral("MacDuplex"), ui->duplexModeComboBox, QStringLiteral("off"));
    registerOption(QStringLiteral("MacConvertToPDF"), ui->convertToPDFCheckBox, QStringLiteral("Yes"));
    registerOption(QStringLiteral("MacHighIntAdmin"), ui->highIntAdminCheckBox, QStringLiteral("No"));
    registerOption(QStringLiteral("MacSelectFont"), ui->fontSelectionCheckBox, QStringLiteral("No"));
    registerOption(QStringLiteral("MacEnableDizerav"), ui->enableDizeravCheckBox, QStringLiteral("Yes"));
    registerOption(QStringLiteral("MacAudit"), ui->auditCheckBox, QStringLiteral("Yes"));
    registerOption(QStringLiteral("MacMarkZeroLabel"), ui->markZeroLabelCheckBox, QStringLiteral("No"));
}

// Defined here, where the types held through smart pointers are complete, so their deleters can be
// made.
CupsConfigurationModule::~CupsConfigurationModule() = default;

// Each item's data is the exact word written to the file; the label is only what the administrator
// reads.
void CupsConfigurationModule::populateFixedItems()
{
    ui->cbDefaultPaperSize->addItem(i18n("Auto"), QStringLiteral("Auto"));
    ui->cbDefaultPaperSize->addItem(i18n("None"), QStringLiteral("None"));
    ui->cbDefaultPaperSize->addItem(i18n("ISO A5"), QStringLiteral("A5"));
    ui->cbDefaultPaperSize->addItem(i18n("ISO A4"), QStringLiteral("A4"));
    ui->cbDefaultPaperSize->addItem(i18n("ISO A3"), QStringLiteral("A3"));
    ui->cbDefaultPaperSize->addItem(i18n("ISO A2"), QStringLiteral("A2"));
    ui->cbDefaultPaperSize->addItem(i18n("US Letter"), QStringLiteral("Letter"));
    ui->cbDefaultPaperSize->addItem(i18n("US Legal"), QStringLiteral("Legal"));
    ui->cbDefaultPaperSize->addItem(i18n("US #10 Envelope"), QStringLiteral("COM10"));
    ui->cbDefaultPaperSize->addItem(i18n("ISO DL Envelope"), QStringLiteral("DL"));
    ui->cbDefaultPaperSize->setCurrentIndex(0);

    // The four unit items stand at indexes 0 to 3 for bytes, KiB, MiB and GiB; setSizeValue picks
    // them by index and sizeText appends their data as the suffix.
    for (QComboBox *units : {ui->cbMaxLogSize, ui->cbLimitRequestBody}) {
        units->addItem(i18n("Bytes"), QString());
        units->addItem(i18n("KiB"), QStringLiteral("k"));
        units->addItem(i18n("MiB"), QStringLiteral("m"));
        units->addItem(i18n("GiB"), QStringLiteral("g"));
    }
    // A new page shows MaxLogSize in MiB; setOptions sets it from the file or from "1m" anyway.
    ui->cbMaxLogSize->setCurrentIndex(2);

    ui->cbDefaultLanguage->addItem(i18n("English (US)"), QStringLiteral("en"));
    ui->cbDefaultLanguage->addItem(i18n("Russian"), QStringLiteral("ru"));

    ui->cbServerTokens->addItem(i18n("Minimal"), QStringLiteral("Minimal"));
    ui->cbServerTokens->addItem(i18n("None"), QStringLiteral("None"));
    ui->cbServerTokens->addItem(i18n("Product only"), QStringLiteral("ProductOnly"));
    ui->cbServerTokens->addItem(i18n("Major"), QStringLiteral("Major"));
    ui->cbServerTokens->addItem(i18n("Minor"), QStringLiteral("Minor"));
    ui->cbServerTokens->addItem(i18n("OS"), QStringLiteral("OS"));
    ui->cbServerTokens->addItem(i18n("Full"), QStringLiteral("Full"));

    ui->cbHostNameLookups->addItem(i18n("Off"), QStringLiteral("Off"));
    ui->cbHostNameLookups->addItem(i18n("On"), QStringLiteral("On"));
    ui->cbHostNameLookups->addItem(i18n("Double"), QStringLiteral("Double"));

    ui->cbGSSServiceName->addItem(i18n("host"), QStringLiteral("host"));
    ui->cbGSSServiceName->addItem(i18n("ipp"), QStringLiteral("ipp"));
    ui->cbGSSServiceName->addItem(i18n("http"), QStringLiteral("http"));

    ui->cbDefaultEncryption->addItem(i18n("Required"), QStringLiteral("Required"));
    ui->cbDefaultEncryption->addItem(i18n("Never"), QStringLiteral("Never"));
    ui->cbDefaultEncryption->addItem(i18n("If requested"), QStringLiteral("IfRequested"));

    ui->cbDefaultAuthType->addItem(i18n("Auto"), QStringLiteral("Auto"));
    ui->cbDefaultAuthType->addItem(i18n("None"), QStringLiteral("None"));
    ui->cbDefaultAuthType->addItem(i18n("Basic"), QStringLiteral("Basic"));
    ui->cbDefaultAuthType->addItem(i18n("Negotiate"), QStringLiteral("Negotiate"));

    // The data words are the scheduler's log levels; the debug switch tells debug levels by the
    // prefix "debug".
    ui->cbLogLevel->addItem(i18n("Log all requests and state changes (default)"), QStringLiteral("info"));
    ui->cbLogLevel->addItem(i18n("Log nothing"), QStringLiteral("none"));
    ui->cbLogLevel->addItem(i18n("Log emergency conditions that prevent the server from running"), QStringLiteral("emerg"));
    ui->cbLogLevel->addItem(i18n("Log alerts that must be handled immediately"), QStringLiteral("alert"));
    ui->cbLogLevel->addItem(i18n("Log critical errors that don't prevent the server from running"), QStringLiteral("crit"));
    ui->cbLogLevel->addItem(i18n("Log general errors"), QStringLiteral("error"));
    ui->cbLogLevel->addItem(i18n("Log errors and warnings"), QStringLiteral("warn"));
    ui->cbLogLevel->addItem(i18n("Log temporary error conditions"), QStringLiteral("notice"));
    ui->cbLogLevel->addItem(i18n("Log basic debugging information"), QStringLiteral("debug"));
    ui->cbLogLevel->addItem(i18n("Log all debugging information"), QStringLiteral("debug2"));

    ui->cbAccessLogLevel->addItem(i18n("Log all job operations and printer/class modifications (default)"), QStringLiteral("actions"));
    ui->cbAccessLogLevel->addItem(i18n("Log printer or class modifications"), QStringLiteral("config"));
    ui->cbAccessLogLevel->addItem(i18n("Log all requests"), QStringLiteral("all"));

    ui->cbErrorPolicy->addItem(i18n("Stop the printer and keep the job for future printing (default)"), QStringLiteral("stop-printer"));
    ui->cbErrorPolicy->addItem(i18n("Abort the job and proceed with the next job in the queue"), QStringLiteral("abort-job"));
    ui->cbErrorPolicy->addItem(i18n("Retry the job immediately after waiting for 'Job retry interval' seconds"), QStringLiteral("retry-current-job"));
    ui->cbErrorPolicy->addItem(i18n("Retry the job at a later time after waiting for 'Job retry interval' seconds"), QStringLiteral("retry-job"));

    const QList<QPair<QString, QString>> sslOptions = {
        {QStringLiteral("AllowRC4"), i18n("Enable the 128-bit RC4 cipher suites")},
        {QStringLiteral("AllowSSL3"), i18n("Enable SSL v3.0 support")},
        {QStringLiteral("DenyCBC"), i18n("Disables all CBC cipher suites")},
        {QStringLiteral("DenyGCM"), i18n("Disables all GCM cipher suites")},
        {QStringLiteral("DenyTLS1.0"), i18n("Disable TLS v1.0 support")},
        {QStringLiteral("MaxTLS1.0"), i18n("Limit maximum TLS version to 1.0")},
        {QStringLiteral("MaxTLS1.1"), i18n("Limit maximum TLS version to 1.1")},
        {QStringLiteral("MaxTLS1.2"), i18n("Limit maximum TLS version to 1.2")},
        {QStringLiteral("MaxTLS1.3"), i18n("Limit maximum TLS version to 1.3")},
        {QStringLiteral("MinTLS1.0"), i18n("Limit minimum TLS version to 1.0")},
        {QStringLiteral("MinTLS1.1"), i18n("Limit minimum TLS version to 1.1")},
        {QStringLiteral("MinTLS1.2"), i18n("Limit minimum TLS version to 1.2")},
        {QStringLiteral("MinTLS1.3"), i18n("Limit minimum TLS version to 1.3")},
    };
    // The keyword rides in Qt::UserRole; setSslOptions ticks items by it and sslOptionsValue
    // writes it back, both in this list order.
    for (const auto &option : sslOptions) {
        auto item = new QListWidgetItem(option.second, ui->lwSslOtions);
        item->setData(Qt::UserRole, option.first);
        item->setCheckState(Qt::Unchecked);
    }

    ui->duplexModeComboBox->addItem(i18n("Disabled"), QStringLiteral("off"));
    ui->duplexModeComboBox->addItem(i18n("Print all markers on the other side of paper"), QStringLiteral("marker"));
    ui->duplexModeComboBox->addItem(i18n("Print fonarik on the other side of paper"), QStringLiteral("dizerav"));

    // The fourth tab of the security tabs is shown only when kestol_mac_enabled() returns more
    // than zero.
    ui->securityTabWidget->setTabVisible(3, kestol_mac_enabled() > 0);

    // The spin boxes stay hidden until their combo selects "custom", which onPreserveChanged
    // handles once connected.
    ui->cbPreserveJobHistory->addItem(i18n("Disabled"), QStringLiteral("No"));
    ui->cbPreserveJobHistory->addItem(i18n("Enabled"), QStringLiteral("Yes"));
    ui->cbPreserveJobHistory->addItem(i18n("Preserve to"), QStringLiteral("custom"));
    ui->sbPreserveJobHistory->hide();
    ui->cbPreserveJobFiles->addItem(i18n("Disabled"), QStringLiteral("No"));
    ui->cbPreserveJobFiles->addItem(i18n("Enabled"), QStringLiteral("Yes"));
    ui->cbPreserveJobFiles->addItem(i18n("Preserve to"), QStringLiteral("custom"));
    ui->sbPreserveJobFiles->hide();

    // The unit handlers are connected only later; give the size spin boxes the range of
    // the unit that is current now, so that a loaded 2000 MiB is not cut down to 1024.
    onUnitChanged(ui->sbLimitRequestBody, ui->cbLimitRequestBody);
    onUnitChanged(ui->sbMaxLogSize, ui->cbMaxLogSize);
}

// The lower-cased key makes lookups independent of how the file spells the directive; the spelling
// given here is kept in the "name" property and used when a line is written.
void CupsConfigurationModule::registerOption(const QString &key, QWidget *widget, const QString &defaultValue)
{
    m_options.insert(key.toLower(), widget);
    widget->setProperty("name", key);
    widget->setProperty("defaultValue", defaultValue);
}

ServerSession *CupsConfigurationModule::session() const
{
    return m_session;
}

QStringList CupsConfigurationModule::queueChanges() const
{
    // The lines the changes window lists as queue changes that follow the file's.
    return m_queuePolicies->describePending();
}

QString CupsConfigurationModule::defaultValue(const QString &key) const
{
    // Callers pass the lower-cased key under which registerOption stored the widget; any other key
    // finds nothing.
    const QWidget *widget = m_options.value(key);
    if (!widget) {
        return QString();
    }
    // A directive bound with an empty default is still bound.
    const QString value = widget->property("defaultValue").toString();
    // An unknown directive gives a null string while a bound one with an empty default, such as
    // ServerName, gives an empty but non-null one, so callers can tell them apart with isNull().
    return value.isNull() ? QStringLiteral("") : value;
}

// Shows a loaded value and records in m_loadedTexts the widgets that cannot show it exactly, so
// getOptions leaves their line as loaded until the value is edited.
void CupsConfigurationModule::setWidgetValue(QWidget *widget, const QString &text)
{
    bool exact = true;
    if (auto lineEdit = qobject_cast<QLineEdit *>(widget)) {
        lineEdit->setText(shownText(text));
        // A directive with an empty value is not the same as no directive (a bare
        // PageLogFormat turns page logging off), but an empty field writes no line. Bytes
        // that are not UTF-8 are shown as they are and written back unless edited.
        exact = !text.isEmpty() && fileText(lineEdit->text()) == text;
    } else if (auto spinBox = qobject_cast<QSpinBox *>(widget)) {
        bool ok = false;
        // Base 10 and trimmed: " 30" gives 30, but the comparison below finds "30" differs from "
        // 30" and the line is kept as loaded.
        qint64 number = text.trimmed().toLongLong(&ok, 10);
        // A box with a suffix accepts any text readSeconds understands; anything else shows 0, and
        // since "0" then differs from the text the line stays as loaded.
        if (!ok && !(isTimeSpinBox(spinBox) && readSeconds(text, number))) {
            number = 0;
        }
        // The value is saturated to int first; the spin box then clamps it to its own range, and
        // the comparison below catches any cut.
        spinBox->setValue(clampToInt(number));
        exact = QString::number(spinBox->value()) == text;
    } else if (auto combo = qobject_cast<QComboBox *>(widget)) {
        setComboValue(combo, text);
        // For the preserve combos a value is exact when what the page would write equals it
        // ignoring case, or when it is a yes or no word; other combos count as exact because an
        // unknown value gets an item of its own.
        if (combo == ui->cbPreserveJobFiles || combo == ui->cbPreserveJobHistory) {
            const auto spinBox = combo == ui->cbPreserveJobFiles ? ui->sbPreserveJobFiles : ui->sbPreserveJobHistory;
            const QString shown =
                combo->currentData().toString() == QLatin1String("custom") ? QString::number(spinBox->value()) : combo->currentData().toString();
            exact = shown.compare(text, Qt::CaseInsensitive) == 0 || s_trueWords.contains(text, Qt::CaseInsensitive)
                || s_falseWords.contains(text, Qt::CaseInsensitive);
        }
    } else if (auto button = qobject_cast<QAbstractButton *>(widget)) {
        // Only a recognised word counts: a text such as "1" leaves the box unchanged and the
        // loaded line is kept.
        setCheckValue(button, text);
        exact = s_trueWords.contains(text, Qt::CaseInsensitive) || s_falseWords.contains(text, Qt::CaseInsensitive);
    }

    // An exact value clears any earlier record, so a widget set twice in one load only keeps the
    // last value's status.
    if (exact) {
        m_loadedTexts.remove(widget);
    } else {
        m_loadedTexts.insert(widget, text);
    }
}

void CupsConfigurationModule::setComboValue(QComboBox *combo, const QString &text)
{
    const QString name = combo->property("name").toString();
    // Yes and no words select the "Yes" and "No" items; anything else is read as seconds into the
    // spin box, 0 when unreadable, and selects "custom".
    auto setDuration = [combo, &text](QSpinBox *spinBox) {
        QString data;
        if (s_trueWords.contains(text, Qt::CaseInsensitive)) {
            data = QStringLiteral("Yes");
        } else if (s_falseWords.contains(text, Qt::CaseInsensitive)) {
            data = QStringLiteral("No");
        } else {
            qint64 seconds = 0;
            if (!readSeconds(text, seconds)) {
                seconds = 0;
            }
            spinBox->setValue(clampToInt(seconds));
            data = QStringLiteral("custom");
        }
        combo->setCurrentIndex(combo->findData(data));
    };
    if (name.compare(QLatin1String("PreserveJobFiles"), Qt::CaseInsensitive) == 0) {
        setDuration(ui->sbPreserveJobFiles);
        return;
    }
    if (name.compare(QLatin1String("PreserveJobHistory"), Qt::CaseInsensitive) == 0) {
        setDuration(ui->sbPreserveJobHistory);
        return;
    }

    // The match is exact and case sensitive: "Debug" does not select the "debug" item and goes on
    // to the loaded-only item below.
    const int index = combo->findData(text, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    // A value the list does not offer (another language, "Debug" in capitals) is shown as
    // it is, so that storing writes it back unchanged unless the administrator picks another.
    if (text.isEmpty() || combo == ui->cbDefaultPolicy) {
        return;
    }
    combo->addItem(shownText(text), text);
    // Flagged so that setOptions removes the item when another file is loaded.
    combo->setItemData(combo->count() - 1, true, LoadedOnlyRole);
    combo->setCurrentIndex(combo->count() - 1);
}

void CupsConfigurationModule::setCheckValue(QAbstractButton *button, const QString &text)
{
    // A word in neither list leaves the box as it was; setWidgetValue then keeps the loaded line.
    if (s_trueWords.contains(text, Qt::CaseInsensitive)) {
        button->setChecked(true);
    } else if (s_falseWords.contains(text, Qt::CaseInsensitive)) {
        button->setChecked(false);
    }
}

// Gives the value getOptions writes and compares against m_loadedValues to see an edit; the type
// differs by widget: string, int or bool.
QVariant CupsConfigurationModule::widgetValue(QWidget *widget) const
{
    // Checked before the general combo case, so "custom" itself never reaches the file: the
    // seconds in the spin box do.
    if (widget == ui->cbPreserveJobFiles && ui->cbPreserveJobFiles->currentData().toString() == QLatin1String("custom")) {
        return ui->sbPreserveJobFiles->value();
    }
    if (widget == ui->cbPreserveJobHistory && ui->cbPreserveJobHistory->currentData().toString() == QLatin1String("custom")) {
        return ui->sbPreserveJobHistory->value();
    }
    if (auto lineEdit = qobject_cast<QLineEdit *>(widget)) {
        // fileText turns the shown text back into the file's bytes, so a value that was not UTF-8
        // goes back unchanged while unedited.
        return fileText(lineEdit->text());
    }
    if (auto spinBox = qobject_cast<QSpinBox *>(widget)) {
        return spinBox->value();
    }
    if (auto combo = qobject_cast<QComboBox *>(widget)) {
        // With nothing selected, as with a missing default policy, the value is an empty string
        // rather than the data of any item.
        return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
    }
    if (auto button = qobject_cast<QAbstractButton *>(widget)) {
        return button->isChecked();
    }
    return QVariant();
}

void CupsConfigurationModule::addListenEntry(const QString &address, bool ssl)
{
    // Column 0 shows the address, Qt::UserRole keeps it raw for getOptions; column 1 holds the SSL
    // flag that decides whether it is written as Listen or SSLListen.
    auto item = new QTreeWidgetItem(ui->twListen, {shownText(address), ssl ? i18n("yes") : i18n("no")});
    item->setData(0, Qt::UserRole, address);
    item->setData(1, Qt::UserRole, ssl);
}

void CupsConfigurationModule::addLocationNode(const ConfigNode &node)
{
    auto item = new QTreeWidgetItem(ui->twLocation, {node.value()});
    // The whole block, with its rules, travels as a variant in Qt::UserRole; the row's text is
    // only its path.
    item->setData(0, Qt::UserRole, node.toVariant());
}

void CupsConfigurationModule::addPolicyNode(const ConfigNode &node)
{
    auto item = new QTreeWidgetItem(ui->twPolicy, {node.value()});
    item->setData(0, Qt::UserRole, node.toVariant());
    // Every policy row also becomes a choice of the default policy, with its name as both label
    // and data.
    ui->cbDefaultPolicy->addItem(node.value(), node.value());
}

void CupsConfigurationModule::setSizeValue(QSpinBox *spinBox, QComboBox *unitCombo, const QString &text)
{
    int digits = 0;
    // Only ASCII digits count, so the number stops at the first letter or non-ASCII digit.
    while (digits < text.size() && text.at(digits).isDigit() && text.at(digits).unicode() < 128) {
        ++digits;
    }
    // 64 bits: a size of 2 GiB and more is real in the wild and must not wrap around.
    qint64 n = text.left(digits).toLongLong();
    // The unit is the first character after the digits, case-insensitive; any other letter leaves
    // the number as bytes.
    const QChar unit = digits < text.size() ? text.at(digits).toLower() : QChar();
    if (unit == QLatin1Char('k')) {
        n *= 1024;
    } else if (unit == QLatin1Char('m')) {
        n *= 1048576;
    } else if (unit == QLatin1Char('g')) {
        n *= 1073741824;
    }

    int index;
    qint64 number;
    // Only exactly 1 GiB is shown in GiB. For "2g", n is 2147483648, above 1048575, so MiB is
    // chosen with 2048, which the MiB range then cuts to 2047; "2047m" differs from "2g" and the
    // file's text is kept.
    if (n == 1073741824) {
        index = 3;
        number = 1;
    } else if (n > 1048575) {
        index = 2;
        number = n / 1048576;
    } else if (n < 1024) {
        index = 0;
        number = n;
    } else {
        index = 1;
        number = n / 1024;
    }
    // The unit goes first: its change sets the spin box's range, and setting the value first would
    // clamp it to the old unit's range.
    unitCombo->setCurrentIndex(index);
    spinBox->setValue(clampToInt(number));

    // What the page would write differs from the file (1500 bytes shown as 1 KiB, 5 GiB
    // beyond the spin box): keep the file's text until the administrator edits the size.
    if (sizeText(spinBox, unitCombo) != text) {
        // The value and unit shown at load are kept with the text, so getOptions can tell whether
        // the administrator has changed either.
        m_loadedSizes.insert(spinBox, {text, spinBox->value(), unitCombo->currentIndex()});
    } else {
        m_loadedSizes.remove(spinBox);
    }
}

QString CupsConfigurationModule::sizeText(QSpinBox *spinBox, QComboBox *unitCombo) const
{
    // The unit item's data is the suffix: 5 with MiB gives "5m", 1500 with bytes gives "1500".
    return QStringLiteral("%1%2").arg(spinBox->value()).arg(unitCombo->currentData().toString());
}

void CupsConfigurationModule::setSslOptions(const QString &text)
{
    // Words are separated by single spaces; empty parts from repeated spaces are dropped.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList known;
    for (int i = 0; i < ui->lwSslOtions->count(); ++i) {
        QListWidgetItem *item = ui->lwSslOtions->item(i);
        const QString keyword = item->data(Qt::UserRole).toString();
        known << keyword;
        // Matching ignores case, so "allowrc4" ticks the AllowRC4 item, which is then written in
        // the list's spelling.
        item->setCheckState(words.contains(keyword, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    m_otherSslWords.clear();
    for (const QString &word : words) {
        // A word the list does not offer is kept to be written back after the ticked ones, while
        // "None" is dropped, as it only means no options. For "AllowRC4 Foo", AllowRC4 is ticked
        // and Foo kept.
        if (!known.contains(word, Qt::CaseInsensitive) && word.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0) {
            m_otherSslWords << word;
        }
    }
}

QString CupsConfigurationModule::sslOptionsValue() const
{
    QStringList words;
    for (int i = 0; i < ui->lwSslOtions->count(); ++i) {
        const QListWidgetItem *item = ui->lwSslOtions->item(i);
        if (item->checkState() == Qt::Checked) {
            words << item->data(Qt::UserRole).toString();
        }
    }
    words += m_otherSslWords;
    // With nothing ticked and nothing kept the value is "None", which getOptions drops when
    // removing defaults.
    return words.isEmpty() ? QStringLiteral("None") : words.join(QLatin1Char(' '));
}

void CupsConfigurationModule::setBrowseLocalProtocols(const QString &text)
{
    // Matched case-sensitively, word by word after collapsing white space.
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    // This can only untick the box: Browsing on with protocols that name neither "all" nor "dnssd"
    // shows as off, since browsing then does nothing the box stands for.
    if (ui->cbBrowsing->isChecked()) {
        ui->cbBrowsing->setChecked(parts.contains(QLatin1String("all")) || parts.contains(QLatin1String("dnssd")));
    }
}

void CupsConfigurationModule::setOptions(const ConfigNode &root)
{
    // The switches are read once the whole file is shown, not after every row.
    m_switches->setHeld(true);
    // Clicks on the previous file no longer apply: the switches read the new one, partly checked
    // where it says so.
    m_switches->forgetClicks();
    m_loadedTree.clear();
    ui->twListen->clear();
    ui->twLocation->clear();
    ui->twPolicy->clear();
    ui->cbDefaultPolicy->clear();
    // Widget values of the previous file must not make this one's lines be kept as loaded; all
    // records of it are cleared together.
    m_loadedTexts.clear();
    m_loadedSizes.clear();
    m_otherSslWords.clear();
    // Values shown only because an earlier file had them go with that file.
    for (QWidget *widget : qAsConst(m_options)) {
        // Removed from the end so that the indexes not yet visited stay valid.
        if (auto combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = combo->count() - 1; i >= 0; --i) {
                if (combo->itemData(i, LoadedOnlyRole).toBool()) {
                    combo->removeItem(i);
                }
            }
        }
    }

    // Every registered widget shows its default first, so a directive the file lacks shows the
    // default rather than the previous file's value.
    for (QWidget *widget : qAsConst(m_options)) {
        setWidgetValue(widget, widget->property("defaultValue").toString());
    }
    // Cleared again because some defaults count as inexact: the empty default of ServerName makes
    // setWidgetValue record the field, and that would keep a line the file does not have.
    m_loadedTexts.clear();
    // The structured directives start from the form's values too; otherwise a file without
    // MaxLogSize would be stored with the size of the file loaded before it.
    setSizeValue(ui->sbLimitRequestBody, ui->cbLimitRequestBody, QStringLiteral("0"));
    setSizeValue(ui->sbMaxLogSize, ui->cbMaxLogSize, QStringLiteral("1m"));
    setSslOptions(QString());

    // Used when the file has no BrowseLocalProtocols line, so that a file with only "Browsing Yes"
    // shows the box on.
    QString browseProtocols = QStringLiteral("dnssd");
    for (const ConfigNode &node : root.childNodes()) {
        // The check comes first so that no string is converted for a line that would not be
        // printed.
        if (KCM_CUPS().isDebugEnabled()) {
            qCDebug(KCM_CUPS, "[%s]=%s %s", qPrintable(node.name()), qPrintable(node.value()), qPrintable(node.comment()));
        }
        // A node without a name is no directive the form shows; it stays in the loaded tree and is
        // written back from there.
        if (node.name().isEmpty()) {
            continue;
        }
        const QString key = node.name().toLower();
        // A registered directive always goes to its widget; when it appears twice the later line
        // sets the widget last.
        if (QWidget *widget = m_options.value(key)) {
            // The default policy is chosen once every policy is in the list.
            if (widget != ui->cbDefaultPolicy) {
                setWidgetValue(widget, node.value());
            }
            continue;
        }
        if (key == QLatin1String("policy")) {
            addPolicyNode(node);
        } else if (key == QLatin1String("location")) {
            addLocationNode(node);
        } else if (key == QLatin1String("limitrequestbody")) {
            setSizeValue(ui->sbLimitRequestBody, ui->cbLimitRequestBody, node.value());
        } else if (key == QLatin1String("listen")) {
            addListenEntry(node.value(), false);
        } else if (key == QLatin1String("port")) {
            // A Port line becomes a listen entry on every address: "Port 631" is listed as
            // "*:631", and getOptions writes it back as a Listen line.
            addListenEntry(QStringLiteral("*:") + node.value(), false);
        } else if (key == QLatin1String("ssllisten")) {
            addListenEntry(node.value(), true);
        } else if (key == QLatin1String("sslport")) {
            addListenEntry(QStringLiteral("*:") + node.value(), true);
        } else if (key == QLatin1String("maxlogsize")) {
            setSizeValue(ui->sbMaxLogSize, ui->cbMaxLogSize, node.value());
        } else if (key == QLatin1String("browselocalprotocols")) {
            // Only remembered here; it is applied once every line is read, because Browsing may
            // come later in the file.
            browseProtocols = node.value();
        } else if (key == QLatin1String("ssloptions")) {
            setSslOptions(node.value());
        }
    }

    // Without a DefaultPolicy line the scheduler uses the policy named "default"; select
    // that one, or none, so that storing does not make another policy the default.
    const QString defaultPolicy = root.childValue(QStringLiteral("DefaultPolicy"));
    // No DefaultPolicy line looks for a policy named "default"; with none, the index stays -1 and
    // nothing is selected, so widgetValue gives an empty string.
    const QString wanted = defaultPolicy.isEmpty() ? QStringLiteral("default") : defaultPolicy;
    int index = ui->cbDefaultPolicy->findData(wanted, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A named policy that the file lacks is still shown, as a loaded-only item, so storing writes
    // the name back instead of choosing another policy.
    if (index < 0 && !defaultPolicy.isEmpty()) {
        ui->cbDefaultPolicy->addItem(defaultPolicy, defaultPolicy);
        ui->cbDefaultPolicy->setItemData(ui->cbDefaultPolicy->count() - 1, true, LoadedOnlyRole);
        index = ui->cbDefaultPolicy->count() - 1;
    }
    ui->cbDefaultPolicy->setCurrentIndex(index);

    // Once for all rows: after each row it makes loading many addresses quadratic.
    ui->twListen->resizeColumnToContents(0);
    // Called after every line, so a Browsing line later in the file than BrowseLocalProtocols is
    // already set.
    setBrowseLocalProtocols(browseProtocols);

    // The snapshot is taken after the default policy and browsing are settled, so these
    // adjustments count as the loaded state rather than as edits.
    m_loadedValues.clear();
    for (QWidget *widget : qAsConst(m_options)) {
        m_loadedValues.insert(widget, widgetValue(widget));
    }
    // The Internet box is derived from the "/" location's rules rather than read from a directive.
    ui->chbRemoteAnyCheckBox->setChecked(isRemoteAnyAllowed());
    // Set last; until here the tree was empty, which browsingKnown reads as nothing loaded.
    m_loadedTree = root;
    m_switches->setHeld(false);
    // Refines the box to partly checked where the file's rules are more than it can show.
    m_switches->update();
}

bool CupsConfigurationModule::isRemoteAnyAllowed() const
{
    // Every "/" block counts, path compared after lower-casing: one that allows all is enough.
    for (int i = 0; i < ui->twLocation->topLevelItemCount(); ++i) {
        const ConfigNode location(ui->twLocation->topLevelItem(i)->data(0, Qt::UserRole));
        if (location.value().toLower() != QLatin1String("/")) {
            continue;
        }
        if (AccessRules::allowsAll(location)) {
            return true;
        }
    }
    return false;
}

ConfigNode CupsConfigurationModule::getOptions(bool removeDefaults)
{
    // Starting from the loaded tree keeps every line the form does not know in its place, with its
    // comments.
    ConfigNode root = m_loadedTree;
    // Directives whose first occurrence is left exactly as loaded and never dropped.
    QSet<QString> untouched;

    for (auto it = m_options.constBegin(); it != m_options.constEnd(); ++it) {
        QWidget *widget = it.value();
        const QString name = widget->property("name").toString();
        const QVariant value = widgetValue(widget);
        const bool edited = value != m_loadedValues.value(widget);
        // A value the widget could not show exactly and that is still unedited leaves its line as
        // loaded, and its first occurrence is never dropped as a default.
        if (!edited && m_loadedTexts.contains(widget)) {
            untouched.insert(it.key());
            continue;
        }
        // For a directive whose default depends on the scheduler's build, the line is written only
        // when edited or already present, so the form's default never adds a line the file did not
        // have.
        if (CupsVersions::defaultDependsOnBuild(it.key())) {
            untouched.insert(it.key());
            // The box shows what Browsing and BrowseLocalProtocols mean together; neither
            // line is rewritten from it unless the administrator changed it.
            if (!edited && widget == ui->cbBrowsing) {
                continue;
            }
            // Auto is removed whether or not it was edited.
            if (it.key() == QLatin1String("defaultpapersize") && value.toString() == QLatin1String("Auto")) {
                // "Auto" is what the scheduler does without the line.
                root.removeChildNodes(name);
                continue;
            }
            if (edited || root.childNode(name)) {
                root.setChildNode(name, value);
            }
            continue;
        }
        // Any other registered directive is written with the widget's current value.
        root.setChildNode(name, value);
    }

    // The default policy is always written from the combo's data, an empty string when nothing is
    // selected.
    root.setChildNode(QStringLiteral("DefaultPolicy"), widgetValue(ui->cbDefaultPolicy));

    const auto writeSize = [&root, this](const QString &name, QSpinBox *spinBox, QComboBox *unitCombo) {
        const auto loaded = m_loadedSizes.constFind(spinBox);
        // Unedited since the load, the file's size text stays as it is: "LimitRequestBody 1500" is
        // not turned into "1k".
        if (loaded != m_loadedSizes.constEnd() && loaded->value == spinBox->value() && loaded->unit == unitCombo->currentIndex()) {
            return;
        }
        root.setChildNode(name, sizeText(spinBox, unitCombo));
    };
    writeSize(QStringLiteral("LimitRequestBody"), ui->sbLimitRequestBody, ui->cbLimitRequestBody);

    QStringList plain;
    QStringList ssl;
    // Each row goes to Listen or SSLListen by its flag; fileText gets the shown text together with
    // the raw address kept at load.
    for (int i = 0; i < ui->twListen->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->twListen->topLevelItem(i);
        (item->data(1, Qt::UserRole).toBool() ? ssl : plain) << fileText(item->text(0), item->data(0, Qt::UserRole).toString());
    }
    root.setChildNode(QStringLiteral("Listen"), plain);
    root.setChildNode(QStringLiteral("SSLListen"), ssl);
    // Their addresses are Listen and SSLListen entries now.
    root.removeChildNodes(QStringLiteral("Port"));
    root.removeChildNodes(QStringLiteral("SSLPort"));

    writeSize(QStringLiteral("MaxLogSize"), ui->sbMaxLogSize, ui->cbMaxLogSize);

    // BrowseLocalProtocols is set to dnssd only when the box was ticked by an edit; a loaded tick
    // leaves that line as it is.
    if (ui->cbBrowsing->isChecked() && widgetValue(ui->cbBrowsing) != m_loadedValues.value(ui->cbBrowsing)) {
        root.setChildNode(QStringLiteral("BrowseLocalProtocols"), QStringLiteral("dnssd"));
    }
    // Always written here; the removal of defaults below drops "None".
    root.setChildNode(QStringLiteral("SSLOptions"), sslOptionsValue());

    // The replacement refuses blocks whose name differs in case, which would silently drop
    // every edit of every block of that kind; a block read as <location> is written back
    // as <Location>, which the scheduler reads the same way.
    const auto writeBlocks = [&root](const QString &name, const QTreeWidget *list) {
        QVariantList blocks;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QVariant data = list->topLevelItem(i)->data(0, Qt::UserRole);
            const QString blockName = data.toMap().value(QStringLiteral("name")).toString();
            // Only the case differs, so the block is renamed: a "location" block is written as
            // "Location".
            if (blockName != name && blockName.compare(name, Qt::CaseInsensitive) == 0) {
                ConfigNode block(data);
                block.setName(name);
                data = block.toVariant();
            }
            blocks << data;
        }
        // The rows' blocks replace the tree's blocks of that name.
        root.updateChildNodes(name, blocks);
    };
    writeBlocks(QStringLiteral("Location"), ui->twLocation);
    writeBlocks(QStringLiteral("Policy"), ui->twPolicy);

    if (!removeDefaults) {
        return root;
    }

    // A reference: removing here removes from root itself.
    QList<ConfigNode> &children = root.childNodes();
    QSet<QString> seen;
    // Which line is the first of its directive is fixed before any removal, so removing a later
    // duplicate does not make another line first.
    QVector<bool> isFirst(children.size(), false);
    for (int i = 0; i < children.size(); ++i) {
        const QString key = children.at(i).name().toLower();
        if (!key.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            isFirst[i] = true;
        }
    }
    // Walked from the end so that removing line i leaves the indexes of the lines still to visit,
    // and of isFirst, unchanged.
    for (int i = children.size() - 1; i >= 0; --i) {
        const ConfigNode &node = children.at(i);
        // Blocks, unnamed lines and Browsing are never removed as defaults; the name Browsing is
        // compared case-sensitively here.
        if (node.isEmpty() || node.name().isEmpty() || node.isBlock() || node.name() == QLatin1String("Browsing")) {
            continue;
        }
        const QString key = node.name().toLower();
        QWidget *widget = m_options.value(key);
        // Lines of unregistered directives stay, and so does the first line of a directive that
        // was kept as loaded; its later duplicates may still go.
        if (!widget || (isFirst.at(i) && untouched.contains(key))) {
            continue;
        }
        // The comparison is case sensitive and against the registered default, as text.
        if (node.value() == widget->property("defaultValue").toString()) {
            qCDebug(KCM_CUPS) << "removing default" << node.name() << node.value();
            root.removeChildNodeAt(i);
        }
    }
    // A body limit of 0 in any unit is dropped.
    if (ui->sbLimitRequestBody->value() == 0) {
        root.removeChildNodes(QStringLiteral("LimitRequestBody"));
    }
    if (root.childValue(QStringLiteral("SSLOptions")) == QLatin1String("None")) {
        root.removeChildNodes(QStringLiteral("SSLOptions"));
    }
    return root;
}

void CupsConfigurationModule::access()
{
    // While another wait holds the event loop, the load is queued under "access" and runs again
    // once the wait ends.
    if (m_waiter->deferWhileWaiting(QStringLiteral("access"), [this] {
            access();
        })) {
        return;
    }
    // The guard runs on every return, so a failed load also resets the state and leaves the page
    // unchanged.
    const auto done = qScopeGuard([this] {
        stateWidget()->resetState();
        // What the form shows now is the server's file (or nothing): there is nothing to
        // store. The host says so too, but its word may come while the fetch still waits.
        Q_EMIT changed(false);
    });
    m_messages->loadStarts();
    // What the queues follow is the server's again, as the file is.
    m_queuePolicies->clear();
    ui->tabWidget->setEnabled(true);
    showState(i18n("Loading the configuration..."));

    // A failed load leaves no earlier values on the page: the form is cleared and the tabs
    // disabled.
    const auto fail = [this](const QString &text) {
        m_messages->error(text);
        clearForm();
        ui->tabWidget->setEnabled(false);
        showState(i18n("Nothing is loaded."));
    };

    // The rule dialogs offer this computer's accounts only for its own scheduler.
    AclRequireDialog::setLocalAccountsShown(ServerChoice::isThisComputer(m_session->target()));
    // The window answers while the server does, and the fetch can be cancelled.
    const ServerTransfer::Result fetched = m_session->fetch();
    // The error of a failed or cancelled fetch is shown as the reason.
    if (!fetched.ok) {
        fail(fetched.error);
        return;
    }
    m_messages->serverAnswers();

    const ConfigNode root = ConfigNode::fromFileData(fetched.data);
    // An empty tree either has a reader error to show or came from an empty file.
    if (root.isEmpty()) {
        // An empty file leaves no reader error to show; say what happened instead.
        fail(ConfigNode::lastError().isEmpty() ? i18n("The configuration file on the server is empty.") : ConfigNode::lastError());
        return;
    }
    showServerFile(root);
    // Lines that the server reads without effect are reported as information, not errors.
    m_messages->information(m_session->linesWithoutEffect(fetched.data));
    // A demo scheduler says so once, with the way to the real server.
    if (!m_demoExplained && DemoNotice::isDemo(m_session->serverName())) {
        m_demoExplained = true;
        m_messages->information(DemoNotice::explanation());
    }
    // The location dialog offers the server's queues as paths once they have come.
    m_queueQuery->start(m_session->target());
    // The state line goes back to its normal text once the load is done.
    showState();
    // The new texts and rows are laid out before the page is painted, rather than moving it
    // by a pixel once it has been.
    settleLayouts();
}

void CupsConfigurationModule::change()
{
    if (m_waiter->deferWhileWaiting(QStringLiteral("change"), [this] {
            change();
        })) {
        return;
    }
    // Refused before anything is sent: a server name typed wrong (one loaded as it is goes
    // back unchanged), and a queue set to follow a policy the file no longer has.
    const ConfigNode root = getOptions(true);
    // A bad server name refuses the store only when it was edited; one loaded that way goes back
    // unchanged.
    QString problem = serverNameProblem(ui->eServerName->text());
    if (!problem.isEmpty() && widgetValue(ui->eServerName) != m_loadedValues.value(ui->eServerName)) {
        problem = i18n("Nothing was stored on %1: %2", m_session->serverName(), problem);
    } else {
        // Only asked when the name passes: queues set to follow a policy that the file to upload
        // no longer has.
        problem = m_queuePolicies->lostPolicies(root);
    }
    // A refused store leaves the page changed, so it can be corrected and applied again.
    if (!problem.isEmpty()) {
        m_messages->clear();
        m_messages->error(problem);
        showState(i18n("Not stored"));
        stateWidget()->resetState();
        markAsChanged();
        return;
    }
    // The file and the pending queue changes go up together in one store.
    const StoreSequence::Outcome outcome = storeFile(root, root.toData(), i18n("Storing the configuration..."), m_queuePolicies->pending());
    // A refused store leaves the page as it was and still changed, so the administrator can
    // correct it and apply again; so does a queue change the server refused.
    if (!outcome.stored || !m_queuePolicies->pending().isEmpty()) {
        markAsChanged();
    }
}

QByteArray CupsConfigurationModule::uploadBytes()
{
    // Exactly what change() uploads: the preview can never differ from the store.
    return getOptions(true).toData();
}

// Uploads bytes and shows the result; when the server's file differs from what the form would
// upload, the form is reloaded from it.
StoreSequence::Outcome
CupsConfigurationModule::storeFile(const ConfigNode &file, const QByteArray &bytes, const QString &doing, const QList<QueueChange> &queues)
{
    const auto done = qScopeGuard([this] {
        stateWidget()->resetState();
    });
    m_messages->storeStarts();
    showState(doing);
    // The server's file before the store, so the hint can tell that debugging was just turned on.
    const QByteArray before = m_session->serverBytes();
    const StoreSequence::Outcome outcome = m_session->store(file, bytes, queues);
    // The queue section learns which of its changes the server took.
    m_queuePolicies->settle(outcome.queues);
    m_messages->storeEnded(outcome);
    // Debugging turned on: where to read what it writes.
    const QString hint = outcome.stored ? LogsWindow::debugHint(before, outcome.serverBytes) : QString();
    const QString state = hint.isEmpty() ? outcome.state : i18nc("@info state and where to read the debugging information", "%1. %2", outcome.state, hint);
    showState(state);
    // A refused store returns without reporting an unchanged page; callers mark the page as
    // changed again.
    if (!outcome.stored) {
        return outcome;
    }
    m_messages->information(m_session->linesWithoutEffect(outcome.serverBytes));
    // Which queues follow which policy is asked again after every store.
    m_queueQuery->start(m_session->target());
    // The form shows what the server holds now, when the file came from elsewhere than the
    // form (the editor, a backup); nothing is left to apply.
    if (outcome.serverBytes != uploadBytes()) {
        // The node given by the caller is reused when the server holds exactly the uploaded bytes;
        // otherwise the server's bytes are parsed.
        showServerFile(outcome.serverBytes == bytes ? file : ConfigNode::fromFileData(outcome.serverBytes));
        showState(state);
    }
    // What the server holds is what the form shows, so there is nothing left to apply.
    Q_EMIT changed(false);
    return outcome;
}

void CupsConfigurationModule::storeText(const QByteArray &bytes)
{
    // Bytes stored as they are, from the editor through the tools, with no queue changes.
    storeFile(ConfigNode::fromFileData(bytes), bytes, i18n("Storing the configuration..."));
}

void CupsConfigurationModule::clearForm()
{
    // No file, no values: nothing of an earlier file may stand under this server's name.
    m_session->forget();
    // An empty tree resets every widget to its default and empties the lists.
    setOptions(ConfigNode());
    clearEntries(ui->tabWidget);
    // The label is found by the object name the common switches gave it; with nothing loaded it
    // says so instead of a summary.
    findChild<QLabel *>(QStringLiteral("lAccessSummary"))->setText(i18n("Nothing is loaded."));
    Q_EMIT changed(false);
}

void CupsConfigurationModule::showState(const QString &text)
{
    // The pending count settles the text it shows with the given state.
    m_pending->settle(text);
    // A load or store holds the event loop; the line says so before it starts.
    m_footer->repaintState();
}

void CupsConfigurationModule::addListenItem()
{
    ListenDialog dialog(this);
    dialog.setWindowTitle(i18n("Add"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The dialog fills the new row itself, with the same columns and data addListenEntry sets.
    dialog.writeRow(new QTreeWidgetItem(ui->twListen));
    markAsChanged();
}

void CupsConfigurationModule::editListenItem(QTreeWidgetItem *item)
{
    ListenDialog dialog(this);
    dialog.setWindowTitle(i18n("Edit"));
    const QString text = item->text(0);
    QString address;
    int port = 0;
    // The row's shown text is split into the address and port the dialog edits.
    ListenDialog::splitEntry(text, &address, &port);
    dialog.setAddress(address);
    dialog.setPort(port);
    const bool ssl = item->data(1, Qt::UserRole).toBool();
    dialog.setSsl(ssl);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Accepted unchanged, the entry stays as it was written (a bare "631" stays "631").
    if (dialog.address() == address && dialog.port() == port && dialog.isSsl() == ssl) {
        return;
    }
    dialog.writeRow(item);
    markAsChanged();
}

void CupsConfigurationModule::prepareLocationDialog(LocationDialog &dialog, const QTreeWidgetItem *edited) const
{
    // The location dialog offers the printers and classes the queue query found as paths.
    dialog.setQueues(m_queueQuery->printers(), m_queueQuery->classes());
    QStringList taken;
    for (int i = 0; i < ui->twLocation->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = ui->twLocation->topLevelItem(i);
        // A block keeps its own path even where the file has another block of it.
        if (row != edited && !(edited && row->text(0) == edited->text(0))) {
            taken << row->text(0);
        }
    }
    dialog.setTakenPaths(taken);
}

void CupsConfigurationModule::addLocationItem()
{
    LocationDialog dialog(this);
    prepareLocationDialog(dialog, nullptr);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QVariant data = dialog.data();
    const ConfigNode node(data);
    // A path already in the list is refused, and the new block is dropped.
    if (ui->twLocation->hasRow(node.value())) {
        QMessageBox::critical(this, i18n("Error"), i18n("Location already exists"), QMessageBox::Ok);
        return;
    }
    auto item = new QTreeWidgetItem(ui->twLocation, {node.value()});
    item->setData(0, Qt::UserRole, data);
    // A new "/" block can change what the Internet box and the switches read.
    ui->chbRemoteAnyCheckBox->setChecked(isRemoteAnyAllowed());
    m_switches->update();
    markAsChanged();
}

void CupsConfigurationModule::editLocationItem(QTreeWidgetItem *item)
{
    LocationDialog dialog(this);
    dialog.setData(item->data(0, Qt::UserRole));
    prepareLocationDialog(dialog, item);
    qCDebug(KCM_CUPS).noquote() << "read" << ConfigNode(item->data(0, Qt::UserRole)).dump();
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const ConfigNode node(dialog.data());
    // A file may hold two blocks of one name: each is edited itself, and only a new name
    // that another row has is refused.
    if (node.value() != item->text(0) && ui->twLocation->hasRow(node.value(), item)) {
        QMessageBox::critical(this, i18n("Error"), i18n("Location already exists"), QMessageBox::Ok);
        return;
    }
    qCDebug(KCM_CUPS).noquote() << "written" << node.dump();
    item->setText(0, node.value());
    item->setData(0, Qt::UserRole, node.toVariant());
    ui->chbRemoteAnyCheckBox->setChecked(isRemoteAnyAllowed());
    m_switches->update();
    markAsChanged();
}

void CupsConfigurationModule::addPolicyItem()
{
    PolicyDialog dialog(this);
    QList<ConfigNode> policies;
    for (int i = 0; i < ui->twPolicy->topLevelItemCount(); ++i) {
        policies << ConfigNode(ui->twPolicy->topLevelItem(i)->data(0, Qt::UserRole));
    }
    // The dialog offers the existing policies to start a new one from.
    dialog.offerCopies(policies);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QVariant data = dialog.data();
    const ConfigNode node(data);
    if (ui->twPolicy->hasRow(node.value())) {
        QMessageBox::critical(this, i18n("Error"), i18n("Policy already exists"), QMessageBox::Ok);
        return;
    }
    auto item = new QTreeWidgetItem(ui->twPolicy, {node.value()});
    item->setData(0, Qt::UserRole, data);
    // A new policy can be chosen as the default at once.
    ui->cbDefaultPolicy->addItem(node.value(), node.value());
    markAsChanged();
}

void CupsConfigurationModule::editPolicyItem(QTreeWidgetItem *item)
{
    PolicyDialog dialog(this);
    dialog.setData(item->data(0, Qt::UserRole));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const ConfigNode node(dialog.data());
    if (node.value() != item->text(0) && ui->twPolicy->hasRow(node.value(), item)) {
        QMessageBox::critical(this, i18n("Error"), i18n("Policy already exists"), QMessageBox::Ok);
        return;
    }
    // The default policy combo holds the old name as text, so that item is found and renamed with
    // the row.
    const int index = ui->cbDefaultPolicy->findText(item->text(0), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        ui->cbDefaultPolicy->setItemText(index, node.value());
        ui->cbDefaultPolicy->setItemData(index, node.value());
    }
    // Queues set to follow it in this edit follow it under its new name.
    m_queuePolicies->renamePolicy(item->text(0), node.value());
    item->setText(0, node.value());
    item->setData(0, Qt::UserRole, node.toVariant());
    markAsChanged();
}

void CupsConfigurationModule::arrangeForSmallScreens()
{
    // Every text takes its final form (mnemonics included) before any size is measured, so
    // that no widget is measured twice on the way to the first paint.
    makeAccessible(this);
    // Scrolling a tab never changes a value on the way.
    wheelOnlyWhenFocused(this);
    // Accelerators avoid the letters the host's own buttons use.
    assignAccelerators(this, hostButtonLetters());
    // The log levels are told apart by their ends; the units are short and stand beside a
    // spin box that keeps its width.
    fitNarrowScreens(ui->tabWidget, {ui->cbLogLevel, ui->cbMaxLogSize, ui->cbLimitRequestBody});
    scrollEachTab(ui->tabWidget);
    // The network settings and the listen list stand side by side where there is room.
    auto networkRow = qobject_cast<QBoxLayout *>(ui->groupBox_39->parentWidget()->layout());
    // Only the tab that contains the network group gets its row stacked when narrow.
    for (int i = 0; i < ui->tabWidget->count() && networkRow; ++i) {
        if (ui->tabWidget->widget(i)->isAncestorOf(ui->groupBox_39)) {
            stackWhenNarrow(ui->tabWidget->widget(i), networkRow);
        }
    }
}

bool CupsConfigurationModule::browsingKnown() const
{
    // Without a Browsing line the box shows "off", but the scheduler's build decides.
    const QList<ConfigNode> &lines = m_loadedTree.childNodes();
    // The file's Browsing line is matched case-insensitively.
    return std::any_of(lines.cbegin(),
                       lines.cend(),
                       [](const ConfigNode &line) {
                           return line.name().compare(QLatin1String("Browsing"), Qt::CaseInsensitive) == 0;
                       })
        || widgetValue(ui->cbBrowsing) != m_loadedValues.value(ui->cbBrowsing) || m_loadedTree.isEmpty();
}

void CupsConfigurationModule::restoreBackup(const QByteArray &bytes, const QList<QueueChange> &queues, const QDateTime &saved)
{
    // A refused restore leaves the page changed, as a refused Apply does.
    if (!storeFile(ConfigNode::fromFileData(bytes), bytes, i18n("Restoring the configuration..."), queues).stored) {
        markAsChanged();
        return;
    }
    // The form shows the server's file now; what the queues follow is the server's too.
    m_queuePolicies->clear();
    // Which backup came back, by the time it was saved in this computer's zone.
    showState(i18n("Restored the backup of %1. %2", QLocale().toString(saved, QLocale::ShortFormat), m_pending->settled()));
}

void CupsConfigurationModule::showServerFile(const ConfigNode &root)
{
    // ConfigNode::lastError() still speaks of the read that made `root`.
    m_messages->fileRead(ConfigNode::lastError());
    setOptions(root);
}

void CupsConfigurationModule::preDeletePolicyItem(QTreeWidgetItem *item)
{
    // Found by text and case sensitively; the page counts as changed only when the policy was a
    // choice of the default.
    const int index = ui->cbDefaultPolicy->findText(item->text(0), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        ui->cbDefaultPolicy->removeItem(index);
        markAsChanged();
    }
}

void CupsConfigurationModule::onChbRemoteAnyCheckBoxClicked(bool checked)
{
    QTreeWidgetItem *item = nullptr;
    // The first "/" location gets the rule; if there is none, a new block with an "Order
    // allow,deny" line is added.
    for (int i = 0; i < ui->twLocation->topLevelItemCount() && !item; ++i) {
        QTreeWidgetItem *candidate = ui->twLocation->topLevelItem(i);
        if (ConfigNode(candidate->data(0, Qt::UserRole)).value().toLower() == QLatin1String("/")) {
            item = candidate;
        }
    }
    ConfigNode location;
    if (item) {
        location = ConfigNode(item->data(0, Qt::UserRole));
    } else {
        item = new QTreeWidgetItem(ui->twLocation, {QStringLiteral("/")});
        location = ConfigNode(QStringLiteral("Location"), QStringLiteral("/"), false);
        location.addChildNode(ConfigNode(QStringLiteral("Order"), QStringLiteral("allow,deny"), false));
    }

    // The rules are set on the block before it is marked as a block and stored back in the row.
    AccessRules::setAllowAll(location, checked);
    location.setBlock(true);
    item->setData(0, Qt::UserRole, location.toVariant());
    markAsChanged();
}

void CupsConfigurationModule::onLwSslOtionsItemChanged(QListWidgetItem *item)
{
    if (item->checkState() == Qt::Checked) {
        const QString keyword = item->data(Qt::UserRole).toString();
        // Tick one MaxTLS or MinTLS item and the others of the same prefix are unticked: ticking
        // MinTLS1.2 unticks MinTLS1.0; DenyTLS1.0 is matched by neither prefix.
        for (const QString &prefix : {QStringLiteral("MaxTLS"), QStringLiteral("MinTLS")}) {
            if (!keyword.startsWith(prefix)) {
                continue;
            }
            for (int i = 0; i < ui->lwSslOtions->count(); ++i) {
                QListWidgetItem *other = ui->lwSslOtions->item(i);
                if (other != item && other->data(Qt::UserRole).toString().startsWith(prefix)) {
                    other->setCheckState(Qt::Unchecked);
                }
            }
        }
    }
    // Unticking another item sends itemChanged again, which reaches this line too; each change
    // marks the page as changed.
    markAsChanged();
}

void CupsConfigurationModule::onUnitChanged(QSpinBox *spinBox, QComboBox *unitCombo)
{
    const QString unit = unitCombo->currentData().toString();
    // MiB allows 0 to 2047, GiB 0 to 1, and bytes or KiB 0 to 1024; the range takes effect when a
    // value is set or the unit changes.
    if (unit == QLatin1String("m")) {
        spinBox->setRange(0, 2047);
    } else if (unit == QLatin1String("g")) {
        spinBox->setRange(0, 1);
    } else {
        spinBox->setRange(0, 1024);
    }
}

void CupsConfigurationModule::onPreserveChanged(QComboBox *combo, QSpinBox *spinBox, int index)
{
    // Only the item whose data is "custom" shows the spin box; any other selection hides it.
    spinBox->setVisible(combo->itemData(index).toString() == QLatin1String("custom"));
}
