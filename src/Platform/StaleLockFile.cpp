#include "Platform/StaleLockFile.h"

#include "Platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStaleLock, "ovrin.platform.lock")

namespace {

// A lock holds five short lines; anything larger is no lock of ours.
constexpr qint64 kMaxLockBytes = 4096;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

QString programOf(qint64 pid)
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    QString name = QFileInfo(exe).fileName();
    // A program file replaced while it runs (an update, a rebuild) still is that program.
    static const QString kDeleted = QStringLiteral(" (deleted)");
    if (name.endsWith(kDeleted))
        name.chop(kDeleted.size());
    return name;
}

} // namespace

std::optional<StaleLockFile::Holder> StaleLockFile::parse(const QByteArray &content)
{
    if (content.isEmpty() || content.size() > kMaxLockBytes)
        return std::nullopt;
    const QList<QByteArray> lines = content.split('\n');
    // Process number, program and host are written together; fewer is no lock.
    if (lines.size() < 3)
        return std::nullopt;
    bool ok = false;
    Holder holder;
    holder.pid = lines.at(0).trimmed().toLongLong(&ok);
    if (!ok || holder.pid <= 0)
        return std::nullopt;
    holder.application = QString::fromUtf8(lines.at(1));
    holder.host = QString::fromUtf8(lines.at(2));
    if (lines.size() > 3)
        holder.machineId = lines.at(3).trimmed();
    if (lines.size() > 4)
        holder.bootId = lines.at(4).trimmed();
    return holder;
}

bool StaleLockFile::isStale(const QByteArray &content, const Machine &machine)
{
    const std::optional<Holder> holder = parse(content);
    if (!holder)
        return true;
    if (holder->host != machine.host)
        return false;
    if (!holder->machineId.isEmpty() && !machine.machineId.isEmpty() && holder->machineId != machine.machineId)
        return false;
    // Process numbers of an earlier boot name nothing that runs now.
    if (!holder->bootId.isEmpty() && !machine.bootId.isEmpty() && holder->bootId != machine.bootId)
        return true;
    const std::optional<QString> program = machine.runningProgram ? machine.runningProgram(holder->pid)
                                                                  : std::optional<QString>(QString());
    if (!program)
        return true;
    const QString lockProgram = QFileInfo(holder->application).fileName();
    // The number was given to another program since the lock was written.
    return !program->isEmpty() && !lockProgram.isEmpty() && *program != lockProgram;
}

StaleLockFile::Machine StaleLockFile::thisMachine()
{
    Machine machine;
    machine.host = QSysInfo::machineHostName();
    machine.machineId = QSysInfo::machineUniqueId();
    machine.bootId = QSysInfo::bootUniqueId();
    machine.runningProgram = [](qint64 pid) -> std::optional<QString> {
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            return std::nullopt;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return std::nullopt;
        return programOf(pid);
    };
    return machine;
}

bool StaleLockFile::removeIfStale(const QString &lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    struct stat before {};
    if (lockPath.isEmpty() || ::lstat(path.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    QByteArray content;
    if (before.st_size > 0) {
        QFile file;
        if (!RegularFile::open(&file, lockPath))
            return false; // what cannot be read cannot be judged
        content = file.read(kMaxLockBytes + 1);
    }
    if (!isStale(content, thisMachine()))
        return false;
    // Only the lock that was judged goes: one made since by a live process stays.
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0 || !sameFile(before, now))
        return false;
    if (::unlink(path.constData()) != 0)
        return false;
    qCInfo(lcStaleLock).noquote() << "removed the stale lock" << lockPath
                                  << (content.isEmpty() ? QStringLiteral("(empty)") : QString());
    return true;
}
