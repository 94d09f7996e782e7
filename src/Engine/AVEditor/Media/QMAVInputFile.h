#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

#include <QString>
#include <atomic>
#include <chrono>

/**
 * @brief One media file opened by libavformat as untrusted input.
 *
 * Only regular files are opened (a FIFO or a device would block in open()),
 * only through the "file" protocol and only by the container demuxers of a
 * fixed list (playlist and concatenation demuxers, which open further files,
 * are not on it). Probing is bounded in bytes and time, and every read runs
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

    /** @brief Opens and probes @p path; false with @p error set when it is no usable media file. */
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_context != nullptr; }
    AVFormatContext *context() const { return m_context.get(); }
    const QString &path() const { return m_path; }

    /** @brief Reads from now on fail once @p milliseconds have passed. */
    void armDeadline(int milliseconds = kDefaultDeadlineMs);
    /** @brief Reads fail while @p flag is set (null: no flag). The flag must outlive the file. */
    void setAbortFlag(const std::atomic_bool *flag) { m_abort = flag; }
    /** @brief True when the last reads were cut off by the deadline or the abort flag. */
    bool wasInterrupted() const { return m_interrupted.load(); }

    /** @brief The file's start time in seconds (0 when the container gives none). */
    double startSeconds() const;

    /** @brief True for an existing regular file that is not empty; otherwise false with @p error set. */
    static bool isReadableRegularFile(const QString &path, QString *error);

private:
    static int interruptCallback(void *opaque);

    QMAVFFmpeg::FormatContextPtr m_context;
    QString m_path;
    std::chrono::steady_clock::time_point m_deadline;
    const std::atomic_bool *m_abort = nullptr;
    std::atomic_bool m_interrupted{false};
};
