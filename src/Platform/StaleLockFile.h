#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

/**
 * @brief Recognises and removes a lock file of QLockFile's kind that nobody
 * holds any more.
 *
 * QLockFile writes "pid\napplication\nhost\nmachine id\nboot id\n" into the
 * lock right after creating it. A process killed between the two leaves an
 * empty lock, which QLockFile itself only gives up on after its stale time
 * (about half a minute of a frozen start for the settings). A lock is stale
 * when it is empty or unreadable, or when it names a process of this machine
 * that no longer runs: a process number of an earlier boot, a number that is
 * not running, or one that now belongs to another program. A lock of another
 * machine, or of a process that runs, is left alone. Stateless; callable from
 * any thread.
 */
class StaleLockFile
{
public:
    StaleLockFile() = delete;

    /** @brief What a lock file says about its holder. */
    struct Holder
    {
        qint64 pid = 0;
        QString application;
        QString host;
        QByteArray machineId; ///< empty in locks written without it
        QByteArray bootId;    ///< empty in locks written without it
    };

    /** @brief The machine and its processes as the staleness test sees them. */
    struct Machine
    {
        QString host;
        QByteArray machineId;
        QByteArray bootId;
        /**
         * @brief The program file name of the running process @p pid: empty
         * when it is not running, the empty text when it runs but its program
         * cannot be told.
         */
        std::function<std::optional<QString>(qint64 pid)> runningProgram;
    };

    /** @brief The holder named by a lock file's content; empty for an empty or unreadable lock. */
    static std::optional<Holder> parse(const QByteArray &content);

    /** @brief True when a lock with @p content, found on @p machine, is held by nobody. */
    static bool isStale(const QByteArray &content, const Machine &machine);

    /** @brief This machine, its boot and its processes. */
    static Machine thisMachine();

    /**
     * @brief Removes the lock file at @p lockPath when it is a stale one (a
     * regular file only); true when it was removed.
     */
    static bool removeIfStale(const QString &lockPath);
};
