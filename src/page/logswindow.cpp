// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/logswindow.h"

#include "config/confignode.h"
#include "config/filetext.h"
#include "server/backgroundjob.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"

#include <KLocalizedString>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <memory>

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
    , m_filterDelay(new QTimer(this))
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
    // A large log is filtered once typing pauses.
    m_filterDelay->setSingleShot(true);
    m_filterDelay->setInterval(150);
    connect(m_filterDelay, &QTimer::timeout, this, &LogView::filter);
    // A line cut for the view is there whole on demand.
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const int row = m_text->cursorForPosition(position).blockNumber();
        std::unique_ptr<QMenu> menu(m_text->createStandardContextMenu(position));
        QAction *whole = menu->addAction(i18n("Show Whole Line"));
        whole->setEnabled(row >= 0 && row < m_rows.size() && m_lines.whole.contains(m_rows.at(row)));
        if (menu->exec(m_text->viewport()->mapToGlobal(position)) == whole) {
            showWholeLine(row);
        }
    });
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
QString visibleLine(QString line, QString *whole)
{
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    QString shown = visibleText(line);
    if (shown.size() > s_longestShownLine) {
        *whole = shown;
        const int rest = shown.size() - s_longestShownLine;
        shown.truncate(s_longestShownLine);
        shown += QLatin1Char(' ') + i18np("[… %1 more character of this line not shown]", "[… %1 more characters of this line not shown]", rest);
    }
    return shown;
}
}

LogView::Prepared LogView::prepare(const QByteArray &text)
{
    Prepared lines;
    // Through the codec, which reads every byte: QString::fromUtf8(QByteArray) stops at the
    // first NUL byte.
    lines.shown = QTextCodec::codecForMib(106)->toUnicode(text).split(QLatin1Char('\n'));
    if (!lines.shown.isEmpty() && lines.shown.constLast().isEmpty()) {
        lines.shown.removeLast();
    }
    lines.levels.reserve(lines.shown.size());
    int level = Information;
    for (int i = 0; i < lines.shown.size(); ++i) {
        QString &line = lines.shown[i];
        QString whole;
        line = visibleLine(line, &whole);
        if (!whole.isEmpty()) {
            lines.whole.insert(i, whole);
        }
        level = levelOf(line, level);
        lines.levels << level;
    }
    return lines;
}

void LogView::setLog(const QByteArray &text)
{
    setLines(prepare(text));
}

void LogView::setLines(const Prepared &lines)
{
    m_lines = lines;
    m_note->setVisible(m_lines.shown.isEmpty());
    m_note->setText(i18n("The log is empty."));
    m_filterDelay->stop();
    filter();
}

void LogView::setNote(const QString &note, Lines lines)
{
    m_note->setText(note);
    m_note->show();
    if (lines == DropLines) {
        m_lines = LogView::Prepared();
        m_filterDelay->stop();
        filter();
    }
}

bool LogView::isFiltering() const
{
    return m_filtering || m_filterDelay->isActive();
}

QString LogView::wholeLine(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return QString();
    }
    const int line = m_rows.at(row);
    return m_lines.whole.value(line, m_lines.shown.at(line));
}

namespace
{
// The rows of `lines` that pass the filter and the levels, the newest s_shownLineLimit of them.
struct Filtered {
    QStringList shown;
    QVector<int> rows;
    int matching = 0;
};

Filtered filtered(const LogView::Prepared &lines, const QString &filter, int shownLevels, bool levels)
{
    Filtered result;
    for (int i = lines.shown.size() - 1; i >= 0; --i) {
        if ((!levels || (lines.levels.at(i) & shownLevels)) && (filter.isEmpty() || lines.shown.at(i).contains(filter, Qt::CaseInsensitive))) {
            ++result.matching;
            if (result.rows.size() < LogView::s_shownLineLimit) {
                result.rows.prepend(i);
            }
        }
    }
    result.shown.reserve(result.rows.size());
    for (const int row : qAsConst(result.rows)) {
        result.shown << lines.shown.at(row);
    }
    return result;
}

// Below this many lines a filter answers at once, on the window's thread.
constexpr int s_quickFilterLines = 5000;
}

void LogView::showLines()
{
    if (m_lines.shown.size() <= s_quickFilterLines) {
        filter();
    } else {
        m_filterDelay->start();
    }
}

void LogView::filter()
{
    int shownLevels = 0;
    for (const QCheckBox *box : qAsConst(m_levelBoxes)) {
        shownLevels |= box->isChecked() ? box->property("level").toInt() : 0;
    }
    const QString text = m_filter->text();
    const bool levels = !m_levelBoxes.isEmpty();
    const int generation = ++m_filterGeneration;
    if (m_lines.shown.size() <= s_quickFilterLines) {
        m_filtering = false;
        const Filtered result = filtered(m_lines, text, shownLevels, levels);
        show(result.shown, result.rows, result.matching);
        return;
    }
    // A large log is read on a thread of its own: typing goes on meanwhile, and only the
    // answer to the newest filter is shown.
    m_filtering = true;
    BackgroundJob::run(this, [this, lines = m_lines, text, shownLevels, levels, generation]() -> BackgroundJob::Finish {
        auto result = std::make_shared<Filtered>(filtered(lines, text, shownLevels, levels));
        return [this, result, generation]() {
            if (generation == m_filterGeneration) {
                m_filtering = false;
                show(result->shown, result->rows, result->matching);
            }
        };
    });
}

void LogView::show(const QStringList &shown, const QVector<int> &rows, int matching)
{
    m_rows = rows;
    m_text->setPlainText(shown.join(QLatin1Char('\n')));
    // The newest lines are at the end.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    if (matching > rows.size()) {
        const QLocale locale;
        m_note->setText(
            i18n("Only the newest %1 of %2 lines are shown; the filter finds older ones.", locale.toString(rows.size()), locale.toString(matching)));
        m_note->show();
    }
    Q_EMIT linesShown();
}

void LogView::showWholeLine(int row)
{
    const QString whole = wholeLine(row);
    QDialog dialog(this);
    dialog.setWindowTitle(i18n("Whole Line"));
    auto text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // In pieces of the length the log view shows, one under the other: laid out in time
    // that grows with the line's length, where one wrapped block of it would not.
    QStringList pieces;
    for (int at = 0; at < whole.size(); at += s_longestShownLine) {
        pieces << whole.mid(at, s_longestShownLine);
    }
    text->setPlainText(pieces.join(QLatin1Char('\n')));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    auto copy = buttons->addButton(i18n("Copy Whole Line"), QDialogButtonBox::ActionRole);
    copy->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    translateButtons(buttons);
    connect(copy, &QPushButton::clicked, &dialog, [whole]() {
        QGuiApplication::clipboard()->setText(whole);
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(i18np("%1 character", "%1 characters", whole.size()), &dialog));
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    resizeWithinScreen(&dialog, window()->size() * 0.9);
    makeAccessible(&dialog);
    dialog.exec();
}

LogsWindow::LogsWindow(const ServerTransfer::Target &target, QWidget *parent)
    : QDialog(parent)
    , m_target(target)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(i18n("Logs of %1", ServerTransfer::targetName(target)));
    resizeWithinScreen(this, QSize(900, 600));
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
    m_views.first()->textView()->setFocus();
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
    // A refresh still fetching gives way to this one.
    if (m_job) {
        m_job->abandon();
        m_job->deleteLater();
    }
    struct Fetched {
        ServerTransfer::Result result;
        LogView::Prepared lines;
        bool asked = false;
    };
    auto fetched = std::make_shared<std::array<Fetched, 3>>();
    m_job = new BackgroundTransfer(m_target, ServerTransfer::Prompting::Ask, this);
    const QPointer<BackgroundTransfer> job(m_job);
    connect(m_job, &BackgroundTransfer::finished, this, [this, job, fetched]() {
        if (!job || job != m_job || job->wasCancelled()) {
            return;
        }
        m_job->deleteLater();
        m_job = nullptr;
        const QString server = ServerTransfer::targetName(m_target);
        for (int log = ErrorLog; log <= PageLog; ++log) {
            const Fetched &one = fetched->at(log);
            if (!one.asked) {
                continue;
            }
            if (one.result.ok) {
                m_views.at(log)->setLines(one.lines);
                if (one.result.skipped > 0) {
                    const QLocale locale;
                    m_views.at(log)->setNote(i18n("This log is larger than this window reads: it shows the newest %1; the %2 before them are left out.",
                                                  locale.formattedDataSize(one.result.data.size()),
                                                  locale.formattedDataSize(one.result.skipped)),
                                             LogView::KeepLines);
                }
            } else if (one.result.status == 404) {
                // The scheduler serves a log only when it writes it to a file.
                m_views.at(log)->setNote(
                    i18n("The server %1 has no such log file to show. It writes this log elsewhere (to the system log, with "
                         "\"%2 syslog\" in its cups-files.conf, or to the service manager's journal, with \"%2 stderr\"), or it "
                         "has written nothing to it yet.",
                         server,
                         QLatin1String(s_directives[log])));
            } else {
                m_views.at(log)->setNote(one.result.error);
                // A server that refuses one log refuses the others: one prompt is enough.
                if (one.result.refused) {
                    for (int other = log + 1; other <= PageLog; ++other) {
                        m_views.at(other)->setNote(one.result.error);
                    }
                    break;
                }
            }
        }
        unsetCursor();
        Q_EMIT refreshed();
    });
    setCursor(Qt::BusyCursor);
    // One conversation for the three, so that a password is asked for once; the lines are
    // made ready for the view on the same thread.
    m_job->start([fetched](ServerTransfer &transfer) {
        for (int log = ErrorLog; log <= PageLog; ++log) {
            Fetched &one = fetched->at(log);
            one.asked = true;
            one.result = transfer.fetchLog(s_files[log]);
            if (one.result.ok) {
                one.lines = LogView::prepare(one.result.data);
            } else if (one.result.refused) {
                break;
            }
        }
    });
}

bool LogsWindow::isRefreshing() const
{
    return m_job;
}

QString LogsWindow::debugHint(const QByteArray &before, const QByteArray &after)
{
    if (isDebugLevel(after) && !isDebugLevel(before)) {
        return i18n("The debugging information goes to the server's error log; Logs... shows it.");
    }
    return QString();
}
