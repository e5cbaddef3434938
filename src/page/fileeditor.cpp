// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/fileeditor.h"

#include "config/cupsversions.h"
#include "config/filetext.h"
#include "page/busywait.h"
#include "page/changeswindow.h"
#include "server/serverchoice.h"
#include "server/serversession.h"
#include "server/storechecks.h"
#include "server/uploadcheck.h"
#include "widgets/accessibility.h"
#include "widgets/dialoglayout.h"
#include "widgets/fileview.h"

#include <KColorScheme>
#include <KLocalizedString>
#include <KMessageWidget>
#include <KStandardGuiItem>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
// The wait cursor while the editor waits for the scheduler or the server (a password prompt
// shows the arrow over it).
class BusyCursor
{
public:
    BusyCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        QApplication::restoreOverrideCursor();
    }
    // Copies are forbidden because each copy's destructor would restore the cursor once more and
    // could take off an override cursor that other code set.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The default configuration of the scheduler installed here, and where it was read; empty
// when there is none that can be read.
QString localDefaultFile(QByteArray *text)
{
    // The two paths are tried in order. A file that cannot be opened, reaches the transfer size
    // limit or reads empty is passed over, so the first readable, non-empty file wins and its path
    // is returned.
    for (const QString &path : {QStringLiteral("/etc/cups/cupsd.conf.default"), QStringLiteral("/usr/share/cups/cupsd.conf.default")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() < ServerTransfer::s_sizeLimit) {
            *text = file.readAll();
            if (!text->isEmpty()) {
                return path;
            }
        }
    }
    // An empty path tells the caller that neither place gave text; *text may by then hold an empty
    // read.
    return QString();
}
}

// The gutter that is drawn in the editor's left viewport margin. It keeps no state of its own and
// asks the editor for its width and its painting.
class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(LineNumberedEdit *editor)
        : QWidget(editor)
        , m_editor(editor)
    {
    }

    QSize sizeHint() const override
    {
        // Only the width matters: the editor sets the gutter's full geometry itself in
        // resizeEvent.
        return QSize(m_editor->numberAreaWidth(), 0);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        m_editor->paintNumbers(event);
    }

private:
    LineNumberedEdit *m_editor;
};

LineNumberedEdit::LineNumberedEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_numbers(new LineNumberArea(this))
{
    // Without wrapping each text block is one drawn line, so block number + 1 is the line number
    // that the gutter, the marks and goToLine all use.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A new digit in the line count needs a wider gutter; going from 99 to 100 lines moves the
    // text right by one digit's width.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        setViewportMargins(numberAreaWidth(), 0, 0, 0);
    });
    // A non-zero dy is a scroll, and the gutter scrolls by the same pixels; otherwise only the
    // band of the viewport that changed is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0) {
            m_numbers->scroll(0, dy);
        } else {
            m_numbers->update(0, rect.y(), m_numbers->width(), rect.height());
        }
    });
    setViewportMargins(numberAreaWidth(), 0, 0, 0);
}

int LineNumberedEdit::numberAreaWidth() const
{
    // The digit count of the last line, at least one, plus one spare digit and 6 pixels. Example:
    // 250 lines give 3 digits, so 4 × the width of '9' + 6, which is 38 pixels when a digit is 8
    // pixels wide.
    const int digits = QString::number(std::max(1, blockCount())).size();
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 1) + 6;
}

void LineNumberedEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The gutter is placed inside the frame, at the left of the contents, in the margin that
    // setViewportMargins left free.
    m_numbers->setGeometry(QRect(area.left(), area.top(), numberAreaWidth(), area.height()));
}

void LineNumberedEdit::paintNumbers(QPaintEvent *event)
{
    QPainter painter(m_numbers);
    const KColorScheme scheme(QPalette::Active, KColorScheme::View);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    QTextBlock block = firstVisibleBlock();
    // Blocks are walked from the first visible one in viewport coordinates. The loop stops once a
    // block starts below the area to paint, and blocks that end above that area are skipped.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int line = block.blockNumber() + 1;
            // A row is one font line high and stops 3 pixels short of the text, and the number is
            // drawn right-aligned in it.
            const QRect row(0, top, m_numbers->width() - 3, fontMetrics().height());
            if (m_marks.contains(line)) {
                // A marked line's background covers the block's whole height and the full gutter
                // width.
                painter.fillRect(QRect(0, top, m_numbers->width(), height), scheme.background(KColorScheme::NegativeBackground));
                painter.setPen(scheme.foreground(KColorScheme::NegativeText).color());
            } else {
                painter.setPen(scheme.foreground(KColorScheme::InactiveText).color());
            }
            painter.drawText(row, Qt::AlignRight, QString::number(line));
        }
        block = block.next();
        top += height;
    }
}

void LineNumberedEdit::setMarkedLines(const QMap<int, QString> &marks)
{
    // Keys are 1-based line numbers and values are tooltip texts. The new map replaces the old
    // one, so an empty map clears every mark; both the text highlight and the gutter are
    // refreshed.
    m_marks = marks;
    updateMarks();
    m_numbers->update();
}

const QMap<int, QString> &LineNumberedEdit::markedLines() const
{
    return m_marks;
}

void LineNumberedEdit::updateMarks()
{
    QList<QTextEdit::ExtraSelection> selections;
    const QBrush brush = KColorScheme(QPalette::Active, KColorScheme::View).background(KColorScheme::NegativeBackground);
    for (auto mark = m_marks.cbegin(); mark != m_marks.cend(); ++mark) {
        // Blocks are numbered from 0, hence key - 1; a mark past the end of the text is skipped.
        const QTextBlock block = document()->findBlockByNumber(mark.key() - 1);
        if (!block.isValid()) {
            continue;
        }
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        selection.format.setBackground(brush);
        // A full-width selection colours the whole line, not only its characters, so empty marked
        // lines show too.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections << selection;
    }
    // This replaces every earlier extra selection, so marks removed from the map lose their
    // colour.
    setExtraSelections(selections);
}

bool LineNumberedEdit::event(QEvent *event)
{
    // A marked line says what is wrong with it under the mouse.
    if (event->type() == QEvent::ToolTip) {
        auto help = static_cast<QHelpEvent *>(event);
        // The help position is in the editor's coordinates, and the viewport sits right of the
        // gutter, so the point is mapped before asking which block lies under it.
        const QPoint inViewport = viewport()->mapFrom(this, help->pos());
        const int line = cursorForPosition(inViewport).blockNumber() + 1;
        if (m_marks.contains(line)) {
            QToolTip::showText(help->globalPos(), m_marks.value(line), this);
        } else {
            QToolTip::hideText();
        }
        // The event counts as handled even over unmarked lines, so the base class shows no tooltip
        // of its own.
        return true;
    }
    return QPlainTextEdit::event(event);
}

void LineNumberedEdit::goToLine(int line)
{
    // Lines are 1-based; a line of 0 or past the end does nothing.
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (block.isValid()) {
        setTextCursor(QTextCursor(block));
        centerCursor();
    }
}

FileEditor::FileEditor(const QByteArray &text, ServerSession *session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_startBytes(text)
    , m_startText(shownFile(text))
    , m_editor(new LineNumberedEdit(this))
    , m_message(new KMessageWidget(this))
    , m_complaints(new QListWidget(this))
    , m_find(new QLineEdit(this))
{
    const QString server = session->serverName();
    setWindowTitle(i18n("Configuration File of %1", server));
    resizeWithinScreen(this, QSize(860, 640));
    m_editor->setObjectName(QStringLiteral("teFile"));
    m_editor->setAccessibleName(i18n("Configuration file"));
    // m_startText is what isEdited compares against, and m_startBytes is the base that bytes()
    // builds the file from.
    m_editor->setPlainText(m_startText);
    // The loaded text counts as unmodified, so only the user's edits change the document from here
    // on.
    m_editor->document()->setModified(false);
    highlightConfigFile(m_editor->document(), palette());
    // Lines the server's version does not apply are named at their lines from the start.
    m_editor->setMarkedLines(versionMarks({}));
    // What a check or a store said is about the text it saw: it goes once the text changes,
    // and the next check says it again. (The highlighter's colouring changes no revision.)
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this]() {
        // Both a check's message and this handler compare document revisions. Formatting by the
        // highlighter fires contentsChanged without a new revision and must not clear what was
        // just said.
        if (m_editor->document()->revision() == m_saidRevision) {
            return;
        }
        m_saidRevision = m_editor->document()->revision();
        m_message->hide();
        m_editor->setMarkedLines({});
        m_complaints->clear();
        m_complaints->hide();
    });
    m_message->setObjectName(QStringLiteral("mwEditor"));
    m_message->setWordWrap(true);
    m_message->setCloseButtonVisible(true);
    m_message->hide();
    m_complaints->setObjectName(QStringLiteral("lwComplaints"));
    m_complaints->setAccessibleName(i18n("Complaints of the scheduler"));
    m_complaints->hide();
    connect(m_complaints, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Each row carries its line in UserRole. A row without a line holds 0, and goToLine then
        // finds no block, so only the focus moves.
        m_editor->goToLine(item->data(Qt::UserRole).toInt());
        m_editor->setFocus();
    });
    // A single click jumps as activation does, so the mouse needs no double click.
    connect(m_complaints, &QListWidget::itemClicked, m_complaints, &QListWidget::itemActivated);

    auto undo = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-undo")), i18n("Undo"), this);
    undo->setObjectName(QStringLiteral("pbUndo"));
    // Both buttons start disabled; the undoAvailable and redoAvailable signals then keep them in
    // step with the editor's history.
    undo->setEnabled(false);
    auto redo = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-redo")), i18n("Redo"), this);
    redo->setObjectName(QStringLiteral("pbRedo"));
    redo->setEnabled(false);
    connect(undo, &QPushButton::clicked, m_editor, &QPlainTextEdit::undo);
    connect(redo, &QPushButton::clicked, m_editor, &QPlainTextEdit::redo);
    connect(m_editor, &QPlainTextEdit::undoAvailable, undo, &QPushButton::setEnabled);
    connect(m_editor, &QPlainTextEdit::redoAvailable, redo, &QPushButton::setEnabled);
    auto fromDefault = new QPushButton(QIcon::fromTheme(QStringLiteral("document-new")), i18n("Start from the server's default file"), this);
    fromDefault->setObjectName(QStringLiteral("pbStartFromDefault"));
    fromDefault->setToolTip(
        i18n("Replaces the text with the scheduler's default configuration that the server keeps (cupsd.conf.default). Nothing is "
             "stored until you store it; Undo brings the text back."));
    connect(fromDefault, &QPushButton::clicked, this, &FileEditor::startFromDefault);
    auto tools = new QHBoxLayout;
    tools->addWidget(undo);
    tools->addWidget(redo);
    tools->addStretch(1);
    tools->addWidget(fromDefault);

    auto findLabel = new QLabel(i18n("Find:"), this);
    findLabel->setBuddy(m_find);
    m_find->setObjectName(QStringLiteral("leFind"));
    m_find->setClearButtonEnabled(true);
    auto previous = new QPushButton(QIcon::fromTheme(QStringLiteral("go-up-search")), i18n("Previous"), this);
    previous->setObjectName(QStringLiteral("pbFindPrevious"));
    auto next = new QPushButton(QIcon::fromTheme(QStringLiteral("go-down-search")), i18n("Next"), this);
    next->setObjectName(QStringLiteral("pbFindNext"));
    for (QPushButton *button : {undo, redo, fromDefault, previous, next}) {
        // Without autoDefault, a button pressed once does not become the target of Enter.
        button->setAutoDefault(false);
    }
    connect(previous, &QPushButton::clicked, this, [this] {
        find(true);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        find(false);
    });
    // The editors' keys: Ctrl+F goes to the find field, F3 and Shift+F3 find again.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this, [this] {
        find(false);
    });
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this, [this] {
        find(true);
    });
    // Enter in the find field finds the next place; it never stores or closes.
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        find(false);
    });
    auto findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    findRow->addWidget(previous);
    findRow->addWidget(next);

    auto buttons = new QDialogButtonBox(this);
    auto check = buttons->addButton(i18n("Check"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("pbCheck"));
    check->setIcon(QIcon::fromTheme(QStringLiteral("tools-check-spelling")));
    auto changes = buttons->addButton(i18n("Show Changes"), QDialogButtonBox::ActionRole);
    changes->setObjectName(QStringLiteral("pbEditorChanges"));
    changes->setIcon(QIcon::fromTheme(QStringLiteral("document-preview")));
    // No button is the default one: Enter never stores (nor closes) the editor.
    auto storeButton = buttons->addButton(i18n("Store"), QDialogButtonBox::ActionRole);
    storeButton->setObjectName(QStringLiteral("pbStore"));
    storeButton->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    auto close = buttons->addButton(QDialogButtonBox::Close);
    translateButtons(buttons);
    // Each button is neither autoDefault nor default, so no button is left for Enter to press.
    for (QPushButton *button : {check, changes, storeButton, close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The button ignores check's return value; only store acts on it.
    connect(check, &QPushButton::clicked, this, &FileEditor::check);
    connect(changes, &QPushButton::clicked, this, &FileEditor::showChanges);
    connect(storeButton, &QPushButton::clicked, this, &FileEditor::store);
    // Close goes through reject, so unstored edits are asked about there.
    connect(close, &QPushButton::clicked, this, &FileEditor::reject);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addLayout(tools);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_complaints);
    layout->addLayout(findRow);
    layout->addWidget(buttons);
    makeAccessible(this);
    m_editor->setFocus();
}

LineNumberedEdit *FileEditor::editor() const
{
    return m_editor;
}

bool FileEditor::isStored() const
{
    return m_stored;
}

QString FileEditor::text() const
{
    // The document's own characters: toPlainText() would give a no-break space back as a
    // space. Its blocks are joined by U+2029, which the shown text never holds itself.
    QString raw = m_editor->document()->toRawText();
    // Replacing U+2029 restores the line breaks, while a no-break space stays U+00A0 instead of
    // turning into a plain space.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

QByteArray FileEditor::bytes() const
{
    // check, store and the change view all use these bytes, derived from the current text and the
    // loaded bytes.
    return editedFile(text(), m_startBytes);
}

bool FileEditor::isEdited() const
{
    // The comparison is with the shown text, so edits that are undone back to the start count as
    // unedited.
    return text() != m_startText;
}

QMap<int, QString> FileEditor::versionMarks(QMap<int, QString> marks) const
{
    // The notes come from the current bytes and the server's version, so they follow the text as
    // it stands.
    const QList<CupsVersions::Note> notes = CupsVersions::linesWithoutEffect(bytes(), m_session->serverVersion().version);
    for (const CupsVersions::Note &note : notes) {
        marks.insert(note.line, marks.contains(note.line) ? marks.value(note.line) + QLatin1Char('\n') + note.text : note.text);
    }
    return marks;
}

void FileEditor::showMessage(const QString &text, int type)
{
    // Recording the revision at the moment of saying keeps the message up through highlighter
    // passes, and the next real edit moves the revision on so the message hides.
    m_saidRevision = m_editor->document()->revision();
    m_message->setText(text);
    // type holds a KMessageWidget::MessageType passed as int.
    m_message->setMessageType(KMessageWidget::MessageType(type));
    m_message->show();
}

bool FileEditor::check()
{
    // The cursor stays busy for the whole call, since the checks run before it returns.
    const BusyCursor busy;
    // The checks a store makes, in their order; what only this computer's stricter scheduler
    // refuses is asked about when the text is stored, as Apply asks.
    const StoreChecks::Result checks =
        StoreChecks::run({m_session->serverBytes(), bytes(), ConfigNode::fromFileData(bytes()), m_session->serverVersion().version, m_session->serverName()},
                         {},
                         {},
                         StoreChecks::Extent::Whole);
    const UploadCheck::Verdict &verdict = checks.local;
    // What only a stricter local scheduler refuses is kept for store, which goes on to ask instead
    // of stopping.
    m_strictnessOnly = checks.askFirst;
    QMap<int, QString> marks;
    m_complaints->clear();
    // Each complaint becomes a row; only a complaint with a positive line is also marked, and
    // several complaints on one line are joined.
    const auto list = [this, &marks](const UploadCheck::Complaint &complaint, const QString &text) {
        auto item = new QListWidgetItem(text, m_complaints);
        item->setData(Qt::UserRole, complaint.line);
        if (complaint.line > 0) {
            marks.insert(complaint.line, marks.contains(complaint.line) ? marks.value(complaint.line) + QLatin1Char('\n') + complaint.text : complaint.text);
        }
    };
    switch (verdict.result) {
    case UploadCheck::Verdict::Skipped:
        showMessage(i18n("There is no CUPS scheduler on this computer to check the text with."), KMessageWidget::Warning);
        break;
    case UploadCheck::Verdict::Unavailable:
        showMessage(i18n("The text could not be checked with the CUPS scheduler on this computer. %1", verdict.reason), KMessageWidget::Error);
        break;
    case UploadCheck::Verdict::Refused:
    case UploadCheck::Verdict::Warned:
        // The scheduler's raw lines are parsed one by one, and a line that readComplaint cannot
        // read is left out of the list.
        for (const QString &line : verdict.lines) {
            UploadCheck::Complaint complaint;
            if (UploadCheck::readComplaint(line, &complaint)) {
                list(complaint, complaint.line > 0 ? i18n("Line %1: %2", complaint.line, complaint.text) : complaint.text);
            }
        }
        if (verdict.result == UploadCheck::Verdict::Refused) {
            showMessage(i18n("The CUPS scheduler on this computer does not accept the text; the marked lines say why."), KMessageWidget::Error);
        } else {
            // Warned means the scheduler refuses the loaded file too, so its complaints are shown
            // as a warning rather than an error.
            showMessage(i18n("The CUPS scheduler on this computer does not accept the server's file as loaded either (the server may run another "
                             "version of CUPS); the marked lines are what it reports about the changes."),
                        KMessageWidget::Warning);
        }
        break;
    case UploadCheck::Verdict::Passed:
        // On a pass the complaints are lines the scheduler accepts but ignores; they are listed
        // and marked, yet they do not block the text.
        for (const UploadCheck::Complaint &complaint : verdict.complaints) {
            list(complaint, UploadCheck::describe(complaint));
        }
        if (verdict.complaints.isEmpty()) {
            showMessage(i18n("The CUPS scheduler on this computer accepts the text."), KMessageWidget::Positive);
        } else {
            showMessage(i18n("The CUPS scheduler on this computer accepts the text but ignores the marked lines."), KMessageWidget::Warning);
        }
        break;
    }
    // A check beside the scheduler's own refused the text: the list says what, and the
    // message says it where the scheduler had nothing against the text.
    const bool refusedElsewhere = !checks.passed() && checks.refusedBy != QLatin1String("local scheduler");
    if (refusedElsewhere) {
        for (const QString &line : checks.lines) {
            list(UploadCheck::Complaint(), line);
        }
        if (verdict.result != UploadCheck::Verdict::Refused) {
            showMessage(i18nc("@info what the check before a store found", "The text cannot be stored: %1", checks.refusal), KMessageWidget::Error);
        }
    }
    // What this computer's scheduler says is worth less for a server of another version.
    if (verdict.result != UploadCheck::Verdict::Skipped) {
        const QString otherVersion = UploadCheck::otherVersionNote(m_session->serverVersion().version);
        if (!otherVersion.isEmpty()) {
            m_message->setText(m_message->text() + QLatin1Char(' ') + otherVersion);
        }
    }
    // This check's marks, plus the version notes, replace every earlier mark.
    m_editor->setMarkedLines(versionMarks(marks));
    // As high as its rows, up to five; the text keeps the room.
    const int rows = std::min(m_complaints->count(), 5);
    m_complaints->setFixedHeight(rows * m_complaints->sizeHintForRow(0) + 2 * m_complaints->frameWidth());
    m_complaints->setVisible(rows > 0);
    // True unless some check refused; a warning or ignored lines still pass.
    return verdict.result != UploadCheck::Verdict::Refused && !refusedElsewhere;
}

void FileEditor::showChanges()
{
    ChangesWindow window(this);
    window.setFiles(m_session->serverBytes(), bytes(), m_session->serverName(), ChangesWindow::ByEditor);
    window.exec();
}

bool FileEditor::store()
{
    const QByteArray text = bytes();
    // The comparison is with the bytes loaded from the server, not with the text the editor opened
    // with.
    if (text == m_session->serverBytes()) {
        showMessage(i18n("Nothing to store: the text is the server's file as it was loaded."), KMessageWidget::Information);
        return false;
    }
    // The complaints are marked at their lines before the store sequence refuses the text;
    // what it would ask about goes on to its question.
    if (!check() && m_strictnessOnly.isEmpty()) {
        return false;
    }
    // The banner says what runs, not what an earlier press found.
    showMessage(i18n("Storing the text on %1...", m_session->serverName()), KMessageWidget::Information);
    // Repainting now shows the banner before the store runs, because the store runs inside the
    // emit with no event processing in between.
    m_message->repaint();
    // Clearing the outcome keeps a result from an earlier press from being read as this one.
    m_outcome.reset();
    // The connection exists only around the emit, so only an outcome reported during the emit
    // itself counts.
    const auto told = connect(m_session, &ServerSession::storeFinished, this, [this](const StoreSequence::Outcome &outcome) {
        m_outcome = outcome;
    });
    Q_EMIT storeRequested(text);
    disconnect(told);
    // Nobody took the request: nothing was stored.
    const StoreSequence::Outcome outcome = m_outcome.value_or(StoreSequence::Outcome());
    if (!outcome.stored) {
        QStringList texts;
        for (const StoreSequence::Message &message : outcome.messages) {
            texts << message.text;
        }
        // The store's messages are shown one per line as a single error.
        showMessage(texts.join(QLatin1Char('\n')), KMessageWidget::Error);
        return false;
    }
    // Setting m_stored first means reject asks nothing when accept closes the dialog with
    // Accepted.
    m_stored = true;
    QDialog::accept();
    return true;
}

bool FileEditor::startFromDefault()
{
    // Fetched while the editor answers; closing it cancels the fetch.
    auto result = std::make_shared<ServerTransfer::Result>();
    const auto fetch = [result](ServerTransfer &transfer) {
        *result = transfer.fetchDefaultFile();
    };
    // A cancelled or failed wait leaves the text and the messages as they were.
    if (!BusyWait::run(m_session->target(), ServerTransfer::Prompting::Ask, fetch, this, nullptr, BusyWait::Cancel::Allowed)) {
        return false;
    }
    const ServerTransfer::Result fetched = *result;
    const QString server = m_session->serverName();
    QByteArray text = fetched.data;
    QString said = i18n("The text is now the default configuration of %1. Nothing has been stored.", server);
    // The local file is tried only when the server is this computer. Otherwise a 404 gets its own
    // message, and any other failure shows the transfer's error.
    if (!fetched.ok) {
        // The scheduler keeps its default file beside its configuration but does not serve
        // it; on this computer it can be read where the package installs it.
        const QString local = ServerChoice::isThisComputer(m_session->target()) ? localDefaultFile(&text) : QString();
        if (local.isEmpty()) {
            showMessage(fetched.status == 404 ? i18n("The server %1 keeps no default configuration file (cupsd.conf.default).", server) : fetched.error,
                        KMessageWidget::Error);
            return false;
        }
        said = i18n(
            "The text is now the default configuration of the CUPS scheduler on this computer (%1), which the server %2 does not serve. Nothing "
            "has been stored.",
            local,
            server);
    }
    // One step of the editor's history, so that Undo brings the text back.
    QTextCursor cursor(m_editor->document());
    // Replacing the whole document through one cursor makes the change a single undo step;
    // setPlainText would clear the undo history.
    cursor.select(QTextCursor::Document);
    cursor.insertText(shownFile(text));
    // The old marks and complaints belonged to the replaced text.
    m_editor->setMarkedLines({});
    m_complaints->clear();
    m_complaints->hide();
    // The message is said after the insertion, so the recorded revision is the new text's and the
    // banner stays.
    showMessage(said, KMessageWidget::Information);
    return true;
}

void FileEditor::find(bool backwards)
{
    const QString text = m_find->text();
    // An empty search string does nothing and says nothing.
    if (text.isEmpty()) {
        return;
    }
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (!m_editor->find(text, flags)) {
        // From the other end once, as editors do, and say so.
        QTextCursor cursor = m_editor->textCursor();
        // When nothing is found from the cursor, the search starts once more from the other end.
        // The old cursor is kept so it can be put back if the text has no match at all.
        cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        const QTextCursor previous = m_editor->textCursor();
        m_editor->setTextCursor(cursor);
        if (!m_editor->find(text, flags)) {
            m_editor->setTextCursor(previous);
            showMessage(i18n("\"%1\" is not in the text.", text), KMessageWidget::Information);
            return;
        }
        showMessage(backwards ? i18n("The search went on from the end of the text.") : i18n("The search went on from the start of the text."),
                    KMessageWidget::Information);
    }
    // The match stands away from the edges, with lines around it to read it in.
    const QRect match = m_editor->cursorRect();
    const int margin = 3 * m_editor->fontMetrics().lineSpacing();
    // The view re-centres only when the match lies within three lines of the top or bottom edge;
    // otherwise it stays still.
    if (match.top() < margin || match.bottom() > m_editor->viewport()->height() - margin) {
        m_editor->centerCursor();
    }
}

void FileEditor::keyPressEvent(QKeyEvent *event)
{
    // Escape in the find field ends the search, not the editing: the field is cleared and
    // the text has the focus again.
    if (event->key() == Qt::Key_Escape && m_find->hasFocus()) {
        m_find->clear();
        m_editor->setFocus();
        event->accept();
        return;
    }
    // What Enter does in a dialog (its default button) has no place here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FileEditor::reject()
{
    // Close, Escape and closing the window all come here. Only an unstored text that differs from
    // the start text asks the question.
    if (!m_stored && isEdited()) {
        QMessageBox question(QMessageBox::Warning,
                             i18n("Unstored Text"),
                             i18n("The text has changes that have not been stored. Close the editor and discard them?"),
                             QMessageBox::Discard | QMessageBox::Cancel,
                             this);
        KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Discard)), KStandardGuiItem::Discard);
        KStandardGuiItem::assign(qobject_cast<QPushButton *>(question.button(QMessageBox::Cancel)), KStandardGuiItem::Cancel);
        // Cancel is the default, so Enter in the question keeps the text.
        question.setDefaultButton(QMessageBox::Cancel);
        if (question.exec() != QMessageBox::Discard) {
            return;
        }
    }
    QDialog::reject();
}
