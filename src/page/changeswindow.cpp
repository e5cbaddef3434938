// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/changeswindow.h"

#include "server/backups.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"
#include "config/confignode.h"
#include "config/filetext.h"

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

#include <dtl/dtl.hpp>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace
{
KSyntaxHighlighting::Repository &repository()
{
    static KSyntaxHighlighting::Repository repository;
    return repository;
}

std::vector<std::string> splitLines(const QByteArray &bytes)
{
    std::vector<std::string> lines;
    if (bytes.isEmpty()) {
        return lines;
    }
    const QList<QByteArray> parts = bytes.split('\n');
    lines.reserve(size_t(parts.size()));
    for (const QByteArray &part : parts) {
        lines.emplace_back(part.constData(), size_t(part.size()));
    }
    // A file that ends with a newline has no line after it.
    if (bytes.endsWith('\n')) {
        lines.pop_back();
    }
    return lines;
}

QString shownLine(const std::string &line)
{
    return shownText(QString::fromLatin1(line.data(), int(line.size())));
}
}

namespace FileDiff
{
QString unified(const QByteArray &from, const QByteArray &to, const QString &fromName, const QString &toName)
{
    if (from == to) {
        return QString();
    }
    const std::vector<std::string> a = splitLines(from);
    const std::vector<std::string> b = splitLines(to);
    dtl::Diff<std::string> diff(a, b);
    diff.compose();
    diff.composeUnifiedHunks();

    QString text = QStringLiteral("--- %1\n+++ %2\n").arg(fromName, toName);
    for (const auto &hunk : diff.getUniHunks()) {
        text += QStringLiteral("@@ -%1,%2 +%3,%4 @@\n").arg(hunk.a).arg(hunk.b).arg(hunk.c).arg(hunk.d);
        const auto add = [&text](const auto &lines) {
            for (const auto &line : lines) {
                const QChar mark = line.second.type == dtl::SES_ADD ? QLatin1Char('+')
                    : line.second.type == dtl::SES_DELETE           ? QLatin1Char('-')
                                                                    : QLatin1Char(' ');
                text += mark + shownLine(line.first) + QLatin1Char('\n');
            }
        };
        add(hunk.common[0]);
        add(hunk.change);
        add(hunk.common[1]);
    }
    // Only the bytes at the very end differ (a final newline): say so.
    if (from.endsWith('\n') != to.endsWith('\n') && diff.getUniHunks().empty()) {
        text += to.endsWith('\n') ? i18n("(a newline is added at the end of the file)\n") : i18n("(the newline at the end of the file is removed)\n");
    }
    return text;
}

QStringList removedLines(const QByteArray &from, const QByteArray &to)
{
    QStringList lines;
    if (from == to) {
        return lines;
    }
    dtl::Diff<std::string> diff(splitLines(from), splitLines(to));
    diff.compose();
    for (const auto &step : diff.getSes().getSequence()) {
        if (step.second.type == dtl::SES_DELETE) {
            lines << shownLine(step.first).trimmed();
        }
    }
    return lines;
}

int changedLines(const QByteArray &from, const QByteArray &to)
{
    if (from == to) {
        return 0;
    }
    dtl::Diff<std::string> diff(splitLines(from), splitLines(to));
    diff.compose();
    int changed = 0;
    int removed = 0;
    int added = 0;
    for (const auto &step : diff.getSes().getSequence()) {
        if (step.second.type == dtl::SES_DELETE) {
            ++removed;
        } else if (step.second.type == dtl::SES_ADD) {
            ++added;
        } else {
            changed += std::max(removed, added);
            removed = added = 0;
        }
    }
    changed += std::max(removed, added);
    // Only a final newline differs: that is a change of the last line.
    return std::max(changed, 1);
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
    const std::vector<std::string> lines = splitLines(bytes);
    QStringList shown;
    for (const std::string &line : lines) {
        shown << shownLine(line);
    }
    m_text->setPlainText(shown.join(QLatin1Char('\n')));

    QList<QTextEdit::ExtraSelection> marks;
    const QBrush markBrush = KColorScheme(QPalette::Active, KColorScheme::View).background(KColorScheme::NegativeBackground);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string &line = lines.at(index);
        const QString read = QString::fromLatin1(line.data(), int(line.size())).trimmed();
        if (invalid.contains(read) || line.find('\0') != std::string::npos) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(m_text->document()->findBlockByNumber(int(index)));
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
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    makeAccessible(this);
    // The text is what the window is for: Page Down reads on at once.
    m_changes->textView()->setFocus();
}

void ChangesWindow::setFiles(const QByteArray &loaded, const QByteArray &upload, const QString &server, Source source)
{
    const bool byApply = source == ByApply;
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
    m_changes->showDiff(diff);
    m_serverFile->showFile(loaded);
}

void ChangesWindow::addNote(const QString &note)
{
    m_summary->setText(m_summary->text() + QLatin1Char(' ') + note);
}

RestoreDialog::RestoreDialog(const QString &server, const QByteArray &current, QWidget *parent)
    : QDialog(parent)
    , m_server(server)
    , m_current(current)
    , m_list(new QTreeWidget(this))
    , m_summary(new QLabel(this))
    , m_diff(new FileView(this))
{
    setWindowTitle(i18n("Restore a Backup"));
    resizeWithinScreen(this, QSize(800, 600));
    m_list->setObjectName(QStringLiteral("twBackups"));
    m_list->setHeaderLabels({i18n("Saved"), i18n("Size"), i18n("When")});
    m_list->setRootIsDecorated(false);
    m_list->setAccessibleName(i18n("Backups of %1", server));
    m_summary->setObjectName(QStringLiteral("lRestoreSummary"));
    m_summary->setWordWrap(true);
    m_diff->textView()->setObjectName(QStringLiteral("teRestoreChanges"));
    m_diff->textView()->setAccessibleName(i18n("Changes"));

    const QList<Backups::Entry> entries = Backups::list(server);
    const KFormat format;
    for (const Backups::Entry &entry : entries) {
        // The day with the time, and how long ago, so that "yesterday's" is found at a glance.
        auto item = new QTreeWidgetItem(m_list,
                                        {QLocale().toString(entry.time, QLocale::LongFormat),
                                         format.formatByteSize(double(entry.size)),
                                         format.formatRelativeDateTime(entry.time, QLocale::ShortFormat)});
        item->setData(0, Qt::UserRole, entry.path);
        item->setData(1, Qt::UserRole, entry.time);
        item->setToolTip(0, entry.path);
    }
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    translateButtons(buttons);
    m_restore = buttons->addButton(i18n("Restore"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("pbRestoreChosen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &RestoreDialog::showChosen);

    auto label = new QLabel(i18n("Backups of the configuration of %1, newest first:", server), this);
    label->setBuddy(m_list);
    label->setWordWrap(true);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
    layout->addWidget(m_diff, 2);
    layout->addWidget(buttons);

    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    } else {
        m_summary->setText(i18n("There are no backups of %1 yet. A backup is saved before every store.", server));
    }
    showChosen();
    makeAccessible(this);
}

void RestoreDialog::showChosen()
{
    m_chosen.clear();
    const QTreeWidgetItem *item = m_list->currentItem();
    if (item) {
        QFile file(item->data(0, Qt::UserRole).toString());
        if (file.open(QIODevice::ReadOnly)) {
            m_chosen = file.readAll();
        }
        if (m_chosen.isEmpty()) {
            m_summary->setText(i18n("%1 could not be read.", file.fileName()));
        } else {
            const QString diff = FileDiff::unified(m_current, m_chosen, i18n("%1 (now)", m_server), i18n("%1 (this backup)", m_server));
            m_summary->setText(diff.isEmpty() ? i18n("This backup is the same as the current configuration.")
                                              : i18n("Restoring this backup would make these changes:"));
            m_diff->showDiff(diff);
        }
    }
    m_restore->setEnabled(!m_chosen.isEmpty());
}

QByteArray RestoreDialog::chosenBytes() const
{
    return m_chosen;
}

QDateTime RestoreDialog::chosenTime() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(1, Qt::UserRole).toDateTime() : QDateTime();
}
