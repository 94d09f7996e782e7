/*
 * Applies a filter code to a picture in place. Colour looks become one colour matrix applied to
 * every pixel. The other looks loop over rows of 32-bit RGB words, and some read a luma copy, a
 * saved row or a blurred copy so that the neighbours they read are not yet overwritten. apply()
 * converts the picture to RGB32 first, which every helper relies on when it reads rows as
 * uint32_t, and radii and block sizes follow the picture width.
 */
#include "Engine/AVEditor/QMAVFilterRenderer.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVImageOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

using ColorMatrix = QMAVImageOps::ColorMatrix;

namespace {

// Pixels are 0xAARRGGBB words, so red sits in bits 16 to 23.
inline int red(uint32_t p) { return int((p >> 16) & 0xff); }
inline int green(uint32_t p) { return int((p >> 8) & 0xff); }
inline int blue(uint32_t p) { return int(p & 0xff); }
// Clamps each channel and sets alpha to 255, so callers may pass out-of-range sums, e.g. 2*200-100
// = 300 becomes 255.
inline uint32_t rgb(int r, int g, int b)
{
    return 0xff000000u | (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8)
           | uint32_t(std::clamp(b, 0, 255));
}

uint32_t *line(QImage &image, int y)
{
    return reinterpret_cast<uint32_t *>(image.scanLine(y));
}

const uint32_t *line(const QImage &image, int y)
{
    return reinterpret_cast<const uint32_t *>(image.constScanLine(y));
}

// A luma copy taken before a loop writes over the frame keeps the neighbours it reads original.
std::vector<uint8_t> lumaPlane(const QImage &image)
{
    std::vector<uint8_t> plane(size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t *in = line(image, y);
        uint8_t *out = plane.data() + size_t(y) * image.width();
        for (int x = 0; x < image.width(); ++x)
            out[x] = uint8_t(QMAVImageOps::luma(in[x]));
    }
    return plane;
}

// At least one pixel, e.g. 1920 wide at 1/80 gives 24.
double radiusOf(const QImage &image, double fractionOfWidth)
{
    return std::max(1.0, image.width() * fractionOfWidth);
}

// Clears *known for codes without a matrix so apply() goes on to the other looks.
ColorMatrix colourFilterMatrix(int code, bool *known)
{
    *known = true;
    switch (code) {
    case QMAVEffectCodes::FilterMono:
        return ColorMatrix::mono();
    case QMAVEffectCodes::FilterSepia: {
        ColorMatrix m;
        const float sepia[3][3] = {{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};
        std::copy(&sepia[0][0], &sepia[0][0] + 9, &m.m[0][0]);
        return m;
    }
    case QMAVEffectCodes::FilterWarm:
        return ColorMatrix::add(0.04f, 0.04f, 0.04f).after(ColorMatrix::scale(1.10f, 1.03f, 0.85f));
    case QMAVEffectCodes::FilterCool:
        return ColorMatrix::scale(0.88f, 1.00f, 1.12f);
    case QMAVEffectCodes::FilterVivid:
        return ColorMatrix::contrast(1.1f).after(ColorMatrix::saturation(1.5f));
    case QMAVEffectCodes::FilterFaded: {
        ColorMatrix m = ColorMatrix::contrast(0.8f);
        m = ColorMatrix::saturation(0.8f).after(m);
        return ColorMatrix::add(0.1f, 0.1f, 0.1f).after(ColorMatrix::scale(0.9f, 0.9f, 0.9f)).after(m);
    }
    case QMAVEffectCodes::FilterNoir:
        return ColorMatrix::contrast(1.6f).after(ColorMatrix::mono());
    case QMAVEffectCodes::FilterVintage: {
        ColorMatrix m = ColorMatrix::saturation(0.6f);
        m = ColorMatrix::add(0.06f, 0.03f, -0.10f).after(m);
        return ColorMatrix::add(0.06f, 0.06f, 0.06f).after(ColorMatrix::scale(0.94f, 0.94f, 0.94f)).after(m);
    }
    case QMAVEffectCodes::FilterInvert: {
        ColorMatrix m = ColorMatrix::scale(-1.f, -1.f, -1.f);
        return ColorMatrix::add(1.f, 1.f, 1.f).after(m);
    }
    default:
        *known = false;
        return {};
    }
}

} // namespace

void QMAVFilterRenderer::apply(int code, QImage &frame, double timeSeconds)
{
    if (frame.isNull() || !QMAVEffectCodes::isKnownFilter(code))
        return;
    // RGB32 is the layout line() and the pixel helpers read; any alpha is dropped.
    if (frame.format() != QImage::Format_RGB32)
        frame = frame.convertToFormat(QImage::Format_RGB32);

    bool isMatrix = false;
    const ColorMatrix matrix = colourFilterMatrix(code, &isMatrix);
    // Matrix looks return here; the switch below only meets the rest.
    if (isMatrix) {
        QMAVImageOps::applyColorMatrix(frame, matrix);
        return;
    }
    switch (code) {
    case QMAVEffectCodes::FilterTealOrange: tealOrange(frame); break;
    case QMAVEffectCodes::FilterSoftBlur: QMAVImageOps::blur(frame, radiusOf(frame, 1.0 / 80.0)); break;
    case QMAVEffectCodes::FilterVignette: vignette(frame); break;
    case QMAVEffectCodes::FilterPixelate:
        // Block size is width/48 rounded, at least 2, e.g. 40 at 1920 wide.
        QMAVImageOps::pixelate(frame, std::max(2, int(std::lround(frame.width() / 48.0))));
        break;
    case QMAVEffectCodes::FilterSketch: sketch(frame); break;
    case QMAVEffectCodes::FilterEmboss: emboss(frame); break;
    case QMAVEffectCodes::FilterPosterize: posterize(frame); break;
    case QMAVEffectCodes::FilterFilmGrain: filmGrain(frame, timeSeconds); break;
    case QMAVEffectCodes::FilterRgbSplit: rgbSplit(frame); break;
    case QMAVEffectCodes::FilterMirror: mirror(frame); break;
    case QMAVEffectCodes::FilterGlow: glow(frame); break;
    case QMAVEffectCodes::FilterSharpen: sharpen(frame); break;
    default: break;
    }
}

// Each pixel moves a quarter of the way toward a target that runs from teal at black to orange at
// white by luma, e.g. black (0,0,0) becomes (0,32,32).
void QMAVFilterRenderer::tealOrange(QImage &frame)
{
    constexpr float teal[3] = {0.f, 127.5f, 127.5f};
    constexpr float orange[3] = {255.f, 153.f, 51.f};
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        for (int x = 0; x < frame.width(); ++x) {
            const uint32_t p = px[x];
            const float l = float(QMAVImageOps::luma(p)) / 255.f;
            const float c[3] = {float(red(p)), float(green(p)), float(blue(p))};
            int out[3];
            for (int i = 0; i < 3; ++i) {
                const float target = (1.f - l) * teal[i] + l * orange[i];
                out[i] = int(std::lround(c[i] + 0.25f * (target - c[i])));
            }
            px[x] = rgb(out[0], out[1], out[2]);
        }
    }
}

void QMAVFilterRenderer::vignette(QImage &frame)
{
    const double cx = frame.width() / 2.0;
    const double cy = frame.height() / 2.0;
    const double halfDiagonal = std::hypot(cx, cy);
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        const double dy = (y + 0.5 - cy) / halfDiagonal;
        for (int x = 0; x < frame.width(); ++x) {
            const double dx = (x + 0.5 - cx) / halfDiagonal;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Distance is measured in half-diagonals, so corners lie at 1. Below 0.45 pixels are
            // kept, and beyond 0.85 they are darkened by 70% with a smoothstep between. At s = 1
            // the factor is 77/256, turning 200 into 60.
            const double s = std::clamp((r - 0.45) / (0.85 - 0.45), 0.0, 1.0);
            const int factor = int(std::lround((1.0 - 0.7 * s * s * (3.0 - 2.0 * s)) * 256.0));
            const uint32_t p = px[x];
            px[x] = rgb((red(p) * factor) >> 8, (green(p) * factor) >> 8, (blue(p) * factor) >> 8);
        }
    }
}

void QMAVFilterRenderer::sketch(QImage &frame)
{
    const int w = frame.width();
    const int h = frame.height();
    const std::vector<uint8_t> l = lumaPlane(frame);
    // Coordinates clamp to the edge, so border pixels repeat their neighbour.
    auto at = [&](int x, int y) { return int(l[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]); };
    for (int y = 0; y < h; ++y) {
        uint32_t *px = line(frame, y);
        for (int x = 0; x < w; ++x) {
            // Sobel gradients on luma; half the magnitude is taken from white, so flat areas stay
            // white, e.g. gx=200, gy=0 gives 155.
            const int gx = -at(x - 1, y - 1) - 2 * at(x - 1, y) - at(x - 1, y + 1) + at(x + 1, y - 1)
                           + 2 * at(x + 1, y) + at(x + 1, y + 1);
            const int gy = -at(x - 1, y - 1) - 2 * at(x, y - 1) - at(x + 1, y - 1) + at(x - 1, y + 1)
                           + 2 * at(x, y + 1) + at(x + 1, y + 1);
            const int strength = int(std::sqrt(double(gx * gx + gy * gy)) * 0.5);
            const int v = 255 - std::min(255, strength);
            px[x] = rgb(v, v, v);
        }
    }
}

void QMAVFilterRenderer::emboss(QImage &frame)
{
    const int w = frame.width();
    const int h = frame.height();
    const std::vector<uint8_t> l = lumaPlane(frame);
    auto at = [&](int x, int y) { return int(l[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]); };
    for (int y = 0; y < h; ++y) {
        uint32_t *px = line(frame, y);
        for (int x = 0; x < w; ++x) {
            // The diagonal difference, doubled, is added to mid-grey, so flat areas become 128.
            const int v = 128 + 2 * (at(x + 1, y + 1) - at(x - 1, y - 1));
            px[x] = rgb(v, v, v);
        }
    }
}

void QMAVFilterRenderer::posterize(QImage &frame)
{
    // A slight blur of width/400, at least one pixel, first smooths noise that would split into
    // speckled levels.
    QMAVImageOps::blur(frame, radiusOf(frame, 1.0 / 400.0));
    uint8_t levels[256];
    for (int i = 0; i < 256; ++i)
        levels[i] = uint8_t(std::lround(std::round(i / 255.0 * 3.0) / 3.0 * 255.0));
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        for (int x = 0; x < frame.width(); ++x) {
            const uint32_t p = px[x];
            px[x] = rgb(levels[red(p)], levels[green(p)], levels[blue(p)]);
        }
    }
}

void QMAVFilterRenderer::filmGrain(QImage &frame, double timeSeconds)
{
    // The whole millisecond seeds the grain, so the same time gives the same grain; negative times
    // count as zero.
    const uint32_t millisecond = uint32_t(std::llround(std::max(0.0, timeSeconds) * 1000.0));
    const uint32_t seed = QMAVImageOps::hash32(millisecond * 2654435761u + 1u);
    constexpr double amplitude = 0.08 * 255.0;
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        for (int x = 0; x < frame.width(); ++x) {
            // Hashes the position with the seed and scales it to about ±20; the same amount goes
            // to all three channels, so the grain is grey.
            const uint32_t n = QMAVImageOps::hash32(seed ^ QMAVImageOps::hash32(uint32_t(y) * 65537u + uint32_t(x)));
            const int grain = int(std::lround((double(n & 0xffff) / 65535.0 * 2.0 - 1.0) * amplitude));
            const uint32_t p = px[x];
            px[x] = rgb(red(p) + grain, green(p) + grain, blue(p) + grain);
        }
    }
}

void QMAVFilterRenderer::rgbSplit(QImage &frame)
{
    const int w = frame.width();
    // Shift of width/120, at least 1, e.g. 16 at 1920 wide.
    const int shift = std::max(1, int(std::lround(w / 120.0)));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        // The row is saved because its pixels are overwritten while neighbours are still read.
        std::copy_n(px, w, row.data());
        for (int x = 0; x < w; ++x) {
            // Red drawn shifted left: the red at x comes from the right; blue from the left.
            const uint32_t r = row[size_t(std::min(w - 1, x + shift))];
            const uint32_t b = row[size_t(std::max(0, x - shift))];
            px[x] = rgb(red(r), green(row[size_t(x)]), blue(b));
        }
    }
}

void QMAVFilterRenderer::mirror(QImage &frame)
{
    const int w = frame.width();
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        // The right half becomes the mirror of the left. Each source index w-1-x lies at or left
        // of w/2, so it has not been overwritten.
        for (int x = w / 2; x < w; ++x)
            px[x] = px[w - 1 - x];
    }
}

void QMAVFilterRenderer::glow(QImage &frame)
{
    QImage bright(frame.size(), QImage::Format_RGB32);
    // Pixels with luma above 178 are kept and the rest made black. After a blur of width/60 the
    // result is screened onto the frame, which never darkens, e.g. 100 over 100 gives 161.
    const int threshold = int(0.7 * 255);
    for (int y = 0; y < frame.height(); ++y) {
        const uint32_t *in = line(static_cast<const QImage &>(frame), y);
        uint32_t *out = line(bright, y);
        for (int x = 0; x < frame.width(); ++x)
            out[x] = QMAVImageOps::luma(in[x]) > threshold ? in[x] : 0xff000000u;
    }
    QMAVImageOps::blur(bright, radiusOf(frame, 1.0 / 60.0));
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        const uint32_t *g = line(static_cast<const QImage &>(bright), y);
        for (int x = 0; x < frame.width(); ++x) {
            const uint32_t a = px[x], b = g[x];
            auto screen = [](int u, int v) { return 255 - ((255 - u) * (255 - v) + 127) / 255; };
            px[x] = rgb(screen(red(a), red(b)), screen(green(a), green(b)), screen(blue(a), blue(b)));
        }
    }
}

void QMAVFilterRenderer::sharpen(QImage &frame)
{
    // Unsharp mask 2a - blur, reading a blurred copy of the unchanged frame, e.g. 150 over a
    // blurred 130 gives 170.
    QImage soft = frame.copy();
    QMAVImageOps::blur(soft, std::max(1.5, frame.width() / 400.0));
    for (int y = 0; y < frame.height(); ++y) {
        uint32_t *px = line(frame, y);
        const uint32_t *s = line(static_cast<const QImage &>(soft), y);
        for (int x = 0; x < frame.width(); ++x) {
            const uint32_t a = px[x], b = s[x];
            px[x] = rgb(2 * red(a) - red(b), 2 * green(a) - green(b), 2 * blue(a) - blue(b));
        }
    }
}
