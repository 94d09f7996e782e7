#pragma once

#include <QImage>
#include <QSize>

#include <list>
#include <mutex>
#include <optional>

/**
 * @brief Pictures of a file's key frames kept for a dragged pointer
 * (QMAVFrameSource::nearFrameAtTime): a picture near a time at once, without
 * the seek and the decoding of its key frame, which on a grainy 1080p clip
 * costs more than the pointer may wait.
 *
 * A picture is kept for the requests of one size and format, at keptSize()
 * of that size (it shows only while the pointer moves; the exact picture
 * follows when it rests), within kBudgetBytes; the least recently used go
 * first. Times are seconds of the file, as the source answers them.
 *
 * Threads: locked inside. The source that answers the requests and the
 * reader that decodes key frames ahead of the pointer (QMAVKeyPictureReader)
 * share one.
 */
class QMAVKeyPictures
{
public:
    struct Picture
    {
        double seconds = 0.0;   ///< the key frame's time
        QSize size;             ///< of the requests it answers
        QImage::Format format = QImage::Format_Invalid;
        QImage image;           ///< at keptSize(size)
    };

    /** @brief 24 MB: 27 pictures of requests at 1280x720, each kept at 640x360. */
    static constexpr qsizetype kBudgetBytes = qsizetype(24) << 20;
    /** @brief Half of each side from 640x360 up, smaller sizes as they are. */
    static QSize keptSize(QSize size);
    /** @brief How many pictures of requests of @p size the budget holds (at least 1). */
    static int capacity(QSize size);

    /**
     * @brief The picture for requests of @p size and @p format nearest to
     * @p seconds, which becomes the most recently used; none when none is kept.
     */
    std::optional<Picture> nearest(double seconds, QSize size, QImage::Format format);
    /** @brief Whether a picture for requests of @p size and @p format lies in [@p from, @p to). */
    bool holds(double from, double to, QSize size, QImage::Format format) const;
    /**
     * @brief Keeps @p image, the key frame at @p seconds made for requests of
     * @p size and @p format, at @p size or at keptSize(size) already.
     */
    void keep(double seconds, QSize size, QImage::Format format, const QImage &image);
    int count() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::list<Picture> m_pictures;  ///< most recent first
};
