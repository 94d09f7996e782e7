/*
 * Opens only regular files. check() inspects the path with stat(), following links.
 * openDescriptor() runs that check, opens the file read-only and non-blocking, checks the opened
 * descriptor with fstat() and switches it back to blocking. open() then hands the descriptor to a
 * QFile. Each refusal returns false or -1 and writes the reason and path to an optional string.
 */
#include "Platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

QString systemReason(int code)
{
    // A missing component and a component that is not a folder both mean no file is there, so they
    // share one wording.
    if (code == ENOENT || code == ENOTDIR)
        return QStringLiteral("no such file");
    return qt_error_string(code);
}

} // namespace

QString RegularFile::kindRefusal(unsigned int mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a file");
    // Character and block devices share one reason. Any other mode gets the generic refusal.
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a file");
    return QStringLiteral("not a regular file");
}

bool RegularFile::check(const QString &path, QString *reason)
{
    if (path.isEmpty())
        return refuse(reason, QStringLiteral("no file name"));
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return refuse(reason, QStringLiteral("%1: %2").arg(systemReason(errno), path));
    const QString kind = kindRefusal(info.st_mode);
    if (!kind.isEmpty())
        return refuse(reason, QStringLiteral("%1: %2").arg(kind, path));
    return true;
}

int RegularFile::openDescriptor(const QString &path, QString *reason)
{
    // Checked first so that a folder or a device is never opened at all.
    if (!check(path, reason))
        return -1;
    // O_NOCTTY stops a terminal device from becoming the controlling terminal if one is put at the
    // path after the check.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refuse(reason, QStringLiteral("%1: %2").arg(systemReason(errno), path));
        return -1;
    }
    struct stat info {};
    QString kind;
    if (::fstat(fd, &info) != 0)
        kind = qt_error_string(errno);
    else
        kind = kindRefusal(info.st_mode);
    if (kind.isEmpty()) {
        // Reads of a regular file never wait on O_NONBLOCK, but the callers
        // expect an ordinary descriptor.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            kind = qt_error_string(errno);
    }
    // Every failure after the open closes the descriptor before returning -1.
    if (!kind.isEmpty()) {
        ::close(fd);
        refuse(reason, QStringLiteral("%1: %2").arg(kind, path));
        return -1;
    }
    return fd;
}

bool RegularFile::open(QFile *file, const QString &path, QString *reason)
{
    const int fd = openDescriptor(path, reason);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(reason, QStringLiteral("%1: %2").arg(file->errorString(), path));
    }
    return true;
}

QByteArray RegularFile::readHead(const QString &path, qint64 bytes)
{
    QFile file;
    // A count of zero or less returns empty without opening anything.
    if (bytes <= 0 || !open(&file, path))
        return {};
    return file.read(bytes);
}
