#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

#include <QSize>
#include <QString>

#include <array>

struct AVBufferPool;

/**
 * @brief Pictures of one size and pixel format whose memory is used again.
 *
 * A fresh picture of a few megabytes is new memory every time: the system
 * hands it out page by page, zeroed, and a pipeline that makes one a picture
 * spends more on that than on filling it. A picture from the pool takes the
 * memory a picture it handed out before has let go; the memory goes back
 * when the last reference to the picture's planes ends, on any thread, even
 * after the pool itself is gone.
 *
 * Threads: take() may be called from any thread.
 */
class QMAVFramePool
{
public:
    QMAVFramePool(QSize size, AVPixelFormat format);
    ~QMAVFramePool();
    QMAVFramePool(const QMAVFramePool &) = delete;
    QMAVFramePool &operator=(const QMAVFramePool &) = delete;

    QSize size() const { return m_size; }
    AVPixelFormat format() const { return m_format; }

    /** @brief A picture of the pool's size and format, its samples not set; null when out of memory. */
    QMAVFFmpeg::FramePtr take(QString *error = nullptr);

private:
    QSize m_size;
    AVPixelFormat m_format;
    int m_planes = 0;
    std::array<int, 4> m_lineSizes{};
    std::array<AVBufferPool *, 4> m_pools{};
};
