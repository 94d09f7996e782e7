#pragma once

#include <QImage>
#include <memory>

/**
 * @brief One decoded picture, upright and converted to the size and format asked for.
 *
 * Handed around as QMAVVideoFramePtr, a shared read-only handle: once made, a
 * frame is never changed, so any thread may hold and read it.
 */
struct QMAVVideoFrame
{
    QImage image;
    double timeSeconds = 0.0;     ///< presentation time of the picture, seconds from the file's start
    double durationSeconds = 0.0; ///< until the next picture; 0 for the last one and for stills
};

using QMAVVideoFramePtr = std::shared_ptr<const QMAVVideoFrame>;
