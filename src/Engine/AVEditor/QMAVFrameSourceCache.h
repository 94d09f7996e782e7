#pragma once

#include "Engine/AVEditor/Media/QMAVFrameSource.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

/**
 * @brief The frame sources of one render (a preview or an export): decoders
 * are kept from frame to frame, so rendering in order never seeks.
 *
 * For every picture a frame needs, acquire() hands out a source of that file
 * that no other picture of the same frame uses, preferring the one whose
 * last picture lies just before the time asked for; a file shown twice at
 * once (say as the main clip and as a layer) gets a decoder per use; a jump
 * in a file seeks a free decoder of it rather than opening another. Sources
 * left unused for a while are closed. A file that cannot be opened is noted,
 * logged once, and tried again only when the file changes.
 *
 * Threads: owned by one render thread. The sources handed out for one frame
 * are distinct, so that thread may decode them in parallel until the next
 * beginFrame().
 */
class QMAVFrameSourceCache
{
public:
    explicit QMAVFrameSourceCache(int maximumSources = 16);
    ~QMAVFrameSourceCache();
    QMAVFrameSourceCache(const QMAVFrameSourceCache &) = delete;
    QMAVFrameSourceCache &operator=(const QMAVFrameSourceCache &) = delete;

    /** @brief Stops reads while @p flag is set (must outlive the cache). */
    void setAbortFlag(const std::atomic_bool *flag);
    /**
     * @brief The render only goes forward in time (an export): a source unused in the last frame
     * is closed, so a project holds as many decoders as it shows pictures at once, whatever its
     * length; its sources keep no picture behind the render's time (QMAVFrameSource::setForwardOnly).
     */
    void setForwardOnly(bool forward);
    /** @brief Decoder threads of sources opened from now on (0: FFmpeg chooses). */
    void setDecoderThreadCount(int count) { m_threadCount = count; }

    /** @brief Starts a new frame: every source is free again; long-unused ones are closed. */
    void beginFrame();

    /**
     * @brief An open source of @p path for a picture at @p sourceSeconds, or
     * null when the file gives no pictures (logged once).
     */
    QMAVFrameSource *acquire(const QString &path, double sourceSeconds);

    /**
     * @brief Brings back every source that a single picture left drained
     * (QMAVFrameSource::settle), stopping early when the abort flag is set.
     * True when none is left to settle.
     */
    bool settle();

    /** @brief Files currently open, for statistics. */
    int openSourceCount() const { return int(m_entries.size()); }
    /** @brief Converted pictures the open sources keep (QMAVFrameSource::keptPictures). */
    int keptPictures() const;
    /** @brief The most a single open source keeps. */
    int mostKeptBySource() const;
    /** @brief Seeks of every source this cache has opened. */
    int totalSeeks() const;
    /**
     * @brief The files that could not be opened because nothing was at their
     * path, each once, in the order they were first asked for.
     */
    const QStringList &missingFiles() const { return m_missing; }

    /** @brief Frames a source may stay unused before it is closed. */
    static constexpr int kIdleFrames = 90;

private:
    struct Entry
    {
        QString path;
        std::unique_ptr<QMAVFrameSource> source;
        double lastSeconds = -1.0;
        qint64 lastFrame = 0;
        bool inUse = false;
    };
    struct Failure
    {
        qint64 size = -1;
        QDateTime modified;
    };

    bool knownToFail(const QString &path) const;

    int m_maximumSources;
    int m_threadCount = 0;
    bool m_forwardOnly = false;
    const std::atomic_bool *m_abort = nullptr;
    qint64 m_frame = 0;
    int m_closedSeeks = 0;
    std::vector<Entry> m_entries;
    QHash<QString, Failure> m_failures;
    QStringList m_missing;
};
