// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "page/pendingchanges.h"

#include "config/filediff.h"

#include "config/accessmodel.h"
#include "config/accessrules.h"
#include "config/confignode.h"
#include "config/cupsversions.h"
#include "page/changeswindow.h"
#include "page/formupload.h"
#include "server/serversession.h"

#include <KLocalizedString>

#include <QTimer>

#include <algorithm>

// The timer debounces the count of pending changes: each track(true) restarts it, so a burst of
// edits leads to one update() after 150 ms without further edits.
PendingChanges::PendingChanges(FormUpload *form, const ServerSession *session, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_session(session)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &PendingChanges::update);
}

// Stopping the timer first keeps an update() that is still due from replacing this text a moment
// later. m_settled is what track(false) and a file without changed lines fall back to.
void PendingChanges::settle(const QString &text)
{
    m_timer->stop();
    m_settled = text;
    show(text);
}

// m_shown keeps the last text so that refresh() can send it again without diffing the files.
void PendingChanges::show(const QString &text)
{
    m_shown = text;
    Q_EMIT stateChanged(text);
}

// Listeners get the same text again and can rebuild their line around it.
void PendingChanges::refresh()
{
    Q_EMIT stateChanged(m_shown);
}

QString PendingChanges::settled() const
{
    return m_settled;
}

// When nothing differs any more there is nothing to count, so a pending update() is dropped and
// the settled text returns at once.
void PendingChanges::track(bool changed)
{
    if (changed) {
        m_timer->start();
    } else {
        m_timer->stop();
        show(m_settled);
    }
}

void PendingChanges::update()
{
    // Stopping here covers a direct call while the timer still runs. Before a load there is no
    // server file to compare, and the line keeps what it shows.
    m_timer->stop();
    if (!m_session->isLoaded()) {
        return;
    }
    const QByteArray server = m_session->serverBytes();
    const QByteArray upload = m_form->uploadBytes();
    const int lines = FileDiff::changedLines(server, upload);
    // Changes to the queues are made after the file, and counted apart.
    const int queues = m_form->queueChanges().size();
    const QString queuePart = i18np("%1 queue would change", "%1 queues would change", queues);
    // Without file changes, the queues alone decide: with none, the settled text stands; with 2,
    // the line reads "Not stored yet: 2 queues would change".
    if (lines == 0) {
        show(queues == 0 ? m_settled : i18nc("the state line: what would change", "Not stored yet: %1", queuePart));
        return;
    }
    // Appends the queue count after the file's part, with a semicolon between them, and only when
    // some queue would change.
    const auto withQueues = [queues, &queuePart](const QString &text) {
        return queues == 0 ? text : i18nc("the state line: the file's changes; the queues'", "%1; %2", text, queuePart);
    };
    // The edits apart from the lines that change only because they hold defaults, and from
    // those the form's writer only re-indents or trims.
    const QStringList leftOut = leftOutDefaults(*m_form, server, upload);
    const QStringList added = addedDefaults(*m_form, server, upload);
    const QByteArray serverEdited = withoutLines(server, leftOut);
    const QByteArray uploadEdited = withoutLines(upload, added);
    // Compared with white space made plain, so a re-indented line is not counted as an edit. It is
    // counted in respaced instead: raw changes minus plain changes.
    const int edits = FileDiff::changedLines(spacingOnly(serverEdited), spacingOnly(uploadEdited));
    const int respaced = reformatted(serverEdited, uploadEdited);
    // With nothing set apart, the raw count says it all. Otherwise the edits count may even be 0,
    // when every change is a default or white space.
    if (leftOut.isEmpty() && added.isEmpty() && respaced == 0) {
        show(withQueues(i18np("Not stored yet: %1 line would change", "Not stored yet: %1 lines would change", lines)));
        return;
    }
    QStringList parts{i18np("your edits change %1 line", "your edits change %1 lines", edits)};
    if (respaced > 0) {
        parts << i18np("%1 more line only re-indented", "%1 more lines only re-indented", respaced);
    }
    if (!leftOut.isEmpty()) {
        parts << i18np("%1 more line holds a default and is left out", "%1 more lines hold defaults and are left out", leftOut.size());
    }
    if (!added.isEmpty()) {
        parts << i18np("%1 line holding a default is written", "%1 lines holding defaults are written", added.size());
    }
    show(withQueues(i18nc("the state line: what would change", "Not stored yet: %1", parts.join(QStringLiteral("; ")))));
}

void PendingChanges::showWindow(QWidget *parent)
{
    // Notes are added in this order: defaults left out, white space only, defaults written, lines
    // the version ignores, shadowed rules and lost lines.
    ChangesWindow window(parent);
    const QByteArray upload = m_form->uploadBytes();
    const QByteArray server = m_session->serverBytes();
    window.setFiles(server, upload, m_session->serverName());
    window.setQueueChanges(m_form->queueChanges());
    // Lines that change only because they hold the scheduler's default are named apart, so
    // that no line in the diff goes unexplained.
    const QStringList leftOut = leftOutDefaults(*m_form, server, upload);
    if (!leftOut.isEmpty()) {
        window.addNote(i18np("%1 line is left out because it holds the scheduler's default: %2.",
                             "%1 lines are left out because they hold the scheduler's default: %2.",
                             leftOut.size(),
                             AccessRules::joined(leftOut)));
    }
    const QStringList added = addedDefaults(*m_form, server, upload);
    const int respaced = reformatted(withoutLines(server, leftOut), withoutLines(upload, added));
    if (respaced > 0) {
        window.addNote(
            i18np("%1 line changes only in its white space: the form writes every line it stores with its own indentation and "
                  "without blanks at its end.",
                  "%1 lines change only in their white space: the form writes every line it stores with its own indentation and "
                  "without blanks at their end.",
                  respaced));
    }
    if (!added.isEmpty()) {
        window.addNote(i18np("%1 line is written that holds the scheduler's default: %2.",
                             "%1 lines are written that hold the scheduler's defaults: %2.",
                             added.size(),
                             AccessRules::joined(added)));
    }
    // What the server's version will not apply, said before it is stored.
    const CupsVersions::Told version = m_session->serverVersion();
    // Depending on the server's version, the note names the lines in the upload that this version
    // of CUPS does not apply.
    const QList<CupsVersions::Note> ineffective = CupsVersions::linesWithoutEffect(upload, version.version);
    if (!ineffective.isEmpty()) {
        QStringList texts;
        for (const CupsVersions::Note &note : ineffective) {
            texts << note.text;
        }
        window.addNote(i18np("%2 (CUPS %3) will not apply %1 line: %4.",
                             "%2 (CUPS %3) will not apply %1 lines: %4.",
                             ineffective.size(),
                             m_session->serverName(),
                             version.version.text(),
                             texts.join(QStringLiteral("; "))));
    }
    const QStringList shadowed = AccessRules::shadowedNotes(ConfigNode::fromFileData(upload));
    for (const QString &note : shadowed) {
        window.addNote(note);
    }
    // Lost lines are given by number, and they are joined into one note however many there are.
    const QList<int> lost = AccessModel::fromData(upload).lostLines();
    if (!lost.isEmpty()) {
        QStringList numbers;
        for (int line : lost) {
            numbers << QString::number(line);
        }
        window.addNote(
            i18np("The scheduler loses the addresses or names of line %2: a limit takes over the Allow, Deny and Require lines of its location above it and "
                  "cannot add to them. Write the location's own lines after the limit instead.",
                  "The scheduler loses the addresses or names of lines %2: a limit takes over the Allow, Deny and Require lines of its location above it and "
                  "cannot add to them. Write the location's own lines after the limit instead.",
                  numbers.size(),
                  AccessRules::joined(numbers)));
    }
    window.exec();
}

// QByteArray::simplified trims both ends and turns each run of white space inside into one space,
// so "\tBrowsing   Yes " becomes "Browsing Yes". Splitting and rejoining on '\n' keeps the number
// of lines, and a trailing newline too, because its empty last piece is rejoined.
QByteArray PendingChanges::spacingOnly(const QByteArray &bytes)
{
    // Each line with its white space made plain: lines that differ only in it read alike.
    QByteArray plain;
    plain.reserve(bytes.size());
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        plain += lines.at(i).simplified();
        if (i + 1 < lines.size()) {
            plain += '\n';
        }
    }
    return plain;
}

int PendingChanges::reformatted(const QByteArray &server, const QByteArray &upload)
{
    // For example, 5 changed lines raw and 3 with plain spacing make 2 lines that changed only in
    // white space. The floor at 0 keeps a negative difference of the two counts from reaching the
    // state line.
    return std::max(0, FileDiff::changedLines(server, upload) - FileDiff::changedLines(spacingOnly(server), spacingOnly(upload)));
}

// `lines` is taken by value, and each match is removed from it. So each entry drops one line only:
// if "Browsing Yes" is listed once and appears twice, the second stays. Each line is compared
// trimmed, without its newline, and kept lines keep their own '\n'.
QByteArray PendingChanges::withoutLines(const QByteArray &bytes, QStringList lines)
{
    QByteArray result;
    result.reserve(bytes.size());
    int at = 0;
    while (at < bytes.size()) {
        int end = bytes.indexOf('\n', at);
        // A last line without a newline ends at the end of the bytes.
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(at, end - at);
        const int index = lines.indexOf(QString::fromUtf8(line).trimmed());
        if (index >= 0) {
            lines.removeAt(index);
        } else {
            result += line;
        }
        at = end;
    }
    return result;
}

namespace
{
QStringList defaultLines(const FormUpload &form, const QStringList &lines)
{
    QStringList defaults;
    for (const QString &line : lines) {
        // Each line is read as a one-line file, and its first node is used. value(0) gives a
        // default-constructed node when the line yields none.
        const ConfigNode node = ConfigNode::fromData(line.toUtf8()).childNodes().value(0);
        // A null value means the form knows no default for the name. Then only MaxLogSize set to
        // 1m counts.
        const QString value = form.defaultValue(node.name().toLower());
        // MaxLogSize is written on every store, its default size included.
        const bool isDefault = !value.isNull() ? node.value() == value : node.name() == QLatin1String("MaxLogSize") && node.value() == QLatin1String("1m");
        // Blocks and nameless nodes never count as defaults, whatever their value.
        if (!node.isBlock() && !node.name().isEmpty() && isDefault) {
            defaults << line;
        }
    }
    return defaults;
}
}

// Runs defaultLines on FileDiff::removedLines(server, upload), with the server file first.
QStringList PendingChanges::leftOutDefaults(const FormUpload &form, const QByteArray &server, const QByteArray &upload)
{
    return defaultLines(form, FileDiff::removedLines(server, upload));
}

QStringList PendingChanges::addedDefaults(const FormUpload &form, const QByteArray &server, const QByteArray &upload)
{
    // The same lookup as leftOutDefaults, with the two files swapped.
    return defaultLines(form, FileDiff::removedLines(upload, server));
}
