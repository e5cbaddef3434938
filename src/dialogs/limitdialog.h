// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "config/confignode.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace Ui
{
class LimitDialog;
}

/**
 * Edits one Limit or LimitExcept block: the IPP operations (inside a policy) or HTTP
 * methods (inside a location) it covers, and its access-control directives.
 */
class LimitDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LimitDialog(bool operations, QWidget *parent = nullptr);
    ~LimitDialog() override;

    void setData(const QVariant &data);
    QVariant data() const;

private:
    QStringList checkedNames() const;
    void updateOkButton();
    void applyFilter(const QString &text);

    std::unique_ptr<Ui::LimitDialog> ui;
    QCheckBox *m_except;
    QTreeWidget *m_operations;
    QLineEdit *m_filter;
    int m_tableRows = 0;
    bool m_hasOriginal = false;
    ConfigNode m_original;
    QStringList m_loadedNames;
    bool m_loadedExcept = false;
};
