// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/limitdialog.h"

#include "dialogs/aclwidget.h"
#include "kcm_cups_debug.h"
#include "ui_limitdialog.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"
#include "widgets/fieldinput.h"

#include <KLocalizedString>

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// Maps each IPP operation name to its translated description. As a QMap, it is iterated in key
// order. The descriptions are translated anew on each call.
QMap<QString, QString> operationTable()
{
    return {
        {QStringLiteral("All"), i18n("All operations - used as the default limit for operations that are not listed")},
        {QStringLiteral("CUPS-Accept-Jobs"), i18n("Sets the printer-is-accepting-jobs value for a printer to true")},
        {QStringLiteral("CUPS-Add-Modify-Class"), i18n("Adds or modifies a class")},
        {QStringLiteral("CUPS-Add-Modify-Printer"), i18n("Adds or modifies a printer")},
        {QStringLiteral("CUPS-Authenticate-Job"), i18n("Authenticates a job for printing")},
        {QStringLiteral("CUPS-Delete-Class"), i18n("Deletes a class")},
        {QStringLiteral("CUPS-Delete-Printer"), i18n("Deletes a printer")},
        {QStringLiteral("CUPS-Get-Classes"), i18n("Gets a list of classes")},
        {QStringLiteral("CUPS-Get-Default"), i18n("Gets the (network/server) default printer or class")},
        {QStringLiteral("CUPS-Get-Devices"), i18n("Gets a list of available devices")},
        {QStringLiteral("CUPS-Get-PPDs"), i18n("Gets a list of available manufacturers or drivers")},
        {QStringLiteral("CUPS-Get-Printers"), i18n("Gets a list of printers and/or classes")},
        {QStringLiteral("CUPS-Move-Job"), i18n("Moves a job to a new destination")},
        {QStringLiteral("CUPS-Reject-Jobs"), i18n("Sets the printer-is-accepting-jobs value for a printer to false")},
        {QStringLiteral("CUPS-Set-Default"), i18n("Sets the network/server default printer or class")},
        {QStringLiteral("Cancel-Job"), i18n("Cancel a job")},
        {QStringLiteral("Cancel-Subscription"), i18n("Cancel a subscription")},
        {QStringLiteral("Create-Job"), i18n("Create a new, empty job")},
        {QStringLiteral("Create-Job-Subscription"), i18n("Creates a notification subscription on a job")},
        {QStringLiteral("Create-Printer-Subscription"), i18n("Creates a notification subscription on a printer")},
        {QStringLiteral("Disable-Printer"), i18n("Sets the printer-state value for a printer to stopped")},
        {QStringLiteral("Enable-Printer"), i18n("Sets the printer-state value for a printer to idle/processing")},
        {QStringLiteral("Get-Job-Attributes"), i18n("Gets information about a job")},
        {QStringLiteral("Get-Jobs"), i18n("Gets a list of jobs")},
        {QStringLiteral("Get-Notifications"), i18n("Gets a list of events")},
        {QStringLiteral("Get-Printer-Attributes"), i18n("Gets information about a printer or class")},
        {QStringLiteral("Get-Subscription-Attributes"), i18n("Gets information about a notification subscription")},
        {QStringLiteral("Get-Subscriptions"), i18n("Gets a list of notification subscriptions")},
        {QStringLiteral("Hold-Job"), i18n("Holds a job for printing")},
        {QStringLiteral("MAC-Mark-Document"), i18n("Marks document")},
        {QStringLiteral("MAC-Set-Job-Attributes"), i18n("Sets job attributes before marking")},
        {QStringLiteral("Pause-Printer"), i18n("Sets the printer-state value for a printer to stopped")},
        {QStringLiteral("Print-Job"), i18n("Creates a job with a single file for printing")},
        {QStringLiteral("Purge-Jobs"), i18n("Removes all jobs from a printer")},
        {QStringLiteral("Release-Job"), i18n("Releases a previously held job for printing")},
        {QStringLiteral("Renew-Subscription"), i18n("Renews a notification subscription")},
        {QStringLiteral("Restart-Job"), i18n("Reprints a job")},
        {QStringLiteral("Resume-Printer"), i18n("Sets the printer-stae value for a printer to idle/processing")},
        {QStringLiteral("Send-Document"), i18n("Adds a file to an job created with Create-Job")},
        {QStringLiteral("Set-Job-Attributes"), i18n("Changes job options")},
        {QStringLiteral("Validate-Job"), i18n("Validates job options prior to printing")},
    };
}

// Operations the scheduler's own stock policies name that the table above lacks; they come
// after its rows.
QList<QPair<QString, QString>> moreOperations()
{
    return {
        {QStringLiteral("Activate-Printer"), i18n("Starts a printer and lets it accept jobs")},
        {QStringLiteral("CUPS-Get-Document"), i18n("Gets a document of a job")},
        {QStringLiteral("Cancel-Current-Job"), i18n("Cancels the job a printer is printing now")},
        {QStringLiteral("Cancel-Jobs"), i18n("Cancels several or all jobs of a printer")},
        {QStringLiteral("Cancel-My-Jobs"), i18n("Cancels several or all of the user's own jobs")},
        {QStringLiteral("Close-Job"), i18n("Closes a job created with Create-Job once all its documents were sent")},
        {QStringLiteral("Deactivate-Printer"), i18n("Stops a printer and makes it reject jobs")},
        {QStringLiteral("Hold-New-Jobs"), i18n("Holds every new job of a printer")},
        {QStringLiteral("Pause-Printer-After-Current-Job"), i18n("Stops a printer once the current job is printed")},
        {QStringLiteral("Print-URI"), i18n("Creates a job that prints a file given by its URI")},
        {QStringLiteral("Promote-Job"), i18n("Prints a job before the other jobs of its printer")},
        {QStringLiteral("Release-Held-New-Jobs"), i18n("Releases the new jobs held with Hold-New-Jobs")},
        {QStringLiteral("Reprocess-Job"), i18n("Prints a finished job again as a new job")},
        {QStringLiteral("Restart-Printer"), i18n("Restarts a printer")},
        {QStringLiteral("Resume-Job"), i18n("Resumes a suspended job")},
        {QStringLiteral("Schedule-Job-After"), i18n("Prints a job after another job")},
        {QStringLiteral("Send-URI"), i18n("Adds a file given by its URI to a job created with Create-Job")},
        {QStringLiteral("Set-Printer-Attributes"), i18n("Changes the attributes of a printer")},
        {QStringLiteral("Shutdown-Printer"), i18n("Shuts a printer down")},
        {QStringLiteral("Startup-Printer"), i18n("Starts a printer that was shut down")},
        {QStringLiteral("Suspend-Current-Job"), i18n("Suspends the job a printer is printing now")},
    };
}

// Maps the HTTP methods a location's limit can name to their descriptions. It is used instead of
// the operation tables when the dialog edits methods.
QMap<QString, QString> methodTable()
{
    return {
        {QStringLiteral("ALL"), i18n("All methods")},
        {QStringLiteral("GET"), i18n("Used by a client to download printer resources and to access the CUPS web interface")},
        {QStringLiteral("HEAD"), i18n("Used by a client to get the type, size, and modification date of resources")},
        {QStringLiteral("OPTIONS"), i18n("Used by a client to establish a secure (SSL/TLS) connection")},
        {QStringLiteral("POST"), i18n("Used by a client to submit IPP requests and HTML forms from the CUPS web interface")},
        {QStringLiteral("PUT"), i18n("Used by a client to upload configuration files")},
    };
}

// Adds an unchecked, checkable row. The name kept in UserRole is what setData matches against and
// what checkedNames returns. The description is also put in a tooltip, since the column may be too
// narrow to show it.
QTreeWidgetItem *addRow(QTreeWidget *list, const QString &name, const QString &description)
{
    auto item = new QTreeWidgetItem(list, {name, description});
    item->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    item->setData(0, Qt::UserRole, name);
    item->setData(1, Qt::ToolTipRole, description);
    return item;
}
}

// Rows come in two groups: for operations, the sorted table rows followed by moreOperations in its
// listed order; for methods, only the method table. Rows for unknown names that setData adds go
// after all of these. The limit page is inserted into aclWidget, beside its access-control
// directives.
LimitDialog::LimitDialog(bool operations, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LimitDialog)
{
    ui->setupUi(this);
    translateButtons(ui->buttonBox);

    auto page = new QWidget(this);
    m_except = new QCheckBox(i18n("Except of"), page);
    m_operations = new QTreeWidget(page);
    m_operations->setObjectName(QStringLiteral("twOperations"));
    m_operations->setHeaderLabels({i18n("Operation"), i18n("Description")});
    m_operations->setRootIsDecorated(false);
    // QMap keeps its keys in the order of their UTF-16 code units, as the list should be.
    const QMap<QString, QString> table = operations ? operationTable() : methodTable();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        addRow(m_operations, it.key(), it.value());
    }
    // Counts the built-in rows before setData appends rows of its own.
    m_tableRows = table.size();
    if (operations) {
        const auto more = moreOperations();
        for (const auto &operation : more) {
            addRow(m_operations, operation.first, operation.second);
        }
        m_tableRows += more.size();
    }
    // Makes the name column fit the longest name, leaving the rest of the width to the
    // descriptions.
    m_operations->resizeColumnToContents(0);

    // Forty-odd rows: the filter narrows them to the names or descriptions that match.
    m_filter = new QLineEdit(page);
    m_filter->setObjectName(QStringLiteral("eOperationFilter"));
    m_filter->setPlaceholderText(operations ? i18n("Filter operations") : i18n("Filter methods"));
    // The filter has no form label, so its placeholder also serves as its accessible name.
    m_filter->setAccessibleName(m_filter->placeholderText());
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &LimitDialog::applyFilter);

    auto layout = new QVBoxLayout(page);
    layout->addWidget(m_except);
    layout->addWidget(m_filter);
    layout->addWidget(m_operations);
    // Tab moves in the order the widgets are stacked: the checkbox, then the filter, then the
    // list.
    setTabOrder(m_except, m_filter);
    setTabOrder(m_filter, m_operations);
    ui->aclWidget->insertPage(page, i18n("Limit"), true);

    // A limit that names nothing applies to nothing, and its rules would protect nothing.
    connect(m_operations, &QTreeWidget::itemChanged, this, &LimitDialog::updateOkButton);
    // Nothing is ticked yet, so a new limit starts with OK disabled.
    updateOkButton();
    // Runs after the page is inserted, so the limit page's widgets are covered by both calls.
    makeAccessible(this);
    wheelOnlyWhenFocused(this);
    // The work starts with finding the operations among forty-odd rows.
    m_filter->setFocus();
}

// Shows a row when the trimmed text occurs in its name or description, ignoring case. Empty text
// shows every row. For example, "job" keeps "Cancel-Job" and "Hold-New-Jobs". Hidden rows keep
// their check state, so checkedNames and the OK button still count them.
void LimitDialog::applyFilter(const QString &text)
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < m_operations->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_operations->topLevelItem(i);
        const bool matches = wanted.isEmpty() || item->text(0).contains(wanted, Qt::CaseInsensitive) || item->text(1).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!matches);
    }
}

LimitDialog::~LimitDialog() = default;

void LimitDialog::updateOkButton()
{
    // OK is enabled while at least one row is ticked, whether shown or filtered out.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!checkedNames().isEmpty());
}

// Returns names in row order, not in the order the loaded value listed them.
QStringList LimitDialog::checkedNames() const
{
    QStringList names;
    for (int i = 0; i < m_operations->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_operations->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            names << item->data(0, Qt::UserRole).toString();
        }
    }
    return names;
}

// Only ticks rows and never unticks any, so it expects a freshly built dialog. The checkbox is
// ticked exactly when the block is named LimitExcept.
void LimitDialog::setData(const QVariant &data)
{
    const ConfigNode node(data);
    ui->aclWidget->setData(node.toVariant());
    m_except->setChecked(node.name() == QLatin1String("LimitExcept"));

    // simplified() collapses runs of white space, so "  Get-Jobs   Cancel-Job " gives two words.
    // Matching is exact and case-sensitive, so "get-jobs" becomes a row of its own.
    const QStringList words = node.value().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        bool known = false;
        for (int i = 0; i < m_operations->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_operations->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() == word) {
                item->setCheckState(0, Qt::Checked);
                known = true;
            }
        }
        // The scheduler knows more operations than the table; keep the name while ticked.
        if (!known) {
            // The new row is appended after the built-in rows. A repeat of the same unknown word
            // then finds this row and only ticks it again.
            addRow(m_operations, word, i18n("Not in the list of known names"))->setCheckState(0, Qt::Checked);
        }
    }

    m_hasOriginal = true;
    m_original = node;
    // Captured after the ticks are made and in row order, the same way data() will read them, so
    // an untouched dialog compares equal.
    m_loadedNames = checkedNames();
    m_loadedExcept = m_except->isChecked();
}

// Starts from the access-control node that aclWidget returns and adds the limit's name and value.
// Example: for a block read as "Get-Jobs  Cancel-Job" and left untouched, the value comes back
// exactly as read, double space included. Ticking another name rewrites the value in row order
// with single spaces: "Cancel-Job Get-Jobs" followed by the new name.
QVariant LimitDialog::data() const
{
    ConfigNode node(ui->aclWidget->data());
    const bool except = m_except->checkState() == Qt::Checked;
    const QStringList names = checkedNames();
    if (m_hasOriginal) {
        // Untouched parts come back exactly as they were read.
        node.setName(except == m_loadedExcept ? m_original.name() : (except ? QStringLiteral("LimitExcept") : QStringLiteral("Limit")));
        node.setValue(names == m_loadedNames ? m_original.value() : names.join(QLatin1Char(' ')));
        // The comment that came with the loaded block is carried over; a new limit has none to
        // keep.
        node.setComment(m_original.comment());
    } else {
        node.setName(except ? QStringLiteral("LimitExcept") : QStringLiteral("Limit"));
        node.setValue(names.join(QLatin1Char(' ')));
    }
    // A limit is always written as a block, whatever aclWidget returned.
    node.setBlock(true);
    return node.toVariant();
}
