// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>

class QBoxLayout;
class QComboBox;
class QTabWidget;
class QWidget;

/**
 * Puts the content of every tab into a frameless scroll area, so that a window smaller
 * than a tab scrolls that tab instead of squeezing its widgets. A tab's page moves into
 * its scroll area when the tab first shows, so that tabs nobody opens cost nothing to
 * measure.
 */
void scrollEachTab(QTabWidget *tabs);

/**
 * The combo boxes under `root` (those there now) show their current text elided with "…"
 * when they are narrower than it, rather than cut.
 */
void elideComboTexts(QWidget *root);

/**
 * Lets every tab fit a narrow window without sideways scrolling: form rows put a field
 * under its label when both do not fit, form labels wrap, and combo boxes (but those in
 * `keepWidth`) may shrink below their longest item, which then shows elided with "…".
 */
void fitNarrowScreens(QTabWidget *tabs, const QList<QComboBox *> &keepWidth);

/**
 * Lays out now what changed texts and sizes have asked for, nested layouts too (each of
 * which would otherwise take a turn of the event loop), so that the next paint shows the
 * final geometry.
 */
void settleLayouts();

/**
 * Puts the items of a side-by-side `layout` one under the other while `owner` (the tab
 * page it is shown in, or the widget it lays out) is narrower than they need side by side,
 * and side by side again once it is wide enough.
 */
void stackWhenNarrow(QWidget *owner, QBoxLayout *layout);

/**
 * A row of button groups, each group's buttons side by side at the left, that puts its groups
 * one under the other while the row does not fit: the row never makes its window wider than
 * its widest group.
 */
QWidget *buttonRow(const QList<QList<QWidget *>> &groups, QWidget *parent);
