// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "page/commonswitches.h"

class AddEditDelTreeWidget;
class ConfigNode;
class QCheckBox;
class QComboBox;

/** How rows and values get into the page's form, for units that write the form's parts. */
class FormRows
{
public:
    virtual ~FormRows() = default;
    virtual void addListenEntry(const QString &address, bool ssl) = 0;
    virtual void addLocationNode(const ConfigNode &node) = 0;
    virtual void addPolicyNode(const ConfigNode &node) = 0;
    virtual void setComboValue(QComboBox *combo, const QString &text) = 0;
    /** Whether the loaded file says whether the server browses, or the box was edited. */
    virtual bool browsingKnown() const = 0;
};

/**
 * The parts of the file the common switches read and write, as the page's widgets hold them:
 * the listen list, the location and policy lists, the Browsing box and the log level.
 */
class FormParts : public SwitchedParts
{
public:
    struct Widgets {
        AddEditDelTreeWidget *listen;
        AddEditDelTreeWidget *locations;
        AddEditDelTreeWidget *policies;
        QCheckBox *browsing;
        QComboBox *logLevel;
    };

    FormParts(const Widgets &widgets, FormRows *rows);

    CommonSettings::Parts currentParts() const override;
    void applyParts(const CommonSettings::Parts &before, const CommonSettings::Parts &parts) override;

private:
    Widgets m_widgets;
    FormRows *m_rows;
};
