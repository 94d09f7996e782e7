/*
 * Turns an image laid on a picture into blend tables for a YUV frame with half-size chroma planes,
 * then blends those tables into frames. prepare maps each image pixel to a luma and chroma
 * contribution for the frame's colour space and range. It averages chroma over the taps at the
 * chroma location and records, per row, the span where anything changes. blendInto walks only
 * those spans, applying per sample a keep factor (256 leaves the sample whole) and an added value
 * scaled by 64. One overlay is built once and can be blended into any number of frames.
 */
#include "Engine/AVEditor/QMAVYuvOverlay.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

namespace {

// Per row of a w × h table of what stays of each sample (256: all of it): the columns
// [first, last) where something is drawn, an empty span where nothing is.
std::vector<std::pair<int, int>> changedSpans(const std::vector<uint16_t> &keep, int w, int h)
{
    // An all-256 row ends as {w, w}, an empty span; the row 256,256,100,256 gives {2, 3}. A height
    // of zero or less gives no rows.
    std::vector<std::pair<int, int>> spans(size_t(std::max(0, h)), {0, 0});
    for (int y = 0; y < h; ++y) {
        const uint16_t *row = keep.data() + size_t(y) * size_t(w);
        int first = 0, last = w;
        while (first < w && row[first] == 256)
            ++first;
        while (last > first && row[last - 1] == 256)
            --last;
        spans[size_t(y)] = {first, last};
    }
    return spans;
}

} // namespace

// GCC vectorises loops of unknown length only at -O3 or with this cost model; clang does at -O2.
#if defined(__GNUC__) && !defined(__clang__)
#define OVRIN_VECTORISE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define OVRIN_VECTORISE
#endif

// Only the red and blue weights are returned; green is what remains, so BT.709 gives green 0.7152.
QMAVYuvOverlay::LumaWeights QMAVYuvOverlay::lumaWeights(AVColorSpace space)
{
    // The matrices swscale knows; every other description reads as BT.601, as it does there.
    switch (space) {
    case AVCOL_SPC_BT709: return {0.2126, 0.0722};
    case AVCOL_SPC_FCC: return {0.30, 0.11};
    case AVCOL_SPC_SMPTE240M: return {0.212, 0.087};
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return {0.2627, 0.0593};
    default: return {0.299, 0.114};
    }
}

QMAVYuvOverlay::Contribution QMAVYuvOverlay::contribution(int red, int green, int blue, const Colour &colour)
{
    const LumaWeights w = lumaWeights(colour.space);
    const bool full = colour.range == AVCOL_RANGE_JPEG;
    // Limited range squeezes luma into 219 steps and chroma into 224. In full range, white
    // (255,255,255) gives luma 255 and no chroma; in limited range its luma is 219.
    const double lumaScale = full ? 1.0 : 219.0 / 255.0;
    const double chromaScale = full ? 1.0 : 224.0 / 255.0;
    const double luma = w.red * red + (1.0 - w.red - w.blue) * green + w.blue * blue;
    Contribution c;
    c.y = lumaScale * luma;
    // Pure blue in full-range BT.601 gives luma 29.07 and u = (255 − 29.07) / 1.772 = 127.5, the
    // largest chroma value.
    c.u = chromaScale * (blue - luma) / (2.0 * (1.0 - w.blue));
    c.v = chromaScale * (red - luma) / (2.0 * (1.0 - w.red));
    return c;
}

QMAVYuvOverlay::Taps QMAVYuvOverlay::chromaTaps(AVChromaLocation location, bool vertical)
{
    // Horizontally a sample sits on the even column (left) or between two columns (centre); vertically
    // on the even row (top) or between two rows. An unknown location is the 4:2:0 default, left.
    bool onSample = false;
    switch (location) {
    case AVCHROMA_LOC_CENTER: onSample = false; break;
    case AVCHROMA_LOC_TOPLEFT: onSample = true; break;
    case AVCHROMA_LOC_TOP: onSample = vertical; break;
    default: onSample = !vertical; break;   // left, bottom left, unspecified
    }
    // Both tap sets sum to 4, so the product over both axes sums to 16, the divisor used when the
    // chroma samples are built.
    if (onSample)
        return Taps{-1, 3, {1, 2, 1}};
    return Taps{0, 2, {2, 2, 0}};
}

QMAVYuvOverlayPtr QMAVYuvOverlay::prepare(const QImage &image, QPoint at, QSize picture, const Colour &colour,
                                          AVChromaLocation location)
{
    // A null image or an empty picture gives a null overlay.
    if (image.isNull() || picture.isEmpty())
        return {};
    const QRect area = QMAVPictureConverter::chromaAligned(QRect(at, image.size()), picture);
    if (area.isEmpty())
        return {};
    // Premultiplied pixels already carry their colour times alpha, so adding their contribution
    // while keeping (255 − a)/255 of the sample composites the image over the frame.
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::shared_ptr<QMAVYuvOverlay> overlay(new QMAVYuvOverlay);
    overlay->m_area = area;
    overlay->m_lumaOffset = colour.range == AVCOL_RANGE_JPEG ? 0 : 16;
    const int w = area.width(), h = area.height();
    // Defaults of 256 kept and nothing added make pixels outside the image, or fully transparent
    // ones, leave the frame as it was.
    overlay->m_keep.assign(size_t(w) * size_t(h), 256);
    overlay->m_addY.assign(size_t(w) * size_t(h), 0);
    // Per pixel what it adds to chroma, kept at full resolution until the chroma samples take it.
    std::vector<float> addU(size_t(w) * size_t(h), 0.0f), addV(size_t(w) * size_t(h), 0.0f);
    std::vector<uint8_t> alpha(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // The area can reach beyond the image; its pixels there are skipped and keep their
        // defaults.
        const int sy = area.top() + y - at.y();
        if (sy < 0 || sy >= source.height())
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        for (int x = 0; x < w; ++x) {
            const int sx = area.left() + x - at.x();
            if (sx < 0 || sx >= source.width())
                continue;
            const QRgb p = line[sx];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const Contribution c = contribution(qRed(p), qGreen(p), qBlue(p), colour);
            alpha[i] = uint8_t(a);
            // Rounded fixed point: alpha 255 keeps 0, alpha 0 keeps 256, and alpha 128 keeps
            // (127·256 + 127)/255 = 127.
            overlay->m_keep[i] = uint16_t(((255 - a) * 256 + 127) / 255);
            // Scaled by 64 and rounded; the largest luma, 255·64 = 16320, and the largest chroma,
            // 127.5·64 = 8160, fit in int16.
            overlay->m_addY[i] = int16_t(std::lround(c.y * 64.0));
            addU[i] = float(c.u);
            addV[i] = float(c.v);
        }
    }
    const int cw = w / 2, ch = h / 2;
    overlay->m_keepChroma.assign(size_t(cw) * size_t(ch), 256);
    overlay->m_addU.assign(size_t(cw) * size_t(ch), 0);
    overlay->m_addV.assign(size_t(cw) * size_t(ch), 0);
    const Taps across = chromaTaps(location, false);
    const Taps down = chromaTaps(location, true);
    // Each chroma sample averages the pixels under its taps. Taps falling outside the area are
    // skipped, so near the edges the weights sum below 1 and that part counts as undrawn.
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            double a = 0, u = 0, v = 0;
            for (int j = 0; j < down.count; ++j) {
                const int y = 2 * cy + down.first + j;
                if (y < 0 || y >= h)
                    continue;   // beyond the area nothing is drawn
                for (int k = 0; k < across.count; ++k) {
                    const int x = 2 * cx + across.first + k;
                    if (x < 0 || x >= w)
                        continue;
                    // With taps on a sample in both directions, the centre pixel weighs 2·2/16 =
                    // 0.25 and each corner pixel weighs 1/16.
                    const double weight = down.weights[j] * across.weights[k] / 16.0;
                    const size_t i = size_t(y) * size_t(w) + size_t(x);
                    a += weight * alpha[i];
                    u += weight * addU[i];
                    v += weight * addV[i];
                }
            }
            const size_t c = size_t(cy) * size_t(cw) + size_t(cx);
            // The averaged alpha gives the chroma keep factor the same way as for luma: a fully
            // covered sample keeps 0 and an uncovered one keeps 256.
            overlay->m_keepChroma[c] = uint16_t(std::lround((255.0 - a) * 256.0 / 255.0));
            overlay->m_addU[c] = int16_t(std::lround(u * 64.0));
            overlay->m_addV[c] = int16_t(std::lround(v * 64.0));
        }
    // These spans let blendInto skip the unchanged ends of each row in both planes.
    overlay->m_rowSpans = changedSpans(overlay->m_keep, w, h);
    overlay->m_chromaRowSpans = changedSpans(overlay->m_keepChroma, cw, ch);
    return overlay;
}

size_t QMAVYuvOverlay::bytes() const
{
    // The size is the object plus the element storage of its five sample tables.
    return sizeof(*this) + m_keep.size() * sizeof(uint16_t) + m_addY.size() * sizeof(int16_t)
           + m_keepChroma.size() * sizeof(uint16_t) + (m_addU.size() + m_addV.size()) * sizeof(int16_t);
}

OVRIN_VECTORISE bool QMAVYuvOverlay::blendInto(AVFrame &frame) const
{
    // The frame is left untouched and false is returned when its format differs, a plane is
    // missing, or the area does not lie wholly inside it.
    if (frame.format != QMAVPictureConverter::kPixelFormat || !frame.data[0] || !frame.data[1] || !frame.data[2]
        || !QRect(0, 0, frame.width, frame.height).contains(m_area))
        return false;
    // Without a branch per sample, so that the compiler can blend many at once: where nothing is
    // drawn the sample stays (what stays is 256/256 of it, nothing is added).
    const int w = m_area.width(), h = m_area.height();
    const int offset = m_lumaOffset;
    for (int y = 0; y < h; ++y) {
        const auto [first, last] = m_rowSpans[size_t(y)];
        // Each row starts at the area's left column, stepping down by the plane's line size.
        uint8_t *row = frame.data[0] + size_t(m_area.top() + y) * size_t(frame.linesize[0]) + m_area.left();
        const uint16_t *keep = m_keep.data() + size_t(y) * size_t(w);
        const int16_t *add = m_addY.data() + size_t(y) * size_t(w);
        for (int x = first; x < last; ++x)
            row[x] = uint8_t(blendSample(row[x], offset, keep[x], add[x]));
    }
    const int cw = w / 2, ch = h / 2;
    for (int cy = 0; cy < ch; ++cy) {
        const auto [first, last] = m_chromaRowSpans[size_t(cy)];
        // The chroma planes are addressed at half the area's coordinates, with each plane's own
        // line size.
        const size_t at1 = size_t(m_area.top() / 2 + cy) * size_t(frame.linesize[1]) + size_t(m_area.left() / 2);
        const size_t at2 = size_t(m_area.top() / 2 + cy) * size_t(frame.linesize[2]) + size_t(m_area.left() / 2);
        uint8_t *u = frame.data[1] + at1;
        uint8_t *v = frame.data[2] + at2;
        const uint16_t *keep = m_keepChroma.data() + size_t(cy) * size_t(cw);
        const int16_t *addU = m_addU.data() + size_t(cy) * size_t(cw);
        const int16_t *addV = m_addV.data() + size_t(cy) * size_t(cw);
        for (int cx = first; cx < last; ++cx)
            u[cx] = uint8_t(blendSample(u[cx], 128, keep[cx], addU[cx]));
        for (int cx = first; cx < last; ++cx)
            v[cx] = uint8_t(blendSample(v[cx], 128, keep[cx], addV[cx]));
    }
    return true;
}
