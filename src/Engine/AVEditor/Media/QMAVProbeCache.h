#pragma once

#include "Engine/AVEditor/Media/QMAVMediaInfo.h"

#include <QString>

#include <functional>
#include <memory>

/**
 * @brief What the media probe says about files, remembered per file.
 *
 * An answer is kept under the file's absolute path together with the size,
 * modification time and identity (device, inode) the file had when it was
 * probed; while the file still has them the answer is given again without
 * opening the file, and a file that changed on disk is probed again. Only
 * answers with valid true are kept: a missing, unreadable or refused file is
 * probed (and refused quickly) every time, so it is read as soon as it can be.
 *
 * At most maxEntries() files are remembered; the least recently asked for
 * goes first. The default holds the files of a long project many times over
 * (an answer is a few hundred bytes): a timeline asks for its files in turn, so
 * a cache smaller than the project forgets each file just before it is asked
 * for again. Requests for one file that arrive while it is being probed wait
 * for that probe instead of opening the file again. Any thread.
 */
class QMAVProbeCache
{
public:
    using Prober = std::function<QMAVMediaInfo(const QString &path)>;

    static constexpr int kDefaultMaxEntries = 4096;

    /** @brief A cache of at most @p maxEntries files over @p prober (QMAVMediaProbe::probe when empty). */
    explicit QMAVProbeCache(int maxEntries = kDefaultMaxEntries, Prober prober = {});
    ~QMAVProbeCache();
    QMAVProbeCache(const QMAVProbeCache &) = delete;
    QMAVProbeCache &operator=(const QMAVProbeCache &) = delete;

    /** @brief The one cache of the program (QMAVMediaEngine holds it): items, the media library and the thumbnail makers share it. */
    static QMAVProbeCache &shared();

    /** @brief The probe's answer for @p path, from memory while the file is unchanged. */
    QMAVMediaInfo probe(const QString &path);

    /** @brief Forgets every answer. */
    void clear();
    /** @brief Files remembered now. */
    int count() const;
    int maxEntries() const;
    /** @brief How many probes have been started (each opens the file). */
    quint64 probesRun() const;
    /** @brief Askers waiting now for a probe of their file that another asker runs. */
    int askersWaiting() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
