// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "config/cupsversions.h"

#include <KLocalizedString>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace
{
// One top-level directive whose meaning depends on the scheduler's version. Versions are
// "major.minor.patch"; an empty one means "every version" (first) or "still" (the others).
struct Row {
    const char *name;
    // The first release that reads it in cupsd.conf.
    const char *first;
    // The first release that no longer knows it anywhere (an unknown directive from then on).
    const char *gone;
    // The first release that reads it only from cups-files.conf: in cupsd.conf it is logged
    // ("Please move ... to the cups-files.conf file") and not applied, and not fatal.
    const char *moved;
    // The first release that knows it in cups-files.conf alone: in cupsd.conf it was never
    // known, so it is an unknown directive there.
    const char *filesOnly;
};

// Sources: scheduler/conf.c of OpenPrinting/cups at each release tag (the directive tables
// and the "Please move" list of read_cupsd_conf()), CHANGES of each release. Directives that
// every release from 1.4.0 to 2.5b1 reads alike are not listed.
constexpr Row s_rows[] = {
    // Added (conf.c@release-1.4.0, @release-1.5.0, @release-1.6.0, @release-2.0.0, @v2.3.0,
    // @v2.4.0, master for 2.5b1).
    {"AccessLogLevel", "1.4.0", "", "", ""},
    {"BrowseWebIF", "1.4.0", "", "", ""},
    {"DefaultPaperSize", "1.4.0", "", "", ""},
    {"DirtyCleanInterval", "1.4.0", "", "", ""},
    {"JobKillDelay", "1.4.0", "", "", ""},
    {"LogDebugHistory", "1.4.0", "", "", ""},
    {"LogTimeFormat", "1.4.0", "", "", ""},
    {"MultipleOperationTimeout", "1.4.0", "", "", ""},
    {"PageLogFormat", "1.4.0", "", "", ""},
    {"WebInterface", "1.5.0", "", "", ""},
    {"BrowseDNSSDSubTypes", "1.6.0", "", "", ""},
    {"GSSServiceName", "1.6.0", "", "", ""},
    {"MaxHoldTime", "1.6.0", "", "", ""},
    {"MaxJobTime", "1.6.0", "", "", ""},
    {"StrictConformance", "1.6.0", "", "", ""},
    {"IdleExitTimeout", "2.0.0", "", "", ""},
    {"DNSSDHostName", "2.3.0", "", "", ""},
    {"ReadyPaperSizes", "2.4.0", "", "", ""},
    {"BrowseIPPSOnly", "2.5.0", "", "", ""},
    {"DNSSDComputerName", "2.5.0", "", "", ""},
    // Removed: CHANGES 1.4.4 (DefaultCharset, LaunchdConf), 1.5.0 (AppleQuotas,
    // MaxPrinterHistory), 1.6b1 (CUPS, LDAP and SLP browsing and implicit classes, STR #3922,
    // #3923), conf.c@release-1.6.2 (PrintcapGUI), v2.2.8 (Include), CHANGES 2.4b1.
    {"DefaultCharset", "", "1.4.4", "", ""},
    {"LaunchdConf", "", "1.4.4", "", ""},
    {"AppleQuotas", "", "1.5.0", "", ""},
    {"MaxPrinterHistory", "", "1.5.0", "", ""},
    {"BrowseAddress", "", "1.6.0", "", ""},
    {"BrowseAllow", "", "1.6.0", "", ""},
    {"BrowseDeny", "", "1.6.0", "", ""},
    {"BrowseDNSSDRegType", "1.5.0", "1.6.0", "", ""},
    {"BrowseInterval", "", "1.6.0", "", ""},
    {"BrowseLDAPBindDN", "", "1.6.0", "", ""},
    {"BrowseLDAPCACertFile", "", "1.6.0", "", ""},
    {"BrowseLDAPDN", "", "1.6.0", "", ""},
    {"BrowseLDAPPassword", "", "1.6.0", "", ""},
    {"BrowseLDAPServer", "", "1.6.0", "", ""},
    {"BrowseLocalOptions", "", "1.6.0", "", ""},
    {"BrowseOrder", "", "1.6.0", "", ""},
    {"BrowsePoll", "", "1.6.0", "", ""},
    {"BrowsePort", "", "1.6.0", "", ""},
    {"BrowseRelay", "", "1.6.0", "", ""},
    {"BrowseRemoteOptions", "", "1.6.0", "", ""},
    {"BrowseRemoteProtocols", "", "1.6.0", "", ""},
    {"BrowseShortNames", "", "1.6.0", "", ""},
    {"BrowseTimeout", "", "1.6.0", "", ""},
    {"HideImplicitMembers", "", "1.6.0", "", ""},
    {"ImplicitAnyClasses", "", "1.6.0", "", ""},
    {"ImplicitClasses", "", "1.6.0", "", ""},
    {"UseNetworkDefault", "", "1.6.0", "", ""},
    {"PrintcapGUI", "", "1.6.2", "", ""},
    {"Include", "", "2.2.8", "", ""},
    {"KeepAliveTimeout", "", "2.4.0", "", ""},
    {"ListenBackLog", "", "2.4.0", "", ""},
    {"RIPCache", "", "2.4.0", "", ""},
    // Moved to cups-files.conf in 1.6.2 (CHANGES 1.6.2, STR #4223; conf.c@release-1.6.2:
    // 3325-3351), three of them removed from both files in 2.4.0 (CHANGES 2.4b1).
    {"AccessLog", "", "", "1.6.2", ""},
    {"CacheDir", "", "", "1.6.2", ""},
    {"ConfigFilePerm", "", "", "1.6.2", ""},
    {"DataDir", "", "", "1.6.2", ""},
    {"DocumentRoot", "", "", "1.6.2", ""},
    {"ErrorLog", "", "", "1.6.2", ""},
    {"FatalErrors", "1.4.0", "", "1.6.2", ""},
    {"FileDevice", "", "", "1.6.2", ""},
    {"FontPath", "", "2.4.0", "1.6.2", ""},
    {"Group", "", "", "1.6.2", ""},
    {"LogFilePerm", "", "", "1.6.2", ""},
    {"LPDConfigFile", "1.4.0", "2.4.0", "1.6.2", ""},
    {"PageLog", "", "", "1.6.2", ""},
    {"Printcap", "", "", "1.6.2", ""},
    {"PrintcapFormat", "", "", "1.6.2", ""},
    {"RemoteRoot", "", "", "1.6.2", ""},
    {"RequestRoot", "", "", "1.6.2", ""},
    {"ServerBin", "", "", "1.6.2", ""},
    {"ServerCertificate", "", "", "1.6.2", ""},
    {"ServerKey", "", "", "1.6.2", ""},
    {"ServerRoot", "", "", "1.6.2", ""},
    {"SMBConfigFile", "1.4.0", "2.4.0", "1.6.2", ""},
    {"StateDir", "", "", "1.6.2", ""},
    {"SystemGroup", "", "", "1.6.2", ""},
    {"SystemGroupAuthKey", "", "", "1.6.2", ""},
    {"TempDir", "", "", "1.6.2", ""},
    {"User", "", "", "1.6.2", ""},
    // ServerKeychain is new in 2.0.0 and on the "Please move" list from the start
    // (conf.c@release-2.0.0:3324); PassEnv and SetEnv moved in 2.2.8 (CHANGES 2.2.8).
    {"ServerKeychain", "2.0.0", "", "2.0.0", ""},
    {"PassEnv", "", "", "2.2.8", ""},
    {"SetEnv", "", "", "2.2.8", ""},
    // Known only in cups-files.conf (CHANGES 1.6.4, 2.0b1, 2.2.1, 2.4.11; commit b112a6712 for
    // 2.3.3op1; commit db8d560262c2 for 2.4.15; master for OAuth*).
    {"SyncOnClose", "", "", "", "1.6.4"},
    {"Sandboxing", "", "", "", "2.0.0"},
    {"CreateSelfSignedCerts", "", "", "", "2.2.1"},
    {"LogFileGroup", "", "", "", "2.3.3"},
    {"StripUserDomain", "", "", "", "2.4.11"},
    {"PeerCred", "", "", "", "2.4.15"},
    {"OAuthGroup", "", "", "", "2.5.0"},
    {"OAuthScopes", "", "", "", "2.5.0"},
    {"OAuthServer", "", "", "", "2.5.0"},
};

enum class Tri {
    No,
    Yes,
    Unsure,
};

// Whether `server` is `release` or later; unsure where only the series is known and the
// release is a later patch of it.
Tri atLeast(const CupsVersions::Version &server, const char *release)
{
    const CupsVersions::Version r = CupsVersions::Version::parse(QString::fromLatin1(release));
    if (server.major != r.major) {
        return server.major > r.major ? Tri::Yes : Tri::No;
    }
    if (server.minor != r.minor) {
        return server.minor > r.minor ? Tri::Yes : Tri::No;
    }
    if (server.patch < 0) {
        return r.patch <= 0 ? Tri::Yes : Tri::Unsure;
    }
    return server.patch >= r.patch ? Tri::Yes : Tri::No;
}

QString shownRelease(const char *release)
{
    return CupsVersions::Version::parse(QString::fromLatin1(release)).text();
}
}

namespace CupsVersions
{
QString Version::text() const
{
    if (isNull()) {
        return QString();
    }
    return patch < 0 ? QStringLiteral("%1.%2").arg(major).arg(minor) : QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

Version Version::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    Version version;
    if (!match.hasMatch()) {
        return version;
    }
    // A part beyond what a number holds is no version anyone runs: unknown, not 0.
    bool majorOk = false;
    bool minorOk = false;
    bool patchOk = true;
    const int major = match.captured(1).toInt(&majorOk);
    const int minor = match.captured(2).toInt(&minorOk);
    const int patch = match.captured(3).isEmpty() ? -1 : match.captured(3).toInt(&patchOk);
    if (!majorOk || !minorOk || !patchOk) {
        return version;
    }
    version.major = major;
    version.minor = minor;
    if (patch >= 0) {
        version.patch = patch;
    } else if (text.trimmed().mid(match.capturedLength()).startsWith(QLatin1Char('b'))) {
        // A beta ("2.5b1") stands for the release it leads to.
        version.patch = 0;
    }
    return version;
}

Told fromAnswer(const QByteArray &serverHeader, const QByteArray &errorTitle)
{
    Told told;
    // "Unauthorized - CUPS v2.4.2": ServerTokens does not touch it (client.c@v2.4.2:2017).
    static const QRegularExpression title(QStringLiteral("CUPS v(\\d+\\.\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch titled = title.match(QString::fromLatin1(errorTitle));
    static const QRegularExpression header(QStringLiteral("^CUPS/(\\d+\\.\\d+(?:\\.\\d+)?)"));
    const QString field = QString::fromLatin1(serverHeader).trimmed();
    const QRegularExpressionMatch headed = header.match(field);
    if (titled.hasMatch()) {
        const Version byTitle = Version::parse(titled.captured(1));
        const Version byHeader = headed.hasMatch() ? Version::parse(headed.captured(1)) : Version();
        // One scheduler tells one series: a header and a page that disagree are not both
        // true, so neither is taken.
        if (!byHeader.isNull() && (byHeader.major != byTitle.major || byHeader.minor != byTitle.minor)) {
            return told;
        }
        told.version = byTitle;
        return told;
    }
    // 1.4.x and 1.5.0 both send "CUPS/1.4" (conf.c@release-1.5.0:508); an error page without
    // a version in its title (1.4.x, client.c@release-1.4.8:2469) tells them apart.
    if (headed.hasMatch() && !(headed.captured(1) == QLatin1String("1.4") && errorTitle.isEmpty())) {
        told.version = Version::parse(headed.captured(1));
    } else if (field.startsWith(QLatin1String("CUPS"))) {
        told.hidden = !headed.hasMatch();
    }
    return told;
}

// Why `server` does not apply `directive`; `unknown` says that it does not know it at all.
static QString explain(const QString &directive, const Version &server, bool *unknown)
{
    *unknown = false;
    if (server.isNull()) {
        return QString();
    }
    for (const Row &row : s_rows) {
        if (directive.compare(QLatin1String(row.name), Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QString name = QLatin1String(row.name);
        // No release reads it from cupsd.conf: before it came to cups-files.conf it did not exist.
        if (*row.filesOnly) {
            *unknown = true;
            if (atLeast(server, row.filesOnly) != Tri::Yes) {
                return i18nc("@info directive: why it has no effect", "%1: no CUPS reads this from cupsd.conf; the server does not know it", name);
            }
            return i18nc("@info directive: why it has no effect",
                         "%1: CUPS %2 and later know this only in cups-files.conf; in cupsd.conf the server does not know it",
                         name,
                         shownRelease(row.filesOnly));
        }
        if (*row.gone && atLeast(server, row.gone) == Tri::Yes) {
            *unknown = true;
            return i18nc("@info directive: why it has no effect", "%1: removed in CUPS %2", name, shownRelease(row.gone));
        }
        if (*row.moved && atLeast(server, row.moved) == Tri::Yes) {
            return i18nc("@info directive: why it has no effect",
                         "%1: CUPS %2 and later read this only from cups-files.conf; here it has no effect",
                         name,
                         shownRelease(row.moved));
        }
        if (*row.first && atLeast(server, row.first) == Tri::No) {
            *unknown = true;
            return i18nc("@info directive: why it has no effect",
                         "%1: new in CUPS %2; the server's CUPS %3 does not know it",
                         name,
                         shownRelease(row.first),
                         server.text());
        }
        return QString();
    }
    return QString();
}

QString withoutEffect(const QString &directive, const Version &server)
{
    bool unknown = false;
    return explain(directive, server, &unknown);
}

bool defaultDependsOnBuild(const QString &key)
{
    return key == QLatin1String("defaultlanguage") || key == QLatin1String("defaultpapersize") || key == QLatin1String("servertokens")
        || key == QLatin1String("webinterface") || key == QLatin1String("browsing") || key == QLatin1String("errorpolicy");
}

QList<Note> linesWithoutEffect(const QByteArray &file, const Version &server)
{
    QList<Note> notes;
    if (server.isNull()) {
        return notes;
    }
    int depth = 0;
    int number = 0;
    // Lines end at LF (a CR before it is part of the line's end), as the scheduler reads them.
    for (const QByteArray &raw : file.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith("</")) {
            depth = qMax(0, depth - 1);
            continue;
        }
        if (line.startsWith('<')) {
            ++depth;
            continue;
        }
        if (depth > 0) {
            continue;
        }
        int end = 0;
        while (end < line.size() && !QChar::isSpace(uchar(line.at(end))) && line.at(end) != '#') {
            ++end;
        }
        const QString directive = QString::fromLatin1(line.left(end));
        bool unknown = false;
        const QString text = explain(directive, server, &unknown);
        if (!text.isEmpty()) {
            notes << Note{number, directive, text, unknown};
        }
    }
    return notes;
}

bool stopsOnUnknownDirective(const Version &server)
{
    // Distributions took 2.4.15's fix into their older 2.4 builds without the relaxation of
    // 2.4.16 (Debian 12's 2.4.2 stops on them), so below 2.4.16 a 2.4 may stop.
    return server.major == 2 && server.minor == 4 && server.patch < 16;
}

Verdict judge(const QByteArray &loaded, const QByteArray &next, const Version &server)
{
    Verdict verdict;
    if (server.isNull()) {
        return verdict;
    }
    // The loaded file's lines, each taken once: only what the store adds is judged.
    QHash<QByteArray, int> had;
    for (const QByteArray &line : loaded.split('\n')) {
        ++had[line.trimmed()];
    }
    const QList<QByteArray> lines = next.split('\n');
    QSet<int> added;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (had.value(line) > 0) {
            --had[line];
        } else {
            added.insert(i + 1);
        }
    }
    const QString version = server.text();
    for (const Note &note : linesWithoutEffect(next, server)) {
        if (!added.contains(note.line)) {
            continue;
        }
        if (note.unknown && stopsOnUnknownDirective(server)) {
            verdict.refusals << i18n("Line %1: %2; CUPS %3 stops on a directive it does not know.", note.line, note.text, version);
        } else if (note.unknown) {
            verdict.warnings << i18n("The server (CUPS %1) will ignore line %2: %3.", version, note.line, note.text);
        } else {
            verdict.warnings << i18n("The server (CUPS %1) will not apply line %2: %3.", version, note.line, note.text);
        }
    }
    // Digest authentication went with CUPS 2.0.0; the server stops on it (conf.c@release-2.0.0).
    static const QRegularExpression digest(QStringLiteral("^(Default)?AuthType\\s+(Basic)?Digest\\b"), QRegularExpression::CaseInsensitiveOption);
    if (server.major >= 2) {
        for (int number = 1; number <= lines.size(); ++number) {
            if (!added.contains(number)) {
                continue;
            }
            const QString line = QString::fromLatin1(lines.at(number - 1).trimmed());
            if (digest.match(line).hasMatch()) {
                verdict.refusals << i18n("Line %1: %2; CUPS 2.0 and later do not know Digest authentication.", number, line);
            }
        }
    }
    return verdict;
}
}
