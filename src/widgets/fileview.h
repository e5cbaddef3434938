// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QWidget>

namespace KSyntaxHighlighting
{
class SyntaxHighlighter;
}
class QPlainTextEdit;
class QPalette;
class QTextDocument;

/** Highlights `document` as cupsd.conf text in colours that suit `palette`. */
KSyntaxHighlighting::SyntaxHighlighter *highlightConfigFile(QTextDocument *document, const QPalette &palette);

/**
 * A read-only view of cupsd.conf text: highlighted, selectable and copyable. A diff is
 * highlighted as a diff, a file as a configuration file with the lines its reader could not
 * understand marked.
 */
class FileView : public QWidget
{
    Q_OBJECT

public:
    explicit FileView(QWidget *parent = nullptr);

    void showDiff(const QString &diff);
    void showFile(const QByteArray &bytes);
    QPlainTextEdit *textView() const;

private:
    void setDefinition(const QString &name);

    QPlainTextEdit *m_text;
    KSyntaxHighlighting::SyntaxHighlighter *m_highlighter;
};
