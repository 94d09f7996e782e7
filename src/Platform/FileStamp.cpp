/*
 * Builds FileStamps from stat, lstat or fstat; each lookup fills a zeroed buffer and hands its
 * result code to one filter, so a failed call and an entry that is not a regular file both give no
 * stamp.
 */
#include "Platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::optional<FileStamp> ofRegular(int result, const struct stat &info)
{
    // A nonzero result means the buffer was never filled, so it is tested before the mode is read.
    if (result != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp::fromStat(info);
}

} // namespace

FileStamp FileStamp::fromStat(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec)};
}

std::optional<FileStamp> FileStamp::ofFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat info {};
    return ofRegular(::stat(QFile::encodeName(path).constData(), &info), info);
}

std::optional<FileStamp> FileStamp::ofEntry(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat info {};
    return ofRegular(::lstat(QFile::encodeName(path).constData(), &info), info);
}

std::optional<FileStamp> FileStamp::ofHandle(int fd)
{
    struct stat info {};
    return ofRegular(::fstat(fd, &info), info);
}
