// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logswindow.h"

#include "common.h"
#include "confignode.h"

#include <KLocalizedString>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCodec>
#include <QVBoxLayout>

namespace
{
const char *const s_directives[] = {"ErrorLog", "AccessLog", "PageLog"};
const char *const s_files[] = {"error_log", "access_log", "page_log"};

// The level of an error log line by its first letter ("E [13/Dec/2026:...] ...").
int levelOf(const QString &line, int previous)
{
    if (line.size() < 3 || line.at(1) != QLatin1Char(' ') || line.at(2) != QLatin1Char('[')) {
        // A line that goes on from the one before it.
        return previous;
    }
    switch (line.at(0).unicode()) {
    case 'X':
    case 'A':
    case 'C':
    case 'E':
        return LogView::Errors;
    case 'W':
        return LogView::Warnings;
    case 'N':
    case 'I':
        return LogView::Information;
    case 'D':
    case 'd':
        return LogView::Debug;
    default:
        return previous;
    }
}

bool isDebugLevel(const QByteArray &file)
{
    const QString level = ConfigNode::fromFileData(file).childValue(QStringLiteral("LogLevel")).trimmed().toLower();
    return level == QLatin1String("debug") || level == QLatin1String("debug2");
}
}

LogView::LogView(bool levels, QWidget *parent)
    : QWidget(parent)
    , m_note(new QLabel(this))
    , m_filter(new QLineEdit(this))
    , m_text(new QPlainTextEdit(this))
{
    m_note->setObjectName(QStringLiteral("lLogNote"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note->hide();
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(i18n("Only the lines that contain this text"));
    m_text->setReadOnly(true);
    // Long lines wrap: the window never scrolls sideways.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto filterLabel = new QLabel(i18n("Filter:"), this);
    filterLabel->setBuddy(m_filter);
    auto row = new QHBoxLayout;
    row->addWidget(filterLabel);
    row->addWidget(m_filter, 1);
    if (levels) {
        const QList<QPair<Level, QString>> names{{Errors, i18n("Errors")},
                                                 {Warnings, i18n("Warnings")},
                                                 {Information, i18n("Information")},
                                                 {Debug, i18n("Debug")}};
        for (const auto &name : names) {
            auto box = new QCheckBox(name.second, this);
            box->setChecked(true);
            box->setProperty("level", int(name.first));
            connect(box, &QCheckBox::toggled, this, &LogView::showLines);
            row->addWidget(box);
            m_levelBoxes << box;
        }
    }
    connect(m_filter, &QLineEdit::textChanged, this, &LogView::showLines);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_note);
    layout->addWidget(m_text, 1);
}

QPlainTextEdit *LogView::textView() const
{
    return m_text;
}

QLineEdit *LogView::filterField() const
{
    return m_filter;
}

QCheckBox *LogView::levelBox(Level level) const
{
    for (QCheckBox *box : m_levelBoxes) {
        if (box->property("level").toInt() == level) {
            return box;
        }
    }
    return nullptr;
}

namespace
{
// The longest part of one log line the view lays out: a text view lays out a long line in
// time that grows faster than its length (a megabyte took minutes).
constexpr int s_longestShownLine = 4000;

// A log line as it can be shown truthfully: control characters (NUL among them) as their
// visible pictures, so that nothing after them is lost from view; characters that reorder or
// break a line (bidi controls, U+2028, U+2029) by name; a very long line cut, with a note.
QString visibleLine(QString line)
{
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    const auto needsCare = [](QChar c) {
        const ushort u = c.unicode();
        return (u < 0x20 && u != '\t') || u == 0x7f || u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x2028 || u == 0x2029;
    };
    QString shown;
    if (std::any_of(line.cbegin(), line.cend(), needsCare)) {
        shown.reserve(line.size());
        for (const QChar c : qAsConst(line)) {
            const ushort u = c.unicode();
            if (!needsCare(c)) {
                shown += c;
            } else if (u < 0x20) {
                shown += QChar(0x2400 + u);
            } else if (u == 0x7f) {
                shown += QChar(0x2421);
            } else {
                shown += QStringLiteral("<U+%1>").arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
            }
        }
    } else {
        shown = line;
    }
    if (shown.size() > s_longestShownLine) {
        const int rest = shown.size() - s_longestShownLine;
        shown.truncate(s_longestShownLine);
        shown += QLatin1Char(' ') + i18np("[… %1 more character of this line not shown]", "[… %1 more characters of this line not shown]", rest);
    }
    return shown;
}
}

void LogView::setLog(const QByteArray &text)
{
    // Through the codec, which reads every byte: QString::fromUtf8(QByteArray) stops at the
    // first NUL byte.
    m_lines = QTextCodec::codecForMib(106)->toUnicode(text).split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty()) {
        m_lines.removeLast();
    }
    for (QString &line : m_lines) {
        line = visibleLine(line);
    }
    m_levels.clear();
    m_levels.reserve(m_lines.size());
    int level = Information;
    for (const QString &line : qAsConst(m_lines)) {
        level = levelOf(line, level);
        m_levels << level;
    }
    m_note->setVisible(m_lines.isEmpty());
    m_note->setText(i18n("The log is empty."));
    showLines();
}

void LogView::setNote(const QString &note, Lines lines)
{
    m_note->setText(note);
    m_note->show();
    if (lines == DropLines) {
        m_lines.clear();
        m_levels.clear();
        showLines();
    }
}

void LogView::showLines()
{
    int shownLevels = 0;
    for (const QCheckBox *box : qAsConst(m_levelBoxes)) {
        shownLevels |= box->isChecked() ? box->property("level").toInt() : 0;
    }
    const QString filter = m_filter->text();
    QStringList shown;
    for (int i = 0; i < m_lines.size(); ++i) {
        if ((m_levelBoxes.isEmpty() || (m_levels.at(i) & shownLevels)) && (filter.isEmpty() || m_lines.at(i).contains(filter, Qt::CaseInsensitive))) {
            shown << m_lines.at(i);
        }
    }
    m_text->setPlainText(shown.join(QLatin1Char('\n')));
    // The newest lines are at the end.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

LogsWindow::LogsWindow(const ServerTransfer::Target &target, QWidget *parent)
    : QDialog(parent)
    , m_target(target)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(i18n("Logs of %1", ServerTransfer::targetName(target)));
    resize(900, 600);
    m_tabs->setObjectName(QStringLiteral("twLogs"));
    const QStringList titles{i18n("Error Log"), i18n("Access Log"), i18n("Page Log")};
    for (int log = ErrorLog; log <= PageLog; ++log) {
        auto view = new LogView(log == ErrorLog, this);
        view->textView()->setAccessibleName(titles.at(log));
        m_views << view;
        m_tabs->addTab(view, titles.at(log));
    }
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto refreshButton = buttons->addButton(i18n("Refresh"), QDialogButtonBox::ActionRole);
    refreshButton->setObjectName(QStringLiteral("pbRefresh"));
    refreshButton->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    translateButtons(buttons);
    for (QPushButton *button : buttons->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
    }
    connect(refreshButton, &QPushButton::clicked, this, &LogsWindow::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    makeAccessible(this);
}

LogView *LogsWindow::view(Log log) const
{
    return m_views.at(log);
}

QTabWidget *LogsWindow::tabs() const
{
    return m_tabs;
}

void LogsWindow::refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One conversation for the three, so that a password is asked for once.
    ServerTransfer transfer(m_target, ServerTransfer::Prompting::Ask);
    const QString server = transfer.serverName();
    for (int log = ErrorLog; log <= PageLog; ++log) {
        const ServerTransfer::Result fetched = transfer.fetchLog(s_files[log]);
        if (fetched.ok) {
            m_views.at(log)->setLog(fetched.data);
            if (fetched.skipped > 0) {
                const QLocale locale;
                m_views.at(log)->setNote(i18n("This log is larger than this window reads: it shows the newest %1; the %2 before them are left out.",
                                              locale.formattedDataSize(fetched.data.size()),
                                              locale.formattedDataSize(fetched.skipped)),
                                         LogView::KeepLines);
            }
        } else if (fetched.status == 404) {
            // The scheduler serves a log only when it writes it to a file.
            m_views.at(log)->setNote(
                i18n("The server %1 has no such log file to show. It writes this log elsewhere (to the system log, with "
                     "\"%2 syslog\" in its cups-files.conf, or to the service manager's journal, with \"%2 stderr\"), or it "
                     "has written nothing to it yet.",
                     server,
                     QLatin1String(s_directives[log])));
        } else {
            m_views.at(log)->setNote(fetched.error);
            // A server that refuses one log refuses the others: one prompt is enough.
            if (fetched.refused) {
                for (int other = log + 1; other <= PageLog; ++other) {
                    m_views.at(other)->setNote(fetched.error);
                }
                break;
            }
        }
    }
    QApplication::restoreOverrideCursor();
}

QString LogsWindow::debugHint(const QByteArray &before, const QByteArray &after)
{
    if (isDebugLevel(after) && !isDebugLevel(before)) {
        return i18n("The debugging information goes to the server's error log; Logs... shows it.");
    }
    return QString();
}
