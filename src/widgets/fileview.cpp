// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/fileview.h"

#include "config/confignode.h"
#include "config/filediff.h"
#include "config/filetext.h"

#include <KColorScheme>
#include <KLocalizedString>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextBlock>
#include <QVBoxLayout>

namespace
{
// Built once, on first use, and shared by highlightConfigFile and every FileView, so definitions
// and themes are loaded a single time.
KSyntaxHighlighting::Repository &repository()
{
    static KSyntaxHighlighting::Repository repository;
    return repository;
}
}

KSyntaxHighlighting::SyntaxHighlighter *highlightConfigFile(QTextDocument *document, const QPalette &palette)
{
    // Created on the document, which owns it as its parent.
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
    // The theme is chosen once, from the palette at construction. The definition is set afresh by
    // showDiff or showFile for each text.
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
    // Clears the marks left by a previous showFile, which would otherwise lie over lines of the
    // diff.
    m_text->setExtraSelections({});
}

void FileView::showFile(const QByteArray &bytes)
{
    // The reader's verdict on this file: the lines it could not understand get marked.
    ConfigNode::fromFileData(bytes);
    // Read right after parsing these bytes, because the invalid lines belong to the last parse, so
    // this order must hold. The parsed result itself is not kept.
    const QStringList invalidList = ConfigNode::lastInvalidLines();
    // A set, so each line's lookup below is a hash probe rather than a scan of the list.
    const QSet<QString> invalid(invalidList.cbegin(), invalidList.cend());

    setDefinition(QStringLiteral("Apache Configuration"));
    const QList<QByteArray> lines = FileDiff::lines(bytes);
    QStringList shown;
    for (const QByteArray &line : lines) {
        // Latin-1 maps each byte to one character, so no byte of the file fails to decode.
        shown << shownText(QString::fromLatin1(line));
    }
    m_text->setPlainText(shown.join(QLatin1Char('\n')));

    QList<QTextEdit::ExtraSelection> marks;
    const QBrush markBrush = KColorScheme(QPalette::Active, KColorScheme::View).background(KColorScheme::NegativeBackground);
    for (int index = 0; index < lines.size(); ++index) {
        const QByteArray &line = lines.at(index);
        // Compared trimmed, so indentation does not matter. Every line whose text matches an
        // invalid one is marked, duplicates included.
        const QString read = QString::fromLatin1(line).trimmed();
        // A line holding a NUL byte is marked whatever the reader reported.
        if (invalid.contains(read) || line.contains('\0')) {
            QTextEdit::ExtraSelection mark;
            // The mark is placed by block number, which is the line's place in the joined text.
            mark.cursor = QTextCursor(m_text->document()->findBlockByNumber(index));
            mark.format.setBackground(markBrush);
            // The background spans the whole width of the view, not just the line's characters.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.format.setToolTip(i18n("The scheduler's reader cannot understand this line."));
            marks << mark;
        }
    }
    m_text->setExtraSelections(marks);
}
