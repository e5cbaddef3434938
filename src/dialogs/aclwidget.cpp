// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/aclwidget.h"

#include "config/filetext.h"
#include "dialogs/acladddialog.h"
#include "dialogs/aclrequiredialog.h"
#include "ui_aclwidget.h"

#include <KLocalizedString>

#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>

namespace
{
// In column 1 of an ACL row, FromRole holds whether the file wrote the rule as "Allow from X"; in
// column 0 of a Require row, NameRole holds the one name the row stands for.
constexpr int FromRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;
// The text as read from the file, for writing it back unchanged when it was not edited.
constexpr int FileTextRole = Qt::UserRole + 3;

const QRegularExpression &fromPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^from\\s+"));
    return pattern;
}

// The directive each combo box writes, in the order data() writes them.
const QStringList &scalarNames()
{
    // Same order as scalarCombos(): setData() and data() map a directive to its combo box by this
    // position.
    static const QStringList names{QStringLiteral("Order"), QStringLiteral("Satisfy"), QStringLiteral("Encryption"), QStringLiteral("AuthType")};
    return names;
}

QString requireText(const QString &type, const QString &name)
{
    // Gives the translated type word followed by the name: type group with name lpadmin gives
    // "Group lpadmin"; valid-user ignores the name.
    QString word;
    if (type == QLatin1String("user")) {
        word = i18n("User");
    } else if (type == QLatin1String("group")) {
        word = i18n("Group");
    } else if (type == QLatin1String("valid-user")) {
        return i18n("Any valid user");
    }
    return name.isEmpty() ? word : word + QLatin1Char(' ') + name;
}
}

AclWidget::AclWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AclWidget)
{
    ui->setupUi(this);
    ui->cbOrder->addItem(i18n("Allow,deny"), QStringLiteral("allow,deny"));
    ui->cbOrder->addItem(i18n("Deny,allow"), QStringLiteral("deny,allow"));
    ui->cbSatisfy->addItem(i18n("All"), QStringLiteral("all"));
    ui->cbSatisfy->addItem(i18n("Any"), QStringLiteral("any"));
    ui->cbEncryption->addItem(i18n("If requested"), QStringLiteral("IfRequested"));
    ui->cbEncryption->addItem(i18n("Never"), QStringLiteral("Never"));
    ui->cbEncryption->addItem(i18n("Required"), QStringLiteral("Required"));
    ui->cbAuthType->addItem(i18n("None"), QStringLiteral("None"));
    ui->cbAuthType->addItem(i18n("Basic"), QStringLiteral("Basic"));
    ui->cbAuthType->addItem(i18n("Default"), QStringLiteral("Default"));
    ui->cbAuthType->addItem(i18n("Negotiate"), QStringLiteral("Negotiate"));
    // What the block says when it has no such line: the scheduler's default applies, and
    // choosing this entry removes the line. A new block starts on each list's first entry
    // (Order allow,deny, Satisfy all, Encryption IfRequested, AuthType None): without an
    // Order line the scheduler lets every host in.
    for (QComboBox *combo : scalarCombos()) {
        // Not set is appended after the real values, so it has index 2 for Order and Satisfy, 3
        // for Encryption and 4 for AuthType, and carries an empty string as its data.
        combo->addItem(i18n("Not set"), QString());
        combo->setCurrentIndex(0);
    }

    // What each order does, said under the combo box and in each item's tool tip.
    const QStringList orderMeanings{i18n("Allow,deny: refuse unless an Allow matches (and no Deny does)."),
                                    i18n("Deny,allow: accept unless a Deny matches (and no Allow does)."),
                                    i18n("Not set: the scheduler uses Deny,allow.")};
    // Item i gets meaning i, which holds because Not set was appended as the third Order entry
    // just above.
    for (int i = 0; i < orderMeanings.size(); ++i) {
        ui->cbOrder->setItemData(i, orderMeanings.at(i), Qt::ToolTipRole);
    }
    auto orderMeaning = new QLabel(this);
    orderMeaning->setObjectName(QStringLiteral("lOrderMeaning"));
    orderMeaning->setWordWrap(true);
    // The explanation goes into the row under Order only when Order sits in a form layout.
    if (auto form = qobject_cast<QFormLayout *>(ui->cbOrder->parentWidget()->layout())) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(ui->cbOrder, &row, &role);
        form->insertRow(row + 1, QString(), orderMeaning);
    }
    const auto showOrderMeaning = [this, orderMeaning]() {
        // Reads the current item's tool tip, so the label follows the choice.
        orderMeaning->setText(ui->cbOrder->currentData(Qt::ToolTipRole).toString());
    };
    connect(ui->cbOrder, qOverload<int>(&QComboBox::currentIndexChanged), this, showOrderMeaning);
    // Called once so the label shows the first entry's meaning before any change.
    showOrderMeaning();

    addButtonColumn(ui->twACL);
    addButtonColumn(ui->twRequire);
    connect(ui->twACL, &AddEditDelTreeWidget::addItemRequested, this, &AclWidget::addAclItem);
    connect(ui->twACL, &AddEditDelTreeWidget::editItemRequested, this, &AclWidget::editAclItem);
    connect(ui->twRequire, &AddEditDelTreeWidget::addItemRequested, this, &AclWidget::addRequireItem);
    connect(ui->twRequire, &AddEditDelTreeWidget::editItemRequested, this, &AclWidget::editRequireItem);
}

AclWidget::~AclWidget() = default;

QList<QComboBox *> AclWidget::scalarCombos() const
{
    return {ui->cbOrder, ui->cbSatisfy, ui->cbEncryption, ui->cbAuthType};
}

void AclWidget::setData(const QVariant &data)
{
    const ConfigNode node(data);
    const QList<QComboBox *> combos = scalarCombos();
    for (QComboBox *combo : combos) {
        // Every combo starts on Not set, so a directive absent from the block shows as unset.
        combo->setCurrentIndex(combo->findData(QString()));
    }
    for (const ConfigNode &child : node.childNodes()) {
        // Lines are visited in file order, so with two Order lines the later one decides the
        // combo.
        const int scalar = scalarNames().indexOf(child.name());
        if (scalar >= 0) {
            QComboBox *combo = combos.at(scalar);
            // A value the combo box does not offer gives index -1, an empty selection; data()
            // skips such a combo, so that line is kept as written.
            combo->setCurrentIndex(combo->findData(child.value(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        } else if (child.name() == QLatin1String("Allow") || child.name() == QLatin1String("Deny")) {
            QString resource = child.value();
            const bool from = resource.startsWith(QLatin1String("from"));
            if (from) {
                resource.remove(fromPattern());
            }
            // Column 0 shows the resource, column 1 the translated action; the untranslated
            // keyword goes into column 1's data, and only that is written to the file.
            auto item = new QTreeWidgetItem(ui->twACL, {shownText(resource), child.name() == QLatin1String("Allow") ? i18n("Allow") : i18n("Deny")});
            item->setData(0, FileTextRole, resource);
            item->setData(1, Qt::UserRole, child.name());
            item->setData(1, FromRole, from);
        } else if (child.name() == QLatin1String("Require")) {
            // Words after the type are names, each becoming its own row: "user alice bob" gives
            // the rows User alice and User bob.
            const QStringList parts = child.value().split(QLatin1Char(' '));
            const QString type = parts.first();
            if (type == QLatin1String("valid-user")) {
                auto item = new QTreeWidgetItem(ui->twRequire, {requireText(type, QString())});
                item->setData(0, Qt::UserRole, type);
                continue;
            }
            for (int i = 1; i < parts.size(); ++i) {
                const QString name = shownText(parts.at(i));
                auto item = new QTreeWidgetItem(ui->twRequire, {requireText(type, QString()) + QLatin1Char(' ') + name});
                item->setData(0, Qt::UserRole, type);
                item->setData(0, NameRole, name);
                item->setData(0, FileTextRole, parts.at(i));
            }
        }
    }

    // From here on data() edits a copy of this block instead of building a new one; the indexes
    // and rows recorded below are what it compares against.
    m_hasOriginal = true;
    m_original = node;
    m_loadedIndexes.clear();
    for (const QComboBox *combo : combos) {
        m_loadedIndexes << combo->currentIndex();
    }
    m_loadedAclRows = aclRows();
    m_loadedRequireRows = requireRows();
}

QStringList AclWidget::aclRows() const
{
    QStringList rows;
    for (int i = 0; i < ui->twACL->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->twACL->topLevelItem(i);
        rows << QStringLiteral("%1|%2|%3").arg(item->data(1, Qt::UserRole).toString(), item->text(0), QString::number(item->data(1, FromRole).toBool()));
    }
    return rows;
}

QStringList AclWidget::requireRows() const
{
    QStringList rows;
    for (int i = 0; i < ui->twRequire->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->twRequire->topLevelItem(i);
        // Type and name, e.g. "group|lpadmin", or "valid-user|" for a row without a name.
        rows << item->data(0, Qt::UserRole).toString() + QLatin1Char('|') + item->data(0, NameRole).toString();
    }
    return rows;
}

QList<ConfigNode> AclWidget::aclNodes() const
{
    QList<ConfigNode> nodes;
    for (int i = 0; i < ui->twACL->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->twACL->topLevelItem(i);
        const QString name = item->data(1, Qt::UserRole).toString();
        // fileText() gets the shown text together with the text read from the file; rows added in
        // the editor have no file text.
        QString value = fileText(item->text(0), item->data(0, FileTextRole).toString());
        // The from word is put back only for rules read with it, and never twice.
        if (item->data(1, FromRole).toBool() && !value.isEmpty() && !value.startsWith(QLatin1String("from "))) {
            value.prepend(QLatin1String("from "));
        }
        // A row without keyword or value writes no line.
        if (!name.isEmpty() && !value.isEmpty()) {
            nodes << ConfigNode(name, value, false);
        }
    }
    return nodes;
}

QList<ConfigNode> AclWidget::requireNodes() const
{
    QList<ConfigNode> nodes;
    for (int i = 0; i < ui->twRequire->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->twRequire->topLevelItem(i);
        const QString name = fileText(item->data(0, NameRole).toString(), item->data(0, FileTextRole).toString());
        // Each row gives one Require line, so a line naming several people comes back as one line
        // per name once the Require rows change.
        nodes << ConfigNode(QStringLiteral("Require"), item->data(0, Qt::UserRole).toString() + QLatin1Char(' ') + name, false);
    }
    return nodes;
}

QVariant AclWidget::data() const
{
    const QList<QComboBox *> combos = scalarCombos();
    // No block was given: one is built from scratch in the order Order, Satisfy, Encryption,
    // AuthType, then the ACL rules, then the Require lines; Not set entries write nothing.
    if (!m_hasOriginal) {
        ConfigNode node;
        for (int i = 0; i < combos.size(); ++i) {
            if (combos.at(i)->currentIndex() >= 0 && !combos.at(i)->currentData().toString().isEmpty()) {
                node.addChildNode(ConfigNode(scalarNames().at(i), combos.at(i)->currentData().toString(), false));
            }
        }
        for (const ConfigNode &child : aclNodes()) {
            node.addChildNode(child);
        }
        for (const ConfigNode &child : requireNodes()) {
            node.addChildNode(child);
        }
        return node.toVariant();
    }

    // An edit writes back only what the administrator changed, in its place; everything
    // else (other directives, comments, nested blocks, values the combo boxes do not offer)
    // stays as it was.
    ConfigNode node;
    node.setChildNodes(m_original.childNodes());
    for (int i = 0; i < combos.size(); ++i) {
        QComboBox *combo = combos.at(i);
        // A combo still where setData() put it writes nothing, so the file keeps its own spelling
        // of the value; -1 stands for a value the combo cannot show.
        if (combo->currentIndex() == m_loadedIndexes.at(i) || combo->currentIndex() < 0) {
            continue;
        }
        const QString name = scalarNames().at(i);
        const QString value = combo->currentData().toString();
        QList<ConfigNode> &children = node.childNodes();
        if (value.isEmpty()) {
            // Not set removes every line of that directive; walking backwards keeps the indexes
            // still to visit valid after a removal.
            for (int c = children.size() - 1; c >= 0; --c) {
                if (children.at(c).name() == name) {
                    node.removeChildNodeAt(c);
                }
            }
            continue;
        }
        // The scheduler applies the last occurrence, and so did setData().
        bool found = false;
        // Only the last occurrence is rewritten; earlier ones stay as they were.
        for (int c = children.size() - 1; c >= 0; --c) {
            if (children.at(c).name() == name) {
                children[c].setValue(value);
                found = true;
                break;
            }
        }
        if (!found) {
            // With no such line yet, the new line is handed to replaceChildNodes() under that
            // directive's name.
            node.replaceChildNodes({name}, {ConfigNode(name, value, false)});
        }
    }
    // The ACL lines are replaced as a whole only when the rows differ from those loaded; otherwise
    // the file's own lines stay untouched.
    if (aclRows() != m_loadedAclRows) {
        node.replaceChildNodes({QStringLiteral("Allow"), QStringLiteral("Deny")}, aclNodes());
    }
    if (requireRows() != m_loadedRequireRows) {
        node.replaceChildNodes({QStringLiteral("Require")}, requireNodes());
    }
    return node.toVariant();
}

void AclWidget::insertPage(QWidget *page, const QString &title, bool first)
{
    if (first) {
        // A first page goes before the existing tabs and is shown at once.
        ui->tabWidget->insertTab(0, page, title);
        ui->tabWidget->setCurrentIndex(0);
    } else {
        ui->tabWidget->addTab(page, title);
    }
}

void AclWidget::addAclItem()
{
    AclAddDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The new row has neither file text nor from flag, so no from word is written for it.
    auto item = new QTreeWidgetItem(ui->twACL, {dialog.resource(), dialog.actionText()});
    item->setData(1, Qt::UserRole, dialog.action());
}

void AclWidget::editAclItem(QTreeWidgetItem *item)
{
    if (!item) {
        return;
    }
    AclAddDialog dialog(this);
    dialog.setResource(item->text(0));
    // An action keyword the dialog does not offer leaves it on its first entry, Allow.
    dialog.setAction(item->data(1, Qt::UserRole));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Only the shown text and action change; the row's file text stays as read, and aclNodes()
    // passes both to fileText().
    item->setText(0, dialog.resource());
    item->setText(1, dialog.actionText());
    item->setData(1, Qt::UserRole, dialog.action());
}

void AclWidget::addRequireItem()
{
    AclRequireDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString type = dialog.type().toString();
    // Any valid user names no one, so its row stores an empty name.
    const QString name = type == QLatin1String("valid-user") ? QString() : dialog.nameText();
    auto item = new QTreeWidgetItem(ui->twRequire, {requireText(type, name)});
    item->setData(0, Qt::UserRole, type);
    item->setData(0, NameRole, name);
}

void AclWidget::editRequireItem(QTreeWidgetItem *item)
{
    if (!item) {
        return;
    }
    AclRequireDialog dialog(this);
    // The type comes first: setting it refills the name list, which would drop a name added before
    // it.
    dialog.setType(item->data(0, Qt::UserRole));
    const QString current = item->data(0, NameRole).toString();
    if (!current.isEmpty()) {
        // Adds the name if this computer does not list it, and selects it, so accepting unchanged
        // keeps the same person.
        dialog.addUnlistedName(current);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString type = dialog.type().toString();
    const QString name = type == QLatin1String("valid-user") ? QString() : dialog.nameText();
    item->setText(0, requireText(type, name));
    item->setData(0, Qt::UserRole, type);
    item->setData(0, NameRole, name);
}
