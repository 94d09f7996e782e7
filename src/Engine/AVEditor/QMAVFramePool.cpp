/*
 * Hands out AVFrames whose planes come from one libavutil buffer pool per plane, sized once for a
 * single picture size and pixel format, so repeated pictures reuse memory. The constructor works
 * out aligned row and plane sizes, and any failure there leaves no planes, so take() fails with an
 * error.
 */
#include "Engine/AVEditor/QMAVFramePool.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace {

// Rows start on this boundary, as in pictures libavutil allocates itself.
constexpr int kRowAlignment = 64;
// Bytes readable past a plane's last row, for vector code that reads ahead.
constexpr size_t kPlanePadding = 64;

int aligned(int value)
{
    // Rounds up to the next multiple of 64, e.g. 1000 becomes 1024 and 1920 stays.
    return (value + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

} // namespace

QMAVFramePool::QMAVFramePool(QSize size, AVPixelFormat format)
    : m_size(size)
    , m_format(format)
{
    if (size.isEmpty())
        return;
    int lineSizes[4] = {};
    if (av_image_fill_linesizes(lineSizes, format, size.width()) < 0)
        return;
    ptrdiff_t strides[4] = {};
    for (int i = 0; i < 4; ++i) {
        // A zero line size marks a plane the format lacks.
        m_lineSizes[size_t(i)] = lineSizes[i] > 0 ? aligned(lineSizes[i]) : 0;
        strides[i] = m_lineSizes[size_t(i)];
    }
    size_t planeBytes[4] = {};
    if (av_image_fill_plane_sizes(planeBytes, format, size.height(), strides) < 0)
        return;
    // m_planes counts only the pools created, stopping at the first absent plane.
    for (int i = 0; i < 4 && planeBytes[i] > 0; ++i) {
        m_pools[size_t(i)] = av_buffer_pool_init(planeBytes[i] + kPlanePadding, av_buffer_alloc);
        if (!m_pools[size_t(i)])
            return;
        m_planes = i + 1;
    }
}

QMAVFramePool::~QMAVFramePool()
{
    // Buffers still out go back to the system when they are let go.
    for (AVBufferPool *&pool : m_pools)
        av_buffer_pool_uninit(&pool);
}

QMAVFFmpeg::FramePtr QMAVFramePool::take(QString *error)
{
    QMAVFFmpeg::FramePtr frame = m_planes > 0 ? QMAVFFmpeg::makeFrame() : QMAVFFmpeg::FramePtr();
    for (int i = 0; frame && i < m_planes; ++i) {
        // The buffer belongs to the frame, so it goes back to the pool when the frame is freed.
        frame->buf[i] = av_buffer_pool_get(m_pools[size_t(i)]);
        if (!frame->buf[i]) {
            // Resetting releases the planes taken so far.
            frame.reset();
            break;
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = m_lineSizes[size_t(i)];
    }
    if (!frame) {
        if (error)
            *error = QStringLiteral("Cannot allocate a picture");
        return {};
    }
    frame->format = m_format;
    frame->width = m_size.width();
    frame->height = m_size.height();
    return frame;
}
