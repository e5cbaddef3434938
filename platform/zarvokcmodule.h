// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "zarvosettings_export.h"

#include <KCModule>

#include <QLabel>
#include <QList>

class KMessageWidget;

namespace KCMZS
{
enum MessageType {
    Positive = 0,
    Information = 1,
    Warning = 2,
    Error = 3,
};

enum State {
    Normal = 0,
};

/** The message area of a settings page: one closable message per line, newest last. */
class ZARVOSETTINGS_EXPORT MessagesManager : public QWidget
{
    Q_OBJECT

public:
    explicit MessagesManager(QWidget *parent = nullptr);

    void newMessage(const QString &text, KCMZS::MessageType type, const QString &detail = QString(), KCMZS::State state = Normal);
    void clearMessages();
    /** The messages shown now, oldest first. */
    QList<KMessageWidget *> messages() const;
};

class ZarvoKCModule;

/**
 * A small busy indicator below the page: the base class shows it while the page loads or
 * stores, and the page ends it with resetState(). Pages call nothing else of it.
 */
class ZARVOSETTINGS_EXPORT StateWidget : public QLabel
{
    Q_OBJECT

public:
    explicit StateWidget(QWidget *parent = nullptr);

    void resetState();

private:
    friend class ZarvoKCModule;
    void setBusy(const QString &text);
};

/**
 * Base of the settings center's pages. The center loads a page with load(), which calls
 * access(), and saves it with save(), which calls change(). The page's message area and
 * state line are part of the page, so they show in whatever shell hosts it.
 */
class ZARVOSETTINGS_EXPORT ZarvoKCModule : public KCModule
{
    Q_OBJECT

public:
    ZarvoKCModule(const QString &componentName, QWidget *parent, const QString &moduleName, const QVariantList &args);
    ~ZarvoKCModule() override;

    MessagesManager *messagesManager() const;
    StateWidget *stateWidget() const;

public Q_SLOTS:
    void load() override;
    void save() override;
    virtual bool isValid() const;
    virtual void access();
    virtual void change();
    virtual void chooseModule();
    virtual void unchooseModule();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeAreas();

    MessagesManager *m_messages;
    StateWidget *m_state;
    bool m_placedInLayout = false;
};
}
