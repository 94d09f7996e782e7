#pragma once

// Items that are no regular file, under a media or project name, for the
// tests of every place that opens such a file, and a watchdog that runs an
// opener on a thread of its own so that one which blocks fails the test
// instead of hanging it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace SpecialPaths {

struct Item
{
    const char *name;
    QString path;
    QString fifo; ///< the pipe behind the path, to release a blocked reader; empty for others
};

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A bound socket leaves its name in the folder after the descriptor closes.
inline bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

/**
 * @brief In @p folder: a named pipe, a socket, a folder, /dev/zero, a link to
 * a pipe and a file that was replaced by a pipe, each under a name ending in
 * @p suffix (e.g. ".mp4"). Empty when one could not be made.
 */
inline QList<Item> make(const QString &folder, const QString &suffix)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    QList<Item> items;
    const QString fifo = dir.filePath(QStringLiteral("pipe") + suffix);
    const QString socket = dir.filePath(QStringLiteral("sock") + suffix);
    const QString subfolder = dir.filePath(QStringLiteral("folder") + suffix);
    const QString linkTarget = dir.filePath(QStringLiteral("linked-pipe") + suffix);
    const QString link = dir.filePath(QStringLiteral("link") + suffix);
    const QString replaced = dir.filePath(QStringLiteral("replaced") + suffix);
    if (!makeFifo(fifo) || !makeSocket(socket) || !QDir().mkpath(subfolder) || !makeFifo(linkTarget)
        || !QFile::link(linkTarget, link))
        return {};
    {
        QFile file(replaced);
        if (!file.open(QIODevice::WriteOnly) || file.write("not yet a pipe") <= 0)
            return {};
    }
    if (!QFile::remove(replaced) || !makeFifo(replaced))
        return {};
    items.append({"named pipe", fifo, fifo});
    items.append({"socket", socket, {}});
    items.append({"folder", subfolder, {}});
    items.append({"device /dev/zero", QStringLiteral("/dev/zero"), {}});
    items.append({"link to a named pipe", link, linkTarget});
    items.append({"file replaced by a named pipe", replaced, replaced});
    return items;
}

/** @brief Opens @p fifo for writing and closes it, which ends a reader's wait on it. */
inline void release(const QString &fifo)
{
    if (fifo.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

/**
 * @brief Runs @p call on a thread of its own; true when it returned within
 * @p timeoutMs while the event loop kept running. A call that blocks on the
 * pipe @p fifo is released afterwards so that the thread can end.
 */
inline bool finishes(const std::function<void()> &call, const QString &fifo = {}, int timeoutMs = 5000)
{
    auto done = std::make_shared<std::atomic_bool>(false);
    std::thread worker([call, done] {
        call();
        done->store(true);
    });
    QDeadlineTimer deadline(timeoutMs);
    while (!done->load() && !deadline.hasExpired())
        QTest::qWait(5);
    const bool finished = done->load();
    if (!finished) {
        // A reader waits for a writer, then for the end of the data: two rounds.
        for (int round = 0; round < 2 && !done->load(); ++round) {
            release(fifo);
            QDeadlineTimer grace(1000);
            while (!done->load() && !grace.hasExpired())
                QTest::qWait(5);
        }
    }
    if (done->load())
        worker.join();
    else
        worker.detach(); // stuck for good (a device): the failure is reported, the test goes on
    return finished;
}

} // namespace SpecialPaths
