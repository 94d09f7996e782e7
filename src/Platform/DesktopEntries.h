#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/**
 * @brief The installed applications of the desktop, as their desktop entries
 * (".desktop" files of the freedesktop.org specification) describe them.
 *
 * Entries are looked for in the "applications" folders of XDG_DATA_HOME and
 * then of XDG_DATA_DIRS (their defaults when unset); an entry of an earlier
 * folder hides one of the same file name in a later folder. Only entries of
 * type "Application" with an "Exec" key that are not "Hidden" count.
 *
 * commandFor() turns an entry's "Exec" value and one file into the argument
 * list of the program to start, by the quoting rules of the specification;
 * the file always becomes exactly one argument, never text for a shell.
 * Stateless; callable from any thread.
 */
class DesktopEntries
{
public:
    DesktopEntries() = delete;

    struct Entry
    {
        QString path; ///< the ".desktop" file
        QString id;   ///< its file name without ".desktop"
        QString name; ///< its "Name" key, not localised
        QString exec; ///< its "Exec" key
    };

    /** @brief The folders searched, first the one that wins. */
    static QStringList searchFolders();

    /** @brief The entry whose id or "Name" equals @p name (letter case aside); empty when none does. */
    static std::optional<Entry> findApplication(const QString &name);

    /** @brief The entry in the file @p path; empty when it is no usable application entry. */
    static std::optional<Entry> readEntry(const QString &path);

    /**
     * @brief The program and its arguments that open @p filePath with the
     * "Exec" value @p exec: "%f", "%F", "%u" and "%U" become the file (as a
     * path, or a file:// address for the last two), "%%" a percent sign, the
     * other field codes nothing; without a file code the file is added at the
     * end. Empty for a value that cannot be split (an open quote).
     */
    static QStringList commandFor(const QString &exec, const QString &filePath);
};
