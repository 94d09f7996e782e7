#pragma once

#include "Engine/AVEditor/QMAVPictureConverter.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

/**
 * @brief A premultiplied picture laid over part of a YUV 4:2:0 picture,
 * prepared once in that picture's colour description and blended straight
 * into its samples.
 *
 * The drawn picture (premultiplied ARGB) is turned into what it adds to each
 * sample and how much of the sample under it stays: for luma per pixel, for
 * chroma per sample from the pixels around it, weighted by where the chroma
 * sample sits (left or centred between the columns, between the rows or on
 * the top row). Blending is then, per sample, what stays of the sample under
 * it plus what the picture adds: the same blend the compositor makes in RGB,
 * in the colour description's matrix and range, without a round trip through
 * RGB. A prepared overlay never changes, so one can cover many pictures
 * (a still layer or a title kept between them) and be shared by threads.
 */
class QMAVYuvOverlay
{
public:
    using Colour = QMAVPictureConverter::Colour;

    /** @brief Luma weights of red and blue of a colour space, as swscale reads it (an unknown one as BT.601). */
    struct LumaWeights
    {
        double red = 0.299;
        double blue = 0.114;
    };
    static LumaWeights lumaWeights(AVColorSpace space);

    /** @brief What premultiplied @p red, @p green, @p blue (0–255) add to Y, Cb and Cr, in sample units. */
    struct Contribution
    {
        double y = 0, u = 0, v = 0;
    };
    static Contribution contribution(int red, int green, int blue, const Colour &colour);

    /**
     * @brief Luma columns (left to right) and their weights, in quarters, that chroma column @p cx
     * takes at chroma location @p location; likewise rows with @p vertical. Weights add up to 4.
     */
    struct Taps
    {
        int first = 0;      ///< offset of the first luma column (row) from 2 × cx (2 × cy)
        int count = 0;
        int weights[3] = {0, 0, 0};
    };
    static Taps chromaTaps(AVChromaLocation location, bool vertical);

    /** @brief A sample @p under with @p keep / 256 of it staying (around @p offset) and @p add64 / 64 added. */
    static int blendSample(int under, int offset, int keep, int add64)
    {
        const int value = offset + (((under - offset) * keep + add64 * 4 + 128) >> 8);
        return value < 0 ? 0 : value > 255 ? 255 : value;
    }

    /**
     * @brief @p image (premultiplied ARGB) with its top left corner at @p at over a picture of
     * @p picture pixels in @p colour, its chroma at @p location. The area is widened to whole chroma
     * samples and clipped to the picture; null when nothing of it is on the picture.
     */
    static std::shared_ptr<const QMAVYuvOverlay> prepare(const QImage &image, QPoint at, QSize picture,
                                                         const Colour &colour, AVChromaLocation location);

    /** @brief The samples covered, in pixels of the picture (even corners). */
    QRect area() const { return m_area; }
    /** @brief Bytes held. */
    size_t bytes() const;

    /** @brief Blends into @p frame (writable, YUV 4:2:0 of the picture's size); false when it does not fit. */
    bool blendInto(AVFrame &frame) const;

private:
    QMAVYuvOverlay() = default;

    QRect m_area;
    int m_lumaOffset = 16;
    std::vector<uint16_t> m_keep;        ///< per pixel of the area: 256 × what stays of the sample
    std::vector<int16_t> m_addY;         ///< per pixel: what is added, × 64
    std::vector<uint16_t> m_keepChroma;  ///< per chroma sample
    std::vector<int16_t> m_addU, m_addV;
    /** Per row of the area, then per chroma row: the columns [first, last) that change. */
    std::vector<std::pair<int, int>> m_rowSpans, m_chromaRowSpans;
};

using QMAVYuvOverlayPtr = std::shared_ptr<const QMAVYuvOverlay>;
