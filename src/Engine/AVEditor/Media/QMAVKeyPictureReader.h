#pragma once

#include "Engine/AVEditor/Media/QMAVKeyPictures.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/**
 * @brief Decodes the key frames of one file around a dragged pointer ahead of
 * the requests, on a thread and with a decoder of its own, into the
 * QMAVKeyPictures that its source answers near requests from.
 *
 * A key frame of a grainy 1080p clip takes longer to decode than the pointer
 * may wait for its picture; the source's own decoder, which decodes on towards
 * the pointer, would keep every following step waiting while it does. The
 * reader's decoder runs on one thread, so a key frame comes out as soon as it
 * is decoded, without the frame threads' pipeline filling first.
 *
 * follow() says where the pointer is and at which size and format pictures
 * are asked for; the reader then decodes, nearest first, the key frames around
 * it that fit in three quarters of the pictures' budget, one at a time, and
 * sleeps once they are all kept. pause() stops it until the next follow(): a
 * read under way is cut off at once and the key frame being decoded is the
 * last, so the exact pictures the user waits for do not share the processors
 * with it.
 *
 * Threads: follow(), pause() and the state are for any thread; the reader's
 * decoding stays on its own thread, which the destructor joins.
 */
class QMAVKeyPictureReader
{
public:
    /**
     * @param keySeconds the times of the file's key frames (seconds of the file, rising)
     * @param pictures where the pictures go
     */
    QMAVKeyPictureReader(const QString &path, std::vector<double> keySeconds, std::shared_ptr<QMAVKeyPictures> pictures);
    ~QMAVKeyPictureReader();
    QMAVKeyPictureReader(const QMAVKeyPictureReader &) = delete;
    QMAVKeyPictureReader &operator=(const QMAVKeyPictureReader &) = delete;

    /** @brief The pointer is at @p seconds; pictures are asked for at @p size in @p format. */
    void follow(double seconds, QSize size, QImage::Format format);
    /** @brief Decodes nothing more until the next follow(). */
    void pause();
    /** @brief Nothing is being decoded and nothing will be until the pointer moves or the pictures change. */
    bool isIdle() const;
    /** @brief Key frames decoded so far. */
    int decodedKeyFrames() const { return m_decoded.load(); }

private:
    void loop();
    /** The key frame to decode next (under the lock): the nearest to the pointer that is not kept, or -1. */
    int nextKey() const;

    QString m_path;
    std::vector<double> m_keys;
    std::shared_ptr<QMAVKeyPictures> m_pictures;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_paused = true;
    bool m_busy = false;
    double m_pointer = 0.0;
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    std::vector<bool> m_failed; ///< key frames that gave no picture
    std::atomic_bool m_stop{false};
    std::atomic<int> m_decoded{0};
    std::thread m_thread;
};
