// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/accelerators.h"

#include <KStandardGuiItem>

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QTabWidget>

#include <functional>

namespace
{
// The character after a single "&", or a null one.
QChar mnemonicOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) != QLatin1Char('&')) {
                return text.at(i + 1).toLower();
            }
            ++i;
        }
    }
    return QChar();
}

// The text without its mnemonic "&" ("&&" stays).
QString withoutMnemonic(const QString &text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            if (text.at(i + 1) == QLatin1Char('&')) {
                plain += QLatin1String("&&");
            }
            ++i;
            if (text.at(i) != QLatin1Char('&')) {
                plain += text.at(i);
            }
            continue;
        }
        plain += text.at(i);
    }
    return plain;
}

// The script most of the text's letters are in (Cyrillic for a Russian text that names GSS).
QChar::Script mainScript(const QString &text)
{
    QHash<QChar::Script, int> counts;
    for (const QChar c : text) {
        if (c.isLetter()) {
            ++counts[c.script()];
        }
    }
    QChar::Script main = QChar::Script_Unknown;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (main == QChar::Script_Unknown || it.value() > counts.value(main)) {
            main = it.key();
        }
    }
    return main;
}

// The text with a mnemonic on a free character: a letter of the text's own script before
// any other (so that a Russian text is reached with a Russian layout), words' first
// characters first.
QString withFreeMnemonic(const QString &text, QSet<QChar> &taken)
{
    const QString plain = withoutMnemonic(text);
    const QChar::Script script = mainScript(plain);
    for (const bool ownScriptOnly : {true, false}) {
        for (const bool wordStartsOnly : {true, false}) {
            for (int i = 0; i < plain.size(); ++i) {
                const QChar c = plain.at(i);
                if (!c.isLetterOrNumber() || (i > 0 && plain.at(i - 1) == QLatin1Char('&'))) {
                    continue;
                }
                if (ownScriptOnly && script != QChar::Script_Unknown && c.isLetter() && c.script() != script) {
                    continue;
                }
                if (wordStartsOnly && i > 0 && plain.at(i - 1).isLetterOrNumber()) {
                    continue;
                }
                if (!taken.contains(c.toLower())) {
                    taken.insert(c.toLower());
                    return plain.left(i) + QLatin1Char('&') + plain.mid(i);
                }
            }
        }
    }
    return plain;
}

// One text that takes a mnemonic, and how to write it back.
struct Item {
    QString text;
    std::function<void(const QString &)> write;
};

// The items of `scope` outside the pages of the tab widgets in it (which are scopes of their
// own), and those tab widgets.
void collect(QWidget *scope, QList<Item> &items, QList<QTabWidget *> &tabWidgets)
{
    const auto children = scope->children();
    for (QObject *child : children) {
        auto widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow()) {
            continue;
        }
        if (auto tabs = qobject_cast<QTabWidget *>(widget)) {
            tabWidgets << tabs;
            for (int i = 0; i < tabs->count(); ++i) {
                items << Item{tabs->tabText(i), [tabs, i](const QString &text) {
                                  tabs->setTabText(i, text);
                              }};
            }
            continue;
        }
        if (auto button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
            items << Item{button->text(), [button](const QString &text) {
                              button->setText(text);
                          }};
        } else if (auto label = qobject_cast<QLabel *>(widget); label && label->buddy() && !label->text().isEmpty() && label->textFormat() != Qt::RichText) {
            items << Item{label->text(), [label](const QString &text) {
                              label->setText(text);
                          }};
        }
        collect(widget, items, tabWidgets);
    }
}

void assignScope(QWidget *scope, const QSet<QChar> &outside)
{
    QList<Item> items;
    QList<QTabWidget *> tabWidgets;
    collect(scope, items, tabWidgets);
    QSet<QChar> taken = outside;
    // Texts that chose their letter keep it while it is free; the others take a free one.
    QList<bool> done;
    for (Item &item : items) {
        const QChar own = mnemonicOf(item.text);
        const bool keep = !own.isNull() && !taken.contains(own);
        if (keep) {
            taken.insert(own);
        }
        done << keep;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (!done.at(i)) {
            const QString text = withFreeMnemonic(items.at(i).text, taken);
            if (text != items.at(i).text) {
                items.at(i).write(text);
            }
        }
    }
    for (QTabWidget *tabs : qAsConst(tabWidgets)) {
        for (int i = 0; i < tabs->count(); ++i) {
            assignScope(tabs->widget(i), taken);
        }
    }
}
}

QSet<QChar> hostButtonLetters()
{
    QSet<QChar> letters;
    for (const KGuiItem &item : {KStandardGuiItem::apply(),
                                 KStandardGuiItem::reset(),
                                 KStandardGuiItem::close(),
                                 KStandardGuiItem::ok(),
                                 KStandardGuiItem::cancel(),
                                 KStandardGuiItem::help(),
                                 KStandardGuiItem::defaults()}) {
        const QChar letter = mnemonicOf(item.text());
        if (!letter.isNull()) {
            letters.insert(letter);
        }
    }
    return letters;
}

void assignAccelerators(QWidget *top, const QSet<QChar> &reserved)
{
    assignScope(top, reserved);
}
