/*
 * Converts images to premultiplied ARGB32 bitmaps and redraws them at a requested size or at a
 * size that covers a box. Each result is a new image with a device pixel ratio of 1.
 * adjuectWithNewSize computes a target size from the image's device-independent size and hands it
 * to resizeWithNewSize, which validates it, rounds it and does the actual scaling. Each public
 * function rejects an image without pixels through hasPixels, logging before it returns null.
 */
#include "Utils/NSImageExtension.h"

#include "Utils/ToolLog.h"

#include <QtMath>

#include <cmath>

namespace {

bool hasPixels(const QImage &image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

} // namespace

QImage NSImageExtension::CGImage(const QImage &image)
{
    if (!hasPixels(image))
        return QImage();
    QImage bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A ratio of 1 makes the result's point size equal its pixel size, whatever ratio the source
    // carried.
    bitmap.setDevicePixelRatio(1.0);
    return bitmap;
}

QImage NSImageExtension::resizeWithNewSize(const QImage &image, const QSizeF &size)
{
    if (!hasPixels(image)) {
        ToolLog(QStringLiteral("Invalid Image"));
        return QImage();
    }
    const double width = size.width();
    const double height = size.height();
    // Checked before any rounding so that NaN or huge values never reach an integer conversion.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0.5 || height < 0.5
        || width >= kMaximumSide + 0.5 || height >= kMaximumSide + 0.5) {
        ToolLog(QStringLiteral("Invalid Image Size"));
        return QImage();
    }
    // The bounds above match qRound: 0.5 rounds up to 1 pixel and 16384.49 rounds to 16384, so
    // every size that passes gives between 1 and kMaximumSide pixels.
    const QSize pixels(qRound(width), qRound(height));
    QImage resized = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    resized.setDevicePixelRatio(1.0);
    return resized;
}

QImage NSImageExtension::adjuectWithNewSize(const QImage &image, const QSizeF &boxSize)
{
    if (!hasPixels(image)) {
        ToolLog(QStringLiteral("Invalid Image"));
        return QImage();
    }
    const QSizeF points = image.deviceIndependentSize();
    // The larger ratio makes both sides at least the box: a 200 × 100 image in a 120 × 120 box
    // gives max(0.6, 1.2) = 1.2, so 240 × 120. A zero box gives 0 × 0, which resizeWithNewSize
    // rejects as an invalid size.
    const double scale = std::max(boxSize.width() / points.width(), boxSize.height() / points.height());
    return resizeWithNewSize(image, QSizeF(points.width() * scale, points.height() * scale));
}
