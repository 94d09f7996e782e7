/*
 * Lays one 32-bit picture over another with plain pixel loops on the calling thread. The painter
 * overload first checks that the painter's state amounts to a whole-pixel source-over onto a
 * QImage, then hands on to the image overload. That overload clips the placement to the target
 * and, line by line, copies opaque pixels or blends premultiplied ones through blendLine.
 * blendLine does four pixels at a time with SSE2 and leaves the rest to the scalar over(); both
 * use the same rounding as byteMultiply.
 */
#include "Engine/AVEditor/QMAVImageBlend.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// x × a / 255 for the two bytes of each half of a pixel, rounded as Qt's BYTE_MUL rounds.
inline uint byteMultiply(uint x, uint a)
{
    // Red and blue sit 16 bits apart, so one multiply scales both without either carrying into the
    // other. Adding t >> 8 and 0x80 before the shift divides by 255 with rounding: 200 × 127 =
    // 25400 gives (25400 + 99 + 128) >> 8 = 100.
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    // Alpha and green are handled the same way but stay in the high byte of each half instead of
    // being shifted down.
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

inline QRgb over(QRgb target, QRgb source)
{
    // Any alpha of 255 means the pixel is opaque and replaces the target outright.
    if (source >= 0xff000000u)
        return source;
    // A pixel of all zeros is fully transparent and leaves the target as it is.
    if (source == 0)
        return target;
    // qAlpha(~source) is 255 − α.
    return source + byteMultiply(target, qAlpha(~source));
}

// Source-over of a line of premultiplied pixels; four at a time in the same 16-bit arithmetic.
void blendLine(QRgb *into, const QRgb *from, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i colourMask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x0080);
    const __m128i full = _mm_set1_epi16(0x00ff);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= width; x += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x));
        const __m128i alphas = _mm_and_si128(source, opaque);
        // All four alphas are 255, so the four pixels are copied, as over() does.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(into + x), source);
            continue;
        }
        // All four pixels are zero, so the target is left untouched.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(source, _mm_setzero_si128())) == 0xffff)
            continue;
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i *>(into + x));
        // 255 − α of each source pixel in both 16-bit halves of its 32 bits.
        __m128i keep = _mm_srli_epi32(source, 24);
        keep = _mm_sub_epi16(full, _mm_or_si128(keep, _mm_slli_epi32(keep, 16)));
        // The target's alpha and green move to the low byte of each 16-bit lane, and red and blue
        // are masked there. Each lane then multiplies one byte by 255 − α without overflowing 16
        // bits.
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(target, 8), keep);
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(target, colourMask), keep);
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        // This is the same rounding as byteMultiply. Red and blue are shifted down, alpha and
        // green keep their high bytes, and the merged result is added to the source.
        ag = _mm_andnot_si128(colourMask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(into + x), _mm_add_epi32(source, _mm_or_si128(ag, rb)));
    }
#endif
    // Handles the pixels left over when the width is not a multiple of four, or every pixel when
    // SSE2 is absent.
    for (; x < width; ++x)
        into[x] = over(into[x], from[x]);
}

} // namespace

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
    // This is the picture's column for the area's first pixel: at.x() = −10 with the area starting
    // at 0 reads from column 10.
    const int fromX = area.left() - at.x();
    // RGB32 (0xffRRGGBB) and opaque straight ARGB32 are copied, as the painter copies them.
    if (format == QImage::Format_ARGB32) {
        // Every alpha is checked before any line is written, so a false return leaves the target
        // untouched.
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
        if (format == QImage::Format_ARGB32_Premultiplied)
            blendLine(into, from, width);
        else
            std::memcpy(into, from, size_t(width) * sizeof(QRgb));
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
    // Anything beyond a translation (scale, rotation, projection) changes the pixels, so the
    // caller's painter must draw it.
    if (transform.type() > QTransform::TxTranslate)
        return false;
    const QPointF place = transform.map(at);
    const double x = std::round(place.x()), y = std::round(place.y());
    // Only whole-pixel placements match the painter exactly. The 1e6 bound keeps the int
    // conversion below in range.
    if (x != place.x() || y != place.y() || std::abs(x) > 1e6 || std::abs(y) > 1e6)
        return false;
    // A devType() of Image makes the device a QImage.
    auto *target = static_cast<QImage *>(device);
    if (target->devicePixelRatio() != 1.0 || picture.devicePixelRatio() != 1.0)
        return false;
    return drawOver(*target, QPoint(int(x), int(y)), picture);
}
