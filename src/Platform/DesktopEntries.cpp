/*
 * Finds an installed application by its desktop entry and builds a command line from its Exec key.
 * The search folders are XDG_DATA_HOME (or ~/.local/share) followed by XDG_DATA_DIRS (or
 * /usr/local/share and /usr/share), each with /applications appended. findApplication walks them
 * in that order and reads each entry through readEntry. It matches by id, by file name or by Name.
 * commandFor splits the Exec value by its quoting rules and puts in the file path for the file
 * field codes.
 */
#include "Platform/DesktopEntries.h"

#include "Platform/RegularFile.h"
#include "Platform/StandardFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace {

const QString kEntrySuffix = QStringLiteral(".desktop");
// An entry is a few kilobytes; a larger file is no entry.
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// The string escapes of the desktop-entry file format (\s, \n, \t, \r, \\).
QString unescapeValue(const QString &value)
{
    // A backslash at the very end is kept as it is. Example: a\sb becomes "a b", while \" passes
    // through as both characters so that commandFor can unquote it.
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        case '\\': text.append(QLatin1Char('\\')); break;
        default:
            // Not a string escape: left for the Exec quoting rules.
            text.append(c);
            text.append(next);
        }
    }
    return text;
}

QStringList dataFolders()
{
    QStringList folders;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute. An empty or relative value falls back to the
    // home folder's .local/share.
    folders.append(dataHome.startsWith(QLatin1Char('/')) ? dataHome
                                                         : StandardFolders::home() + QStringLiteral("/.local/share"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty pieces from doubled or trailing colons are dropped.
    for (const QString &folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are invalid by the base-directory specification.
        if (folder.startsWith(QLatin1Char('/')))
            folders.append(folder);
    }
    return folders;
}

} // namespace

QStringList DesktopEntries::searchFolders()
{
    QStringList folders;
    for (const QString &data : dataFolders()) {
        // cleanPath removes trailing slashes and dot segments, so one folder named in two ways is
        // listed once.
        const QString applications = QDir::cleanPath(data + QStringLiteral("/applications"));
        if (!folders.contains(applications))
            folders.append(applications);
    }
    return folders;
}

std::optional<DesktopEntries::Entry> DesktopEntries::readEntry(const QString &path)
{
    QFile file;
    // Files over the cap are refused before reading, and the read itself is capped as well, so no
    // more than kMaxEntryBytes is read even if the file has grown.
    if (!RegularFile::open(&file, path) || file.size() > kMaxEntryBytes)
        return std::nullopt;
    // A carriage return left at a line's end by CRLF files is removed by trimmed below.
    const QStringList lines = QString::fromUtf8(file.read(kMaxEntryBytes)).split(QLatin1Char('\n'));
    Entry entry;
    entry.path = path;
    // This id is a fallback; findApplication replaces it with the id built from the path under the
    // search folder.
    entry.id = QFileInfo(path).completeBaseName();
    QString type;
    bool hidden = false;
    bool inMainGroup = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the main group, so keys of groups such as [Desktop
            // Action ...] are ignored.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=', or with nothing before it, are skipped.
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        // Localized keys such as Name[de] do not match these exact names, and a later duplicate
        // key overwrites an earlier one.
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    // Only entries of Type Application that are not hidden and have an Exec are kept.
    if (type != QLatin1String("Application") || hidden || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntries::Entry> DesktopEntries::findApplication(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    QSet<QString> seenIds;
    for (const QString &folder : searchFolders()) {
        QStringList files;
        // Entries in subfolders are found too. Sorting makes the order within a folder independent
        // of the iterator's order.
        QDirIterator it(folder, {QStringLiteral("*") + kEntrySuffix}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &file : std::as_const(files)) {
            // The id of "kde/foo.desktop" is "kde-foo"; the first folder's entry of an id wins.
            QString id = QDir(folder).relativeFilePath(file);
            id.chop(kEntrySuffix.size());
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // The id is marked as seen before reading, so an unreadable or hidden entry still
            // masks entries with that id in later folders.
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);
            std::optional<Entry> entry = readEntry(file);
            if (!entry)
                continue;
            entry->id = id;
            // Case is ignored. Example: "foo" matches id foo, "foo.desktop", or Name "Foo". The
            // first match in folder order, then sorted file order, is returned.
            if (id.compare(wanted, Qt::CaseInsensitive) == 0
                || (id + kEntrySuffix).compare(wanted, Qt::CaseInsensitive) == 0
                || entry->name.compare(wanted, Qt::CaseInsensitive) == 0)
                return entry;
        }
    }
    return std::nullopt;
}

QStringList DesktopEntries::commandFor(const QString &exec, const QString &filePath)
{
    QStringList arguments;
    QString current;
    bool keep = false; // the current argument exists, even when empty ("")
    bool quoted = false;
    bool fileGiven = false;
    auto endArgument = [&] {
        if (keep)
            arguments.append(current);
        current.clear();
        keep = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // Inside quotes, a backslash escapes only the quote, the backtick, the dollar sign and
            // the backslash; any other backslash is kept literally.
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current.append(exec.at(++i));
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current.append(c);
            }
            continue;
        }
        // Runs of spaces produce no empty arguments, because keep is false after the first one.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endArgument();
            continue;
        }
        // An opening quote sets keep, so "" gives an empty argument.
        if (c == QLatin1Char('"')) {
            quoted = true;
            keep = true;
            continue;
        }
        // A lone % at the very end does not enter here and is kept as a literal character.
        if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('f') || code == QLatin1Char('F')) {
                current.append(filePath);
                keep = true;
                fileGiven = true;
            } else if (code == QLatin1Char('u') || code == QLatin1Char('U')) {
                current.append(QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded));
                keep = true;
                fileGiven = true;
            } else if (code == QLatin1Char('%')) {
                current.append(QLatin1Char('%'));
                keep = true;
            }
            // Every other field code (%i, %c, %k and the deprecated ones) stands for nothing here.
            continue;
        }
        current.append(c);
        keep = true;
    }
    // An unclosed quote makes the whole Exec unusable, so an empty list is returned.
    if (quoted)
        return {};
    endArgument();
    if (arguments.isEmpty())
        return {};
    // Without a file field code, the path is added as the last argument. Example: Exec=foo --new
    // gives foo, --new and the path.
    if (!fileGiven)
        arguments.append(filePath);
    return arguments;
}
