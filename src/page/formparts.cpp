// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/formparts.h"

#include "config/confignode.h"
#include "config/filetext.h"
#include "widgets/addeditdeltreewidget.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

// Reads the page's listen list, Browsing box, location and policy lists and log level into a
// CommonSettings::Parts, and writes a Parts back into them. currentParts takes each block from the
// ConfigNode a row keeps in its user role. applyParts compares each part with `before` and changes
// only the widgets whose part differs, adding rows and setting the combo through FormRows.
FormParts::FormParts(const Widgets &widgets, FormRows *rows)
    : m_widgets(widgets)
    , m_rows(rows)
{
}

CommonSettings::Parts FormParts::currentParts() const
{
    CommonSettings::Parts parts;
    for (int i = 0; i < m_widgets.listen->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_widgets.listen->topLevelItem(i);
        // The address comes from fileText of column 0's text and its user-role data; the ssl flag
        // comes from column 1's user-role value.
        parts.listen << CommonSettings::ListenEntry{fileText(item->text(0), item->data(0, Qt::UserRole).toString()), item->data(1, Qt::UserRole).toBool()};
    }
    parts.browsing = m_widgets.browsing->isChecked();
    // Whether browsing is known comes from FormRows, not from the check box.
    parts.browsingKnown = m_rows->browsingKnown();
    for (int i = 0; i < m_widgets.locations->topLevelItemCount(); ++i) {
        parts.locations << ConfigNode(m_widgets.locations->topLevelItem(i)->data(0, Qt::UserRole));
    }
    for (int i = 0; i < m_widgets.policies->topLevelItemCount(); ++i) {
        parts.policies << ConfigNode(m_widgets.policies->topLevelItem(i)->data(0, Qt::UserRole));
    }
    parts.logLevel = m_widgets.logLevel->currentData().toString();
    return parts;
}

void FormParts::applyParts(const CommonSettings::Parts &before, const CommonSettings::Parts &parts)
{
    // Entries match on address and ssl alone; the four-iterator std::equal also answers false when
    // the lengths differ.
    const auto sameListen = [](const QList<CommonSettings::ListenEntry> &a, const QList<CommonSettings::ListenEntry> &b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const CommonSettings::ListenEntry &x, const CommonSettings::ListenEntry &y) {
            return x.address == y.address && x.ssl == y.ssl;
        });
    };
    // Any difference, even one entry's ssl flag, clears the list and adds every entry again.
    if (!sameListen(before.listen, parts.listen)) {
        m_widgets.listen->clear();
        for (const CommonSettings::ListenEntry &entry : parts.listen) {
            m_rows->addListenEntry(entry.address, entry.ssl);
        }
    }
    if (parts.browsing != before.browsing) {
        m_widgets.browsing->setChecked(parts.browsing);
    }
    // Blocks keep their rows; a new block gets a row at the end.
    const auto writeRows = [this](QTreeWidget *list, const QList<ConfigNode> &now, const QList<ConfigNode> &blocks) {
        for (int i = 0; i < blocks.size(); ++i) {
            if (i < list->topLevelItemCount()) {
                // Past the end of `now`, value() gives a default ConfigNode, so that row is
                // written unless the block equals one.
                if (!(now.value(i) == blocks.at(i))) {
                    list->topLevelItem(i)->setData(0, Qt::UserRole, blocks.at(i).toVariant());
                }
            } else if (list == m_widgets.locations) {
                m_rows->addLocationNode(blocks.at(i));
            } else {
                m_rows->addPolicyNode(blocks.at(i));
            }
        }
    };
    writeRows(m_widgets.locations, before.locations, parts.locations);
    writeRows(m_widgets.policies, before.policies, parts.policies);
    if (parts.logLevel != before.logLevel) {
        m_rows->setComboValue(m_widgets.logLevel, parts.logLevel);
    }
}
