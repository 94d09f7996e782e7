#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct stat;

/**
 * @brief One state of one file on disk: which file (device and inode) and
 * which version of it (size and modification time to the nanosecond).
 *
 * Two equal stamps are the same file, unchanged in between as far as the
 * file system tells. Only regular files have one. Any thread.
 */
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileStamp &) const = default;

    /** @brief The stamp of what @p info describes. */
    static FileStamp fromStat(const struct stat &info);
    /** @brief The regular file at @p path, links followed; none for anything else or an empty path. */
    static std::optional<FileStamp> ofFile(const QString &path);
    /** @brief The entry at @p path itself, a link not followed; none unless it is a regular file. */
    static std::optional<FileStamp> ofEntry(const QString &path);
    /** @brief The open file @p fd; none unless it is a regular file. */
    static std::optional<FileStamp> ofHandle(int fd);
};
