// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dialogs/queuepolicydialog.h"

#include "server/queues.h"
#include "widgets/dialoglayout.h"

#include <KLocalizedString>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

// Only the form is built here. setQueue fills both boxes and clears them first, so it can be
// called again for another queue.
QueuePolicyDialog::QueuePolicyDialog(QWidget *parent)
    : QDialog(parent)
    , m_opPolicy(new QComboBox(this))
    , m_errorPolicy(new QComboBox(this))
{
    m_opPolicy->setObjectName(QStringLiteral("cbQueueOpPolicy"));
    m_opPolicy->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_errorPolicy->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_errorPolicy->setObjectName(QStringLiteral("cbQueueErrorPolicy"));
    m_opPolicy->setToolTip(i18n("Who may print, manage the jobs and change the settings of this queue: the rules of one policy of the configuration."));
    m_errorPolicy->setToolTip(i18n("What the server does with a job that the printer cannot print."));
    m_form = new QFormLayout;
    m_form->addRow(i18n("Operation policy:"), m_opPolicy);
    m_form->addRow(i18n("Error policy:"), m_errorPolicy);
    layOutDialog(this, m_form, true);
}

void QueuePolicyDialog::setQueue(const QString &name, bool isClass, const QStringList &policies, const QString &opPolicy, const QString &errorPolicy)
{
    setWindowTitle(isClass ? i18n("Policies of the Class %1", name) : i18n("Policies of the Queue %1", name));
    m_opPolicy->clear();
    for (const QString &policy : policies) {
        m_opPolicy->addItem(policy, policy);
    }
    // A policy the queue follows that the list lacks is kept as a choice. Its data stays the bare
    // name, so opPolicy() returns it unchanged.
    if (!opPolicy.isEmpty() && m_opPolicy->findData(opPolicy) < 0) {
        m_opPolicy->addItem(i18nc("a policy the queue follows that the configuration does not have", "%1 (not in the configuration)", opPolicy), opPolicy);
    }
    // An empty opPolicy finds no item, which leaves no current item. opPolicy() then returns an
    // empty string.
    m_opPolicy->setCurrentIndex(m_opPolicy->findData(opPolicy));

    const QMap<QString, QString> texts{
        {QStringLiteral("abort-job"), i18n("Abort the job and proceed with the next job in the queue")},
        {QStringLiteral("retry-current-job"), i18n("Retry the job immediately after waiting for 'Job retry interval' seconds")},
        {QStringLiteral("retry-job"), i18n("Retry the job at a later time after waiting for 'Job retry interval' seconds")},
        {QStringLiteral("stop-printer"), i18n("Stop the printer and keep the job for future printing")},
    };
    m_errorPolicy->clear();
    // A class takes only one: it tries the job on another of its printers.
    const QStringList offered = QueueChanges::errorPolicies(isClass);
    for (const QString &policy : offered) {
        // A policy name with no entry in texts gets an empty item text.
        m_errorPolicy->addItem(texts.value(policy), policy);
    }
    if (!errorPolicy.isEmpty() && m_errorPolicy->findData(errorPolicy) < 0) {
        // An unknown current error policy is shown under its own name, so it can be kept as it is.
        m_errorPolicy->addItem(errorPolicy, errorPolicy);
    }
    // With an empty errorPolicy, findData gives -1, and qMax falls back to the first offered
    // choice.
    m_errorPolicy->setCurrentIndex(qMax(0, m_errorPolicy->findData(errorPolicy)));
    // With a single choice, as for a class, there is nothing to pick, so the box is disabled.
    m_errorPolicy->setEnabled(m_errorPolicy->count() > 1);
    // Wide enough for the longest choice where the screen has the room (the texts elide where
    // it has not).
    int widest = 0;
    for (QComboBox *box : {m_opPolicy, m_errorPolicy}) {
        for (int i = 0; i < box->count(); ++i) {
            widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        }
    }
    const QWidget *label = m_form->labelForField(m_errorPolicy);
    // The widest item of either box, plus the label width, plus 120 pixels of room. For example,
    // 400 + 90 + 120 = 610.
    const int wanted = widest + (label ? label->sizeHint().width() : 0) + 120;
    // Height 0 in expandedTo keeps the hinted height, and only the width grows.
    resizeWithinScreen(this, sizeHint().expandedTo(QSize(wanted, 0)));
}

QString QueuePolicyDialog::opPolicy() const
{
    // With no current item, currentData is invalid and this returns an empty string.
    return m_opPolicy->currentData().toString();
}

QString QueuePolicyDialog::errorPolicy() const
{
    return m_errorPolicy->currentData().toString();
}
