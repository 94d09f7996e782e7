#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

#include <QString>
#include <atomic>
#include <chrono>

/**
 * @brief One media file opened by libavformat as untrusted input.
 *
 * Only regular files are opened (a FIFO or a device would block in open()
 * or read without end): the file is opened by this class through RegularFile
 * and libavformat reads it through an I/O context over that descriptor, so
 * what was checked is what is read. Demuxers may not open any further file
 * or address, and only the container demuxers of a fixed list are allowed
 * (playlist and concatenation demuxers, which open further files, are not on it). Probing is bounded in bytes and time, and every read runs
 * under a deadline that the owner arms per operation, so no file can make a
 * caller wait without end. Owned by one thread at a time; not copyable.
 */
class QMAVInputFile
{
public:
    QMAVInputFile();
    ~QMAVInputFile();
    QMAVInputFile(const QMAVInputFile &) = delete;
    QMAVInputFile &operator=(const QMAVInputFile &) = delete;

    /** @brief Time an operation on the file may take before its reads are cut off. */
    static constexpr int kDefaultDeadlineMs = 10000;

    /** @brief The streams whose information an open reads. */
    enum class Streams {
        Every,        ///< every stream's: what a probe or a picture reader needs
        /**
         * Only the first sound stream's, when the container's header gives every stream
         * its start and length: the other streams are then left undecoded while the
         * information is read, and the file's start and length are what a whole read
         * gives. Otherwise every stream's. Takes no parked file: that is left for an
         * open that reads pictures. Such a file is not parked.
         */
        FirstSound,
    };

    /** @brief Opens and probes @p path; false with @p error set when it is no usable media file. */
    bool open(const QString &path, QString *error, Streams streams = Streams::Every);
    /** @brief True when the last open read only the first sound stream's information. */
    bool readSoundOnly() const { return m_soundOnly; }
    bool isOpen() const { return m_context != nullptr; }
    AVFormatContext *context() const { return m_context.get(); }
    const QString &path() const { return m_path; }

    /**
     * @brief Reads from now on fail once @p milliseconds have passed. Where the
     * last reads were cut off (the deadline or the abort flag), the reader goes
     * on from where it stood rather than at the cut's error.
     */
    void armDeadline(int milliseconds = kDefaultDeadlineMs);
    /** @brief Reads fail while @p flag is set (null: no flag). The flag must outlive the file. */
    void setAbortFlag(const std::atomic_bool *flag) { m_abort = flag; }
    /** @brief True when the last reads were cut off by the deadline or the abort flag. */
    bool wasInterrupted() const { return m_interrupted.load(); }

    /** @brief The file's start time in seconds (0 when the container gives none). */
    double startSeconds() const;

    /**
     * @brief Leaves this file, open as open() left it and not read since, for the next
     * open() of the same path in this process that reads every stream, which takes it
     * instead of reading the file's stream information again (the decoding that costs
     * most of an open). A file opened for its sound only is closed instead.
     *
     * Kept at most kParkedSeconds and only while the path still names the file that was
     * opened (the same FileStamp: device, inode, size and modification time); at most kMostParked are kept, the
     * oldest given up first. Afterwards this object is closed.
     */
    void park();
    static constexpr int kMostParked = 4;
    static constexpr int kParkedSeconds = 10;
    /** @brief Closes every parked file now (the engine's stop, tests). */
    static void closeParked();
    /** @brief Files parked now. */
    static int parkedCount();

    /** @brief How often this process has read every stream's information (every open that took no parked file and read more than the sound). */
    static quint64 streamInformationReads();

    /** @brief True for an existing regular file that is not empty; otherwise false with @p error set. */
    static bool isReadableRegularFile(const QString &path, QString *error);

private:
    struct IoContextDeleter { void operator()(AVIOContext *p) const; };
    using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;

    static int interruptCallback(void *opaque);
    static int readPacket(void *opaque, uint8_t *buffer, int size);
    static int64_t seekTo(void *opaque, int64_t offset, int whence);
    static int refuseNestedOpen(AVFormatContext *context, AVIOContext **pb, const char *url, int flags,
                                AVDictionary **options);
    bool stopRequested();
    void close();
    /** Takes @p other's open file; @p other is left closed. */
    void takeOpenFileFrom(QMAVInputFile &other);
    /** True when a parked open file of @p path was taken. */
    bool takeParked(const QString &path);

    // Declared before the format context, which reads through them, so they go after it.
    int m_fd = -1;
    IoContextPtr m_io;
    QMAVFFmpeg::FormatContextPtr m_context;
    QString m_path;
    std::chrono::steady_clock::time_point m_deadline;
    const std::atomic_bool *m_abort = nullptr;
    std::atomic_bool m_interrupted{false};
    bool m_soundOnly = false;
};
