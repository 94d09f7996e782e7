#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

/**
 * @brief Turns 8-bit YUV 4:2:2 lines into opaque BGRA (Qt's 32-bit ARGB in memory).
 *
 * The frame source scales a decoded picture to its output size in YUV 4:2:2
 * with libswscale (chroma on every line, interpolated between the source's
 * lines by the scaler; one chroma sample for two pixels), and this class does
 * the last step: the source's matrix and range into full-range RGB, each
 * chroma sample taken by both of its pixels, as libswscale's own output to
 * RGB takes it. (Interpolating between samples across a line measured 0.7 dB
 * closer to a full-chroma bicubic reference, but a preview picture then loses
 * more in the export's 4:2:0 than the export's pictures may differ from it.)
 *
 * Arithmetic: 16-bit fixed point, each product keeping the top 16 bits of
 * (sample << 7) × coefficient with the coefficients in units of 1/8192, so a
 * term has 4 fractional bits; the sum is rounded and clamped to 0–255. The
 * vector code (SSE2) and the plain code give the same bytes for every input.
 */
class QMAVRgbConversion
{
public:
    struct Coefficients
    {
        int16_t lumaOffset = 16;   ///< black's luma sample: 16 limited, 0 full
        int16_t luma = 0;          ///< luma scale, 1/8192
        int16_t redFromV = 0;      ///< V's share of red, 1/8192
        int16_t greenFromU = 0;    ///< U's share taken from green, 1/8192
        int16_t greenFromV = 0;    ///< V's share taken from green, 1/8192
        int16_t blueFromU = 0;     ///< U's share of blue, 1/8192
        bool operator==(const Coefficients &) const = default;
    };

    /**
     * @brief The conversion of a source of matrix @p space (BT.709, FCC, SMPTE 240M,
     * BT.2020; every other description reads as BT.601, as libswscale reads it) and
     * of full (0–255) or limited (16–235, chroma 16–240) range.
     */
    static Coefficients coefficients(AVColorSpace space, bool fullRange);

    /** @brief Chroma samples in a line of @p width pixels: one for every two, the last pixel's alone when odd. */
    static int chromaWidth(int width) { return (width + 1) / 2; }

    /**
     * @brief One line of @p width pixels: @p width luma samples and chromaWidth(width)
     * samples of U and V in, 4 bytes a pixel (B, G, R, 255) out.
     */
    static void convertLine(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *bgra, int width,
                            const Coefficients &c);

    /** @brief @p height lines of planes with their own strides into @p bgra of @p bgraStride bytes a line. */
    static void convertPicture(const uint8_t *const planes[3], const int strides[3], uint8_t *bgra, int bgraStride,
                               int width, int height, const Coefficients &c);

    /** @brief The plain code of convertLine, which the vector code must equal (for tests). */
    static void convertLinePlain(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *bgra, int width,
                                 const Coefficients &c);

private:
    /** Pixels [@p from, @p to) of a line, in plain code. */
    static void convertPixels(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *bgra, int from, int to,
                              const Coefficients &c);
};
