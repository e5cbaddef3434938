// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/dialoglayout.h"

#include "widgets/accessibility.h"
#include "widgets/fieldinput.h"
#include "widgets/narrowscreen.h"

#include <KLocalizedString>
#include <KStandardGuiItem>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

void translateButtons(QDialogButtonBox *buttons)
{
    // Qt's own button texts are not translated here; KDE's are.
    const QList<QPair<QDialogButtonBox::StandardButton, KStandardGuiItem::StandardItem>> items{
        {QDialogButtonBox::Ok, KStandardGuiItem::Ok},
        {QDialogButtonBox::Cancel, KStandardGuiItem::Cancel},
        {QDialogButtonBox::Close, KStandardGuiItem::Close},
        {QDialogButtonBox::Apply, KStandardGuiItem::Apply},
    };
    for (const auto &item : items) {
        if (QPushButton *button = buttons->button(item.first)) {
            KStandardGuiItem::assign(button, item.second);
        }
    }
}

void resizeWithinScreen(QWidget *window, const QSize &preferred)
{
    QSize size = preferred;
    if (const QScreen *screen = window->screen()) {
        // Room for the window's frame and title.
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    }
    window->resize(size);
}

QDialogButtonBox *layOutDialog(QDialog *dialog, QLayout *fields, bool separator)
{
    auto layout = new QVBoxLayout;
    layout->addLayout(fields);
    if (separator) {
        auto line = new QFrame(dialog);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
    }
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    translateButtons(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setLayout(layout);
    // Wide enough for its texts and the hints below its fields, which wrap; a dialog that
    // gave itself a size keeps it; and none is larger than the screen it opens on.
    QSize size(qMax(dialog->sizeHint().width(), dialog->fontMetrics().averageCharWidth() * 60), dialog->sizeHint().height());
    if (dialog->testAttribute(Qt::WA_Resized)) {
        size = size.expandedTo(dialog->size());
    }
    resizeWithinScreen(dialog, size);
    makeAccessible(dialog);
    wheelOnlyWhenFocused(dialog);
    elideComboTexts(dialog);
    return buttons;
}
