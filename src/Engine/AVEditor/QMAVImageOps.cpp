/*
 * Implements the compositor's pixel operations on 32-bit pictures, each pixel read as one uint32
 * of four byte channels. Colour changes are built as ColorMatrix values chained with after() and
 * applied per pixel by applyColorMatrix. blur runs three horizontal and three vertical sliding box
 * passes through boxLine and boxBlur, shrinking the picture first for large radii; blurArea runs
 * blur on a padded copy. pixelate, mix and fadeTowards are single passes with integer rounding.
 * All operations except mix convert with ensure32Bit first.
 */
#include "Engine/AVEditor/QMAVImageOps.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

inline uint8_t clampByte(float value)
{
    // Rounds half up, so 127.5 becomes 128, and clips to 0–255.
    return uint8_t(value <= 0.f ? 0 : value >= 255.f ? 255 : int(value + 0.5f));
}

// One box pass along a line of @p count pixels (4 channels each), @p stride
// pixels apart, into @p out (same layout, stride 1), edges clamped.
void boxLine(const uint32_t *in, int count, int stride, int half, uint32_t *out)
{
    const int width = 2 * half + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](uint32_t p, int sign) {
        sum[0] += sign * int(p & 0xff);
        sum[1] += sign * int((p >> 8) & 0xff);
        sum[2] += sign * int((p >> 16) & 0xff);
        sum[3] += sign * int(p >> 24);
    };
    // Indices past either end read the end pixel, so the edges are not darkened by missing
    // neighbours.
    auto at = [&](int i) { return in[size_t(std::clamp(i, 0, count - 1)) * size_t(stride)]; };
    // Primes the sum with the window centred on pixel 0.
    for (int i = -half; i <= half; ++i)
        add(at(i), 1);
    // Adding half the width before dividing rounds to nearest. With half 1, pixels 10, 20 and 40
    // sum to 70, and (70 + 1) / 3 = 23.
    const int rounding = width / 2;
    for (int i = 0; i < count; ++i) {
        out[i] = uint32_t((sum[0] + rounding) / width) | (uint32_t((sum[1] + rounding) / width) << 8)
                 | (uint32_t((sum[2] + rounding) / width) << 16) | (uint32_t((sum[3] + rounding) / width) << 24);
        // Slides the window one pixel: the pixel entering on the right is added and the one at i −
        // half leaves. Each output therefore costs the same whatever the radius.
        add(at(i + half + 1), 1);
        add(at(i - half), -1);
    }
}

// Three box passes in each direction over a whole picture.
void boxBlur(QImage &image, int half)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0 || half <= 0)
        return;
    // Two whole-picture buffers alternate; after each swap the latest pass is in a, which is what
    // gets written back at the end.
    std::vector<uint32_t> a(size_t(w) * h);
    std::vector<uint32_t> b(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t *>(image.constScanLine(y)), w, a.data() + size_t(y) * w);
    // Three passes of the same box approximate a Gaussian. Every channel, alpha included, is
    // averaged with the same rounding, so no colour ends above its alpha and premultiplied pixels
    // stay valid.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(a.data() + size_t(y) * w, w, 1, half, b.data() + size_t(y) * w);
        std::swap(a, b);
    }
    // Vertical passes: one running sum per column, walking down the rows.
    const int width = 2 * half + 1;
    const int rounding = width / 2;
    // Four channel sums are kept per column. A whole row is added or removed at a time, so rows
    // are read in memory order rather than down each column.
    std::vector<int> sum(size_t(w) * 4);
    for (int pass = 0; pass < 3; ++pass) {
        std::fill(sum.begin(), sum.end(), 0);
        // Rows above the top or below the bottom clamp to the edge row, as in boxLine.
        auto row = [&](int y) { return a.data() + size_t(std::clamp(y, 0, h - 1)) * w; };
        auto addRow = [&](const uint32_t *line, int sign) {
            int *s = sum.data();
            for (int x = 0; x < w; ++x, s += 4) {
                const uint32_t p = line[x];
                s[0] += sign * int(p & 0xff);
                s[1] += sign * int((p >> 8) & 0xff);
                s[2] += sign * int((p >> 16) & 0xff);
                s[3] += sign * int(p >> 24);
            }
        };
        for (int y = -half; y <= half; ++y)
            addRow(row(y), 1);
        for (int y = 0; y < h; ++y) {
            uint32_t *out = b.data() + size_t(y) * w;
            const int *s = sum.data();
            for (int x = 0; x < w; ++x, s += 4)
                out[x] = uint32_t((s[0] + rounding) / width) | (uint32_t((s[1] + rounding) / width) << 8)
                         | (uint32_t((s[2] + rounding) / width) << 16) | (uint32_t((s[3] + rounding) / width) << 24);
            addRow(row(y + half + 1), 1);
            addRow(row(y - half), -1);
        }
        std::swap(a, b);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(a.data() + size_t(y) * w, w, reinterpret_cast<uint32_t *>(image.scanLine(y)));
}

} // namespace

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::after(const ColorMatrix &first) const
{
    // The linear part is this × first, and the offset is this matrix applied to first's offset
    // plus this offset, giving x → M(F·x + f) + o.
    ColorMatrix result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float v = 0.f;
            for (int k = 0; k < 3; ++k)
                v += m[r][k] * first.m[k][c];
            result.m[r][c] = v;
        }
        float o = offset[r];
        for (int k = 0; k < 3; ++k)
            o += m[r][k] * first.offset[k];
        result.offset[r] = o;
    }
    return result;
}

bool QMAVImageOps::ColorMatrix::isIdentity() const
{
    for (int r = 0; r < 3; ++r) {
        // A matrix that differs from the identity by float rounding alone still counts as the
        // identity, so applyColorMatrix returns early for it.
        if (std::abs(offset[r]) > 1e-6f)
            return false;
        for (int c = 0; c < 3; ++c)
            if (std::abs(m[r][c] - (r == c ? 1.f : 0.f)) > 1e-6f)
                return false;
    }
    return true;
}

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::scale(float r, float g, float b)
{
    ColorMatrix result;
    result.m[0][0] = r;
    result.m[1][1] = g;
    result.m[2][2] = b;
    return result;
}

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::add(float r, float g, float b)
{
    ColorMatrix result;
    result.offset[0] = r;
    result.offset[1] = g;
    result.offset[2] = b;
    return result;
}

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::contrast(float factor)
{
    ColorMatrix result = scale(factor, factor, factor);
    // With factor 2, 0.75 becomes 0.75 × 2 − 0.5 = 1.0, while 0.5 stays 0.5.
    const float shift = 0.5f * (1.f - factor);
    for (float &o : result.offset)
        o = shift;
    return result;
}

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::saturation(float factor)
{
    ColorMatrix result;
    const float weights[3] = {kLumaR, kLumaG, kLumaB};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[r][c] = (1.f - factor) * weights[c] + (r == c ? factor : 0.f);
    return result;
}

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::hueRotation(float radians)
{
    // The usual luma-keeping hue turn about the grey axis (as in SVG's hueRotate).
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    ColorMatrix result;
    // At 0 radians (c = 1, s = 0) this is the identity. Every row sums to 1 for any angle, so
    // greys stay grey.
    result.m[0][0] = 0.213f + c * 0.787f - s * 0.213f;
    result.m[0][1] = 0.715f - c * 0.715f - s * 0.715f;
    result.m[0][2] = 0.072f - c * 0.072f + s * 0.928f;
    result.m[1][0] = 0.213f - c * 0.213f + s * 0.143f;
    result.m[1][1] = 0.715f + c * 0.285f + s * 0.140f;
    result.m[1][2] = 0.072f - c * 0.072f - s * 0.283f;
    result.m[2][0] = 0.213f - c * 0.213f - s * 0.787f;
    result.m[2][1] = 0.715f - c * 0.715f + s * 0.715f;
    result.m[2][2] = 0.072f + c * 0.928f + s * 0.072f;
    return result;
}

QMAVImageOps::ColorMatrix QMAVImageOps::ColorMatrix::mono()
{
    return saturation(0.f);
}

void QMAVImageOps::ensure32Bit(QImage &image)
{
    // Pictures with an alpha channel become premultiplied; others become RGB32.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
}

void QMAVImageOps::applyColorMatrix(QImage &image, const ColorMatrix &matrix)
{
    // An identity matrix or a null picture returns before any conversion, so the picture keeps its
    // format.
    if (matrix.isIdentity() || image.isNull())
        return;
    ensure32Bit(image);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    // In 0–255 units; offsets scale with alpha for premultiplied pixels.
    float m[3][3];
    float o[3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = matrix.m[r][c];
        // Offsets are given in 0–1 units and are scaled to 0–255 here.
        o[r] = matrix.offset[r] * 255.f;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = line[x];
            // RGB32 counts as alpha 255 whatever its top byte holds, and a fully transparent
            // premultiplied pixel is skipped unchanged.
            const uint32_t alpha = premultiplied ? p >> 24 : 255;
            if (alpha == 0)
                continue;
            const float af = float(alpha) / 255.f;
            const float rr = float((p >> 16) & 0xff), gg = float((p >> 8) & 0xff), bb = float(p & 0xff);
            const float limit = float(alpha);
            auto channel = [&](int r) {
                // The channels are premultiplied, so the linear part already scales with alpha,
                // and multiplying the offset by α/255 keeps the result premultiplied. With alpha
                // 128, red 64 and offset 0.25: 64 + 63.75 × 0.502 ≈ 96.
                const float v = m[r][0] * rr + m[r][1] * gg + m[r][2] * bb + o[r] * af;
                // Capping at alpha keeps a premultiplied channel no greater than its alpha; for
                // RGB32 the cap is 255.
                return uint32_t(std::min<float>(clampByte(v), limit));
            };
            // RGB32 output always gets the alpha byte 0xff.
            line[x] = (p & 0xff000000u) | (premultiplied ? 0u : 0xff000000u) | (channel(0) << 16)
                      | (channel(1) << 8) | channel(2);
        }
    }
}

QMAVImageOps::ColorMatrix QMAVImageOps::colorControls(double contrast, double saturation, double brightness,
                                                      double hue)
{
    // Each step is composed after the one before, so contrast applies first and hue last, all in
    // one matrix applied once per pixel.
    ColorMatrix result = ColorMatrix::contrast(float(contrast));
    result = ColorMatrix::saturation(float(saturation)).after(result);
    result = ColorMatrix::add(float(brightness), float(brightness), float(brightness)).after(result);
    // Hue 1 becomes π radians, half a turn.
    result = ColorMatrix::hueRotation(float(hue * M_PI)).after(result);
    return result;
}

void QMAVImageOps::blur(QImage &image, double radius)
{
    // !(radius >= 0.5) also rejects NaN.
    if (image.isNull() || !(radius >= 0.5))
        return;
    ensure32Bit(image);
    // The radius is about twice the standard deviation, so the box half-width is radius / 2:
    // radius 3 gives half 2, a 5-pixel box.
    int half = std::max(1, int(std::lround(radius / 2.0)));
    // Large radii blur a smaller copy: the same look at a fraction of the work.
    const int factor = half >= 8 ? half / 4 : 1;
    if (factor > 1) {
        const QSize full = image.size();
        const QSize small(std::max(1, full.width() / factor), std::max(1, full.height() / factor));
        QImage reduced = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ensure32Bit(reduced);
        boxBlur(reduced, std::max(1, int(std::lround(double(half) / factor))));
        QImage restored = reduced.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // When the scaled-up picture's format differs, it is converted back so the caller's
        // picture keeps its format.
        if (restored.format() != image.format())
            restored = restored.convertToFormat(image.format());
        image = restored;
        return;
    }
    boxBlur(image, half);
}

void QMAVImageOps::blurArea(QImage &image, const QRect &area, double radius)
{
    // The conversion happens even when the area turns out empty.
    ensure32Bit(image);
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty() || !(radius >= 0.5))
        return;
    // Pixels outside the area are read so its edge blurs with real neighbours rather than clamped
    // ones; radius 4 gives a margin of 7.
    const int margin = int(std::ceil(radius * 1.5)) + 1;
    const QRect around = inside.adjusted(-margin, -margin, margin, margin).intersected(image.rect());
    QImage part = image.copy(around);
    blur(part, radius);
    QPainter painter(&image);
    // Source mode replaces the pixels, alpha included, instead of blending the blurred copy over
    // the original.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The source rectangle is the area in the copy's coordinates.
    painter.drawImage(inside.topLeft(), part, inside.translated(-around.topLeft()));
}

void QMAVImageOps::pixelate(QImage &image, int blockSize)
{
    if (image.isNull() || blockSize <= 1)
        return;
    ensure32Bit(image);
    const int w = image.width();
    const int h = image.height();
    // Blocks start at the top left; those on the right and bottom edges are cut short.
    for (int by = 0; by < h; by += blockSize) {
        const int y1 = std::min(h, by + blockSize);
        for (int bx = 0; bx < w; bx += blockSize) {
            const int x1 = std::min(w, bx + blockSize);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = by; y < y1; ++y) {
                const auto *line = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
                for (int x = bx; x < x1; ++x) {
                    const uint32_t p = line[x];
                    sum[0] += p & 0xff;
                    sum[1] += (p >> 8) & 0xff;
                    sum[2] += (p >> 16) & 0xff;
                    sum[3] += p >> 24;
                }
            }
            // n is the block's actual pixel count, so edge blocks average only the pixels they
            // hold. Adding n / 2 rounds to nearest.
            const uint64_t n = uint64_t(y1 - by) * uint64_t(x1 - bx);
            const uint32_t mean = uint32_t((sum[0] + n / 2) / n) | (uint32_t((sum[1] + n / 2) / n) << 8)
                                  | (uint32_t((sum[2] + n / 2) / n) << 16) | (uint32_t((sum[3] + n / 2) / n) << 24);
            for (int y = by; y < y1; ++y) {
                auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
                std::fill(line + bx, line + x1, mean);
            }
        }
    }
}

void QMAVImageOps::mix(const QImage &a, const QImage &b, double t, QImage &out)
{
    // The weight is in 256ths and clamped, so t outside 0–1 gives pure A or pure B; t = 0.5 gives
    // 128.
    const int weight = std::clamp(int(std::lround(t * 256.0)), 0, 256);
    // Only the area common to all three pictures is written. The pictures are read as 32-bit
    // pixels with no conversion, so they must already be 32-bit.
    const int w = std::min({a.width(), b.width(), out.width()});
    const int h = std::min({a.height(), b.height(), out.height()});
    for (int y = 0; y < h; ++y) {
        const auto *la = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        auto *lo = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t pa = la[x], pb = lb[x];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int ca = int((pa >> shift) & 0xff), cb = int((pb >> shift) & 0xff);
                // Alpha is mixed like the colours. With 200 and 100 at weight 64: (200 × 192 + 100
                // × 64 + 128) >> 8 = 175.
                result |= uint32_t((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
            }
            lo[x] = result;
        }
    }
}

void QMAVImageOps::fadeTowards(QImage &image, double factor, int level)
{
    ensure32Bit(image);
    const int keep = std::clamp(int(std::lround(factor * 256.0)), 0, 256);
    // This is the grey level's share, rounded. Factor 0.5 and level 255 give keep 128 and add 128,
    // so a channel of 200 becomes 100 + 128 = 228.
    const int add = (std::clamp(level, 0, 255) * (256 - keep) + 128) >> 8;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = line[x];
            // Alpha is kept; only the three colour channels fade.
            uint32_t result = p & 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8)
                result |= uint32_t(((int((p >> shift) & 0xff) * keep) >> 8) + add) << shift;
            line[x] = result;
        }
    }
}
