#pragma once

#include <QImage>
#include <QSizeF>

/**
 * @brief Image operations shared by covers, frame thumbnails and drag images.
 *
 * Sizes are in points, that is the image's device-independent size (pixels
 * divided by its device pixel ratio). Results are new images with a device
 * pixel ratio of 1, so a result of W × H points has W × H pixels; the source
 * is never changed. Failures give a null image and one log line. Any thread.
 */
class NSImageExtension
{
public:
    NSImageExtension() = delete;

    /** @brief Largest side of a result, in pixels; bigger requests give a null image. */
    static constexpr int kMaximumSide = 16384;

    /** @brief The image as a bitmap in ARGB32 premultiplied; null for a null or empty image. */
    static QImage CGImage(const QImage &image);

    /**
     * @brief The whole image redrawn at exactly @p size (rounded to whole
     * pixels) with smooth interpolation, proportions not kept.
     *
     * An image without pixels logs "Invalid Image" and gives null; a size
     * that is not finite, rounds below one pixel or exceeds kMaximumSide logs
     * "Invalid Image Size" and gives null.
     *
     * The value-type form on purpose: the receiver is a `const QImage &` and
     * keeps its size, where a resize in place would also set the receiver's
     * own size to @p size. QImage is an implicitly shared value, so changing
     * the caller's image would be a surprise to every other holder of it; a
     * caller that wants the new size keeps the result instead.
     */
    static QImage resizeWithNewSize(const QImage &image, const QSizeF &size);

    /**
     * @brief Aspect fill: the image scaled by the larger of box width ÷ image
     * width and box height ÷ image height, so that it covers the whole box
     * and overflows it in one direction when the proportions differ; nothing
     * is cropped. A 200 × 100 image for a 120 × 120 box becomes 240 × 120.
     * Failures as in resizeWithNewSize.
     */
    static QImage adjuectWithNewSize(const QImage &image, const QSizeF &boxSize);
};
