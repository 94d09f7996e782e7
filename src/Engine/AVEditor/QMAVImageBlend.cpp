#include "Engine/AVEditor/QMAVImageBlend.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

// x × a / 255 for the two bytes of each half of a pixel, rounded as Qt's BYTE_MUL rounds.
inline uint byteMultiply(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

bool isOpaqueFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32;
}

} // namespace

QRgb QMAVImageBlend::sourceOver(QRgb target, QRgb source)
{
    if (source >= 0xff000000u)
        return source;
    if (source == 0)
        return target;
    return source + byteMultiply(target, qAlpha(~source));
}

bool QMAVImageBlend::drawOver(QImage &target, QPoint at, const QImage &picture)
{
    const QImage::Format targetFormat = target.format();
    if (targetFormat != QImage::Format_RGB32 && targetFormat != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QImage::Format format = picture.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_ARGB32)
        return false;
    const QRect area = QRect(at, picture.size()).intersected(target.rect());
    if (area.isEmpty())
        return true;
    const int width = area.width();
    const int fromX = area.left() - at.x();
    // An RGB32 picture's unused byte reads as 255 in the painter; straight ARGB32 must be opaque.
    const bool opaque = isOpaqueFormat(format);
    if (format == QImage::Format_ARGB32) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y - at.y())) + fromX;
            for (int x = 0; x < width; ++x)
                if (qAlpha(line[x]) != 255)
                    return false;
        }
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y - at.y())) + fromX;
        QRgb *into = reinterpret_cast<QRgb *>(target.scanLine(y)) + area.left();
        if (opaque) {
            for (int x = 0; x < width; ++x)
                into[x] = from[x] | 0xff000000u;
        } else if (format == QImage::Format_ARGB32) {
            std::memcpy(into, from, size_t(width) * sizeof(QRgb));
        } else {
            for (int x = 0; x < width; ++x)
                into[x] = sourceOver(into[x], from[x]);
        }
    }
    return true;
}

bool QMAVImageBlend::drawOver(QPainter &painter, QPointF at, const QImage &picture)
{
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform transform = painter.combinedTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    const QPointF place = transform.map(at);
    const double x = std::round(place.x()), y = std::round(place.y());
    if (x != place.x() || y != place.y() || std::abs(x) > 1e6 || std::abs(y) > 1e6)
        return false;
    auto *target = static_cast<QImage *>(device);
    if (target->devicePixelRatio() != 1.0 || picture.devicePixelRatio() != 1.0)
        return false;
    return drawOver(*target, QPoint(int(x), int(y)), picture);
}
