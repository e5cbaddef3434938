// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "zarvokcmodule.h"

#include <KLocalizedString>
#include <KMessageWidget>

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>

namespace KCMZS
{
MessagesManager::MessagesManager(QWidget *parent)
    : QWidget(parent)
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

void MessagesManager::newMessage(const QString &text, KCMZS::MessageType type, const QString &detail, KCMZS::State state)
{
    Q_UNUSED(state)
    auto message = new KMessageWidget(this);
    message->setWordWrap(true);
    message->setCloseButtonVisible(true);
    switch (type) {
    case Error:
        message->setMessageType(KMessageWidget::Error);
        break;
    case Warning:
        message->setMessageType(KMessageWidget::Warning);
        break;
    case Positive:
        message->setMessageType(KMessageWidget::Positive);
        break;
    default:
        message->setMessageType(KMessageWidget::Information);
        break;
    }
    // A message is words, whatever names from a server or a file it holds: never markup.
    const auto labels = message->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        label->setTextFormat(Qt::PlainText);
    }
    message->setText(detail.isEmpty() ? text : QStringLiteral("%1\n%2").arg(text, detail));
    layout()->addWidget(message);
    // A closed message is gone for good; nothing refers to it afterwards.
    connect(message, &KMessageWidget::hideAnimationFinished, message, &QObject::deleteLater);
    show();
}

void MessagesManager::clearMessages()
{
    const QList<KMessageWidget *> shown = messages();
    for (KMessageWidget *message : shown) {
        delete message;
    }
    hide();
}

QList<KMessageWidget *> MessagesManager::messages() const
{
    return findChildren<KMessageWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

StateWidget::StateWidget(QWidget *parent)
    : QLabel(parent)
{
    // Coming and going it keeps its place, so the page does not move under the pointer.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void StateWidget::setBusy(const QString &text)
{
    setText(text);
    setVisible(!text.isEmpty());
    repaint();
}

void StateWidget::resetState()
{
    setBusy(QString());
}

ZarvoKCModule::ZarvoKCModule(const QString &componentName, QWidget *parent, const QString &moduleName, const QVariantList &args)
    : KCModule(parent, args)
    , m_messages(new MessagesManager(this))
    , m_state(new StateWidget(this))
{
    Q_UNUSED(componentName)
    Q_UNUSED(moduleName)
    setButtons(Apply);
}

ZarvoKCModule::~ZarvoKCModule() = default;

MessagesManager *ZarvoKCModule::messagesManager() const
{
    return m_messages;
}

StateWidget *ZarvoKCModule::stateWidget() const
{
    return m_state;
}

void ZarvoKCModule::load()
{
    m_state->setBusy(i18n("Loading the configuration..."));
    access();
}

void ZarvoKCModule::save()
{
    m_state->setBusy(i18n("Storing the configuration..."));
    change();
}

bool ZarvoKCModule::isValid() const
{
    return true;
}

void ZarvoKCModule::access()
{
}

void ZarvoKCModule::change()
{
}

void ZarvoKCModule::chooseModule()
{
}

void ZarvoKCModule::unchooseModule()
{
}

void ZarvoKCModule::placeAreas()
{
    if (m_placedInLayout) {
        return;
    }
    // The page builds its own layout after this constructor ran; put the message area and
    // the state line at its bottom, so that a message coming or going never moves the form
    // under the pointer. Without a box layout they float over the page (see resizeEvent).
    if (auto box = qobject_cast<QBoxLayout *>(layout())) {
        box->addWidget(m_messages);
        box->addWidget(m_state);
        m_placedInLayout = true;
    }
}

void ZarvoKCModule::resizeEvent(QResizeEvent *event)
{
    KCModule::resizeEvent(event);
    if (!m_placedInLayout) {
        const int stateHeight = m_state->sizeHint().height();
        m_messages->setGeometry(0, height() - stateHeight - m_messages->sizeHint().height(), width(), m_messages->sizeHint().height());
        m_messages->raise();
        m_state->setGeometry(0, height() - m_state->sizeHint().height(), width(), m_state->sizeHint().height());
    }
}

void ZarvoKCModule::showEvent(QShowEvent *event)
{
    placeAreas();
    KCModule::showEvent(event);
}
}
