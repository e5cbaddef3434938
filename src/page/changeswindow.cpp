// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/changeswindow.h"

#include "widgets/fileview.h"

#include "config/confignode.h"
#include "config/filediff.h"
#include "config/filetext.h"
#include "server/backups.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"

#include <KLocalizedString>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>

#include <KColorScheme>
#include <KFormat>

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

ChangesWindow::ChangesWindow(QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_summary(new QLabel(this))
    , m_changes(new FileView(this))
    , m_serverFile(new FileView(this))
{
    setWindowTitle(i18n("Changes to Store"));
    resizeWithinScreen(this, QSize(800, 560));
    m_tabs->setObjectName(QStringLiteral("twChanges"));
    m_summary->setObjectName(QStringLiteral("lChangesSummary"));
    m_summary->setWordWrap(true);
    m_changes->textView()->setObjectName(QStringLiteral("teChanges"));
    m_serverFile->textView()->setObjectName(QStringLiteral("teServerFile"));
    m_changes->textView()->setAccessibleName(i18n("Changes"));
    m_serverFile->textView()->setAccessibleName(i18n("The server's file"));
    m_tabs->addTab(m_changes, i18n("Changes"));
    m_tabs->addTab(m_serverFile, i18n("The Server's File"));

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    translateButtons(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The queue heading and the queue list start hidden. setQueueChanges() shows them only when
    // some queue changes.
    m_queuesLabel = new QLabel(i18n("After the configuration is stored, these queues get other policies:"), this);
    m_queuesLabel->setWordWrap(true);
    // One line per queue, wrapped where the window is narrow, selectable like the diff.
    m_queues = new QLabel(this);
    m_queues->setObjectName(QStringLiteral("lQueueChanges"));
    m_queues->setWordWrap(true);
    m_queues->setTextFormat(Qt::PlainText);
    m_queues->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // An indent of two average character widths sets the list apart from its heading.
    m_queues->setIndent(fontMetrics().averageCharWidth() * 2);
    // The buddy ties the heading to the list for focus and for accessibility.
    m_queuesLabel->setBuddy(m_queues);
    m_queuesLabel->hide();
    m_queues->hide();
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_queuesLabel);
    layout->addWidget(m_queues);
    layout->addWidget(buttons);
    makeAccessible(this);
    // The text is what the window is for: Page Down reads on at once.
    m_changes->textView()->setFocus();
}

void ChangesWindow::setFiles(const QByteArray &loaded, const QByteArray &upload, const QString &server, Source source)
{
    // The source changes only the wording: the diff's right-hand label and the summary say Apply
    // or Store.
    const bool byApply = source == ByApply;
    m_server = server;
    const QString diff =
        FileDiff::unified(loaded, upload, i18n("%1 (as loaded)", server), byApply ? i18n("%1 (after Apply)", server) : i18n("%1 (after Store)", server));
    // An empty diff means the upload does not differ from the loaded file, so the summary says
    // there is nothing to store.
    if (diff.isEmpty()) {
        m_summary->setText(byApply ? i18n("Nothing to store: Apply would upload the file exactly as it was loaded from %1.", server)
                                   : i18n("Nothing to store: the text is the file exactly as it was loaded from %1.", server));
    } else if (byApply) {
        m_summary->setText(
            i18n("Apply would make these changes to the configuration of %1. Lines starting with - are removed, lines starting with + are added.", server));
    } else {
        m_summary->setText(
            i18n("Store would make these changes to the configuration of %1. Lines starting with - are removed, lines starting with + are added.", server));
    }
    // The flag is remembered for setQueueChanges(), which has to be called after setFiles() in
    // order to see it.
    m_fileChanges = !diff.isEmpty();
    m_changes->showDiff(diff);
    // The second tab shows the file as it was loaded, not as it would be uploaded.
    m_serverFile->showFile(loaded);
}

void ChangesWindow::setQueueChanges(const QStringList &changes)
{
    m_queues->setText(changes.join(QLatin1Char('\n')));
    m_queuesLabel->setVisible(!changes.isEmpty());
    m_queues->setVisible(!changes.isEmpty());
    // An empty list hides both the heading and the list, and it leaves the summary as it was.
    if (changes.isEmpty()) {
        return;
    }
    // The summary is replaced only when the file itself is unchanged, and then it gives the count.
    // For example, three changes give "…and change 3 queues." When the file has changes, the
    // diff's summary stays.
    if (!m_fileChanges) {
        m_summary->setText(i18np("Apply would upload the configuration of %2 exactly as it was loaded, and change %1 queue.",
                                 "Apply would upload the configuration of %2 exactly as it was loaded, and change %1 queues.",
                                 changes.size(),
                                 m_server));
    }
}

void ChangesWindow::addNote(const QString &note)
{
    // Appends the note, after a space, to whatever summary is shown. setFiles() and
    // setQueueChanges() overwrite the summary, so a note added before them is lost.
    m_summary->setText(m_summary->text() + QLatin1Char(' ') + note);
}
