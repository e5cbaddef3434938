// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/changeswindow.h"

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

namespace
{
KSyntaxHighlighting::Repository &repository()
{
    static KSyntaxHighlighting::Repository repository;
    return repository;
}
}

KSyntaxHighlighting::SyntaxHighlighter *highlightConfigFile(QTextDocument *document, const QPalette &palette)
{
    auto highlighter = new KSyntaxHighlighting::SyntaxHighlighter(document);
    highlighter->setTheme(repository().themeForPalette(palette));
    highlighter->setDefinition(repository().definitionForName(QStringLiteral("Apache Configuration")));
    return highlighter;
}

FileView::FileView(QWidget *parent)
    : QWidget(parent)
    , m_text(new QPlainTextEdit(this))
    , m_highlighter(new KSyntaxHighlighting::SyntaxHighlighter(m_text->document()))
{
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_highlighter->setTheme(repository().themeForPalette(palette()));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

QPlainTextEdit *FileView::textView() const
{
    return m_text;
}

void FileView::setDefinition(const QString &name)
{
    const KSyntaxHighlighting::Definition definition = repository().definitionForName(name);
    m_highlighter->setDefinition(definition);
}

void FileView::showDiff(const QString &diff)
{
    setDefinition(QStringLiteral("Diff"));
    m_text->setPlainText(diff);
    m_text->setExtraSelections({});
}

void FileView::showFile(const QByteArray &bytes)
{
    // The reader's verdict on this file: the lines it could not understand get marked.
    ConfigNode::fromFileData(bytes);
    const QStringList invalidList = ConfigNode::lastInvalidLines();
    const QSet<QString> invalid(invalidList.cbegin(), invalidList.cend());

    setDefinition(QStringLiteral("Apache Configuration"));
    const QList<QByteArray> lines = FileDiff::lines(bytes);
    QStringList shown;
    for (const QByteArray &line : lines) {
        shown << shownText(QString::fromLatin1(line));
    }
    m_text->setPlainText(shown.join(QLatin1Char('\n')));

    QList<QTextEdit::ExtraSelection> marks;
    const QBrush markBrush = KColorScheme(QPalette::Active, KColorScheme::View).background(KColorScheme::NegativeBackground);
    for (int index = 0; index < lines.size(); ++index) {
        const QByteArray &line = lines.at(index);
        const QString read = QString::fromLatin1(line).trimmed();
        if (invalid.contains(read) || line.contains('\0')) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(m_text->document()->findBlockByNumber(index));
            mark.format.setBackground(markBrush);
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.format.setToolTip(i18n("The scheduler's reader cannot understand this line."));
            marks << mark;
        }
    }
    m_text->setExtraSelections(marks);
}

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
    m_queuesLabel = new QLabel(i18n("After the configuration is stored, these queues get other policies:"), this);
    m_queuesLabel->setWordWrap(true);
    // One line per queue, wrapped where the window is narrow, selectable like the diff.
    m_queues = new QLabel(this);
    m_queues->setObjectName(QStringLiteral("lQueueChanges"));
    m_queues->setWordWrap(true);
    m_queues->setTextFormat(Qt::PlainText);
    m_queues->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_queues->setIndent(fontMetrics().averageCharWidth() * 2);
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
    const bool byApply = source == ByApply;
    m_server = server;
    const QString diff =
        FileDiff::unified(loaded, upload, i18n("%1 (as loaded)", server), byApply ? i18n("%1 (after Apply)", server) : i18n("%1 (after Store)", server));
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
    m_fileChanges = !diff.isEmpty();
    m_changes->showDiff(diff);
    m_serverFile->showFile(loaded);
}

void ChangesWindow::setQueueChanges(const QStringList &changes)
{
    m_queues->setText(changes.join(QLatin1Char('\n')));
    m_queuesLabel->setVisible(!changes.isEmpty());
    m_queues->setVisible(!changes.isEmpty());
    if (changes.isEmpty()) {
        return;
    }
    if (!m_fileChanges) {
        m_summary->setText(i18np("Apply would upload the configuration of %2 exactly as it was loaded, and change %1 queue.",
                                 "Apply would upload the configuration of %2 exactly as it was loaded, and change %1 queues.",
                                 changes.size(),
                                 m_server));
    }
}

void ChangesWindow::addNote(const QString &note)
{
    m_summary->setText(m_summary->text() + QLatin1Char(' ') + note);
}
