/*
 * Converts 8-bit YUV 4:2:2 lines to BGRA with 16-bit fixed-point arithmetic. coefficients() turns
 * a matrix and a range into scales in units of 1/8192. convertPicture() walks the lines, and
 * convertLine() runs an SSE2 loop over 16 pixels at a time, handing the leftover pixels to the
 * plain per-pixel code. Both paths apply the same products, rounding constants and shifts in the
 * same order, so their bytes match.
 */
#include "Engine/AVEditor/Media/QMAVRgbConversion.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Rounding added before the last shift, per channel: each product drops its
// fraction below 1/16 (on average half of that), so sums of products are lifted
// by what they lose; a product taken away loses the other way.
constexpr int16_t kRoundRed = 9;    // luma + V term
constexpr int16_t kRoundGreen = 7;  // luma − U term − V term
constexpr int16_t kRoundBlue = 9;   // luma + U term

// The top 16 bits of a × b, as the vector multiply keeps them.
inline int16_t productHigh(int16_t a, int16_t b)
{
    // Equals _mm_mulhi_epi16 per lane. With a = sample × 128 and b in 1/8192, the result is sample
    // × b / 8192 with 4 fractional bits: 219 × 128 = 28032 times 9539 gives 4080, which is 255
    // after the final >> 4.
    return int16_t((int32_t(a) * int32_t(b)) >> 16);
}

inline uint8_t clampToByte(int value)
{
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

int16_t fixed(double value)
{
    // E.g. 1.0 gives 8192 and 255/219 ≈ 1.16438 gives 9539; the values coefficients() passes stay
    // well under 32767.
    return int16_t(std::lround(value * 8192.0));
}

} // namespace

QMAVRgbConversion::Coefficients QMAVRgbConversion::coefficients(AVColorSpace space, bool fullRange)
{
    // BT.601's weights are the default for every space not named below.
    double red = 0.299, blue = 0.114;
    switch (space) {
    case AVCOL_SPC_BT709: red = 0.2126; blue = 0.0722; break;
    case AVCOL_SPC_FCC: red = 0.30; blue = 0.11; break;
    case AVCOL_SPC_SMPTE240M: red = 0.212; blue = 0.087; break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: red = 0.2627; blue = 0.0593; break;
    default: break;
    }
    const double green = 1.0 - red - blue;
    // Limited range spans 219 luma steps (16–235) and 224 chroma steps (16–240), so these scales
    // stretch them to 255.
    const double lumaScale = fullRange ? 1.0 : 255.0 / 219.0;
    const double chromaScale = fullRange ? 1.0 : 255.0 / 224.0;
    Coefficients c;
    c.lumaOffset = fullRange ? 0 : 16;
    c.luma = fixed(lumaScale);
    // BT.601 limited: 255/224 × 2 × 0.701 ≈ 1.5960, stored as 13075; blue: 255/224 × 1.772 ≈
    // 2.0172, stored as 16525.
    c.redFromV = fixed(chromaScale * 2.0 * (1.0 - red));
    c.blueFromU = fixed(chromaScale * 2.0 * (1.0 - blue));
    // BT.601 limited: 1.1384 × 1.772 × 0.114 / 0.587 ≈ 0.3918, stored as 3209; and for V, 1.1384 ×
    // 1.402 × 0.299 / 0.587 ≈ 0.8130, stored as 6660.
    c.greenFromU = fixed(chromaScale * 2.0 * (1.0 - blue) * blue / green);
    c.greenFromV = fixed(chromaScale * 2.0 * (1.0 - red) * red / green);
    return c;
}

void QMAVRgbConversion::convertPixels(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *bgra, int from,
                                      int to, const Coefficients &c)
{
    for (int x = from; x < to; ++x) {
        // Limited black (16) becomes 0 and white (235) becomes 4080, i.e. 255 × 16.
        const int16_t luma = productHigh(int16_t((y[x] - c.lumaOffset) * 128), c.luma);
        // Pixel x takes chroma sample x/2, so pixels 2k and 2k+1 share one; subtracting 128
        // centres neutral chroma at 0.
        const int16_t cb = int16_t((u[x >> 1] - 128) * 128);
        const int16_t cr = int16_t((v[x >> 1] - 128) * 128);
        const int16_t red = int16_t(luma + productHigh(cr, c.redFromV) + kRoundRed);
        const int16_t green =
            int16_t(luma - productHigh(cb, c.greenFromU) - productHigh(cr, c.greenFromV) + kRoundGreen);
        const int16_t blue = int16_t(luma + productHigh(cb, c.blueFromU) + kRoundBlue);
        uint8_t *out = bgra + 4 * x;
        // The shift drops the 4 fraction bits; clamping catches sums below 0 or above 255, as the
        // vector code's saturating pack does.
        out[0] = clampToByte(blue >> 4);
        out[1] = clampToByte(green >> 4);
        out[2] = clampToByte(red >> 4);
        out[3] = 255;
    }
}

void QMAVRgbConversion::convertLinePlain(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *bgra,
                                         int width, const Coefficients &c)
{
    convertPixels(y, u, v, bgra, 0, width, c);
}

void QMAVRgbConversion::convertLine(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *bgra, int width,
                                    const Coefficients &c)
{
#if defined(__SSE2__)
    // Shared with the tail call below, which starts at the first pixel the vector loop did not
    // cover.
    int x = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i lumaOffset = _mm_set1_epi16(c.lumaOffset);
    const __m128i middle = _mm_set1_epi16(128);
    const __m128i luma = _mm_set1_epi16(c.luma);
    const __m128i redFromV = _mm_set1_epi16(c.redFromV);
    const __m128i greenFromU = _mm_set1_epi16(c.greenFromU);
    const __m128i greenFromV = _mm_set1_epi16(c.greenFromV);
    const __m128i blueFromU = _mm_set1_epi16(c.blueFromU);
    const __m128i roundRed = _mm_set1_epi16(kRoundRed);
    const __m128i roundGreen = _mm_set1_epi16(kRoundGreen);
    const __m128i roundBlue = _mm_set1_epi16(kRoundBlue);
    const __m128i opaque = _mm_set1_epi8(char(0xff));
    // Eight pixels' red, green and blue from their luma and the chroma terms they take (4 fractional bits, shifted out).
    auto channels = [&](__m128i ys, __m128i red, __m128i green, __m128i blue, __m128i &r, __m128i &g, __m128i &b) {
        // Same steps as the plain code: subtract the offset, multiply by 128 through the shift by
        // 7, keep the high half of the product.
        const __m128i l = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(ys, lumaOffset), 7), luma);
        r = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(l, red), roundRed), 4);
        // green holds both green terms already summed; subtracting the sum once gives the same
        // result as the plain code's two subtractions.
        g = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(l, green), roundGreen), 4);
        b = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(l, blue), roundBlue), 4);
    };
    // A step reads 16 luma and 8 chroma bytes, and the condition keeps both loads inside the line;
    // e.g. a 39-pixel line runs two steps and leaves 7 pixels for convertPixels.
    for (; x + 16 <= width; x += 16) {
        const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + x));
        // The chroma terms of eight samples, once each, then each for its two pixels.
        const __m128i us = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(u + x / 2)), zero);
        const __m128i vs = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(v + x / 2)), zero);
        const __m128i cb = _mm_slli_epi16(_mm_sub_epi16(us, middle), 7);
        const __m128i cr = _mm_slli_epi16(_mm_sub_epi16(vs, middle), 7);
        const __m128i red = _mm_mulhi_epi16(cr, redFromV);
        const __m128i green = _mm_add_epi16(_mm_mulhi_epi16(cb, greenFromU), _mm_mulhi_epi16(cr, greenFromV));
        const __m128i blue = _mm_mulhi_epi16(cb, blueFromU);
        __m128i r0, g0, b0, r1, g1, b1;
        // unpacklo_epi16(t, t) repeats each of the first four chroma terms in two lanes for pixels
        // 0–7; the high halves serve pixels 8–15.
        channels(_mm_unpacklo_epi8(ys, zero), _mm_unpacklo_epi16(red, red), _mm_unpacklo_epi16(green, green),
                 _mm_unpacklo_epi16(blue, blue), r0, g0, b0);
        channels(_mm_unpackhi_epi8(ys, zero), _mm_unpackhi_epi16(red, red), _mm_unpackhi_epi16(green, green),
                 _mm_unpackhi_epi16(blue, blue), r1, g1, b1);
        // Saturating packs clamp to 0–255; then B, G, R, A interleaved.
        const __m128i r = _mm_packus_epi16(r0, r1);
        const __m128i g = _mm_packus_epi16(g0, g1);
        const __m128i b = _mm_packus_epi16(b0, b1);
        // Bytes are paired as B,G and R,A, then the pairs are interleaved as words, giving B G R A
        // per pixel; each store writes four pixels.
        const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i raLow = _mm_unpacklo_epi8(r, opaque), raHigh = _mm_unpackhi_epi8(r, opaque);
        auto *out = reinterpret_cast<__m128i *>(bgra + 4 * x);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, raLow));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
    convertPixels(y, u, v, bgra, x, width, c);
#else
    convertPixels(y, u, v, bgra, 0, width, c);
#endif
}

void QMAVRgbConversion::convertPicture(const uint8_t *const planes[3], const int strides[3], uint8_t *bgra,
                                       int bgraStride, int width, int height, const Coefficients &c)
{
    // Offsets are widened to ptrdiff_t so line × stride cannot overflow int on tall pictures or
    // large strides.
    for (int line = 0; line < height; ++line)
        convertLine(planes[0] + ptrdiff_t(line) * strides[0], planes[1] + ptrdiff_t(line) * strides[1],
                    planes[2] + ptrdiff_t(line) * strides[2], bgra + ptrdiff_t(line) * bgraStride, width, c);
}
