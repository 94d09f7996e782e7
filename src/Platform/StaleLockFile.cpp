#include "Platform/StaleLockFile.h"

#include "Platform/FileStamp.h"
#include "Platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStaleLock, "ovrin.platform.lock")

namespace {

// A lock holds five short lines; anything larger is no lock of ours.
constexpr qint64 kMaxLockBytes = 4096;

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
    const std::optional<FileStamp> before = FileStamp::ofEntry(lockPath);
    if (!before)
        return false;
    QByteArray content;
    if (before->size > 0) {
        QFile file;
        if (!RegularFile::open(&file, lockPath))
            return false; // what cannot be read cannot be judged
        content = file.read(kMaxLockBytes + 1);
    }
    if (!isStale(content, thisMachine()))
        return false;
    // Only the lock that was judged goes: one made since by a live process stays.
    if (FileStamp::ofEntry(lockPath) != before)
        return false;
    if (::unlink(QFile::encodeName(lockPath).constData()) != 0)
        return false;
    qCInfo(lcStaleLock).noquote() << "removed the stale lock" << lockPath
                                  << (content.isEmpty() ? QStringLiteral("(empty)") : QString());
    return true;
}
