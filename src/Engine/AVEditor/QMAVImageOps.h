#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

/**
 * @brief Pixel operations of the compositor on 32-bit pictures.
 *
 * Every operation works in place on a Format_RGB32 or
 * Format_ARGB32_Premultiplied picture (other formats are converted first) and
 * gives the same result for the same input on every run: no clock, no random
 * source. Stateless; callable from any thread on pictures that thread owns.
 */
class QMAVImageOps
{
public:
    /**
     * @brief An affine colour change: out = M × (r, g, b) + offset, channels 0–1,
     * clipped to 0–1 once at the end.
     */
    struct ColorMatrix
    {
        float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        float offset[3] = {0, 0, 0};

        /** @brief This change after @p first: x → this(first(x)). */
        ColorMatrix after(const ColorMatrix &first) const;
        bool isIdentity() const;

        static ColorMatrix scale(float r, float g, float b);
        static ColorMatrix add(float r, float g, float b);
        /** @brief (x − 0.5) × factor + 0.5 on every channel. */
        static ColorMatrix contrast(float factor);
        /** @brief luma + (x − luma) × factor. */
        static ColorMatrix saturation(float factor);
        /** @brief Turns the hue by @p radians about the grey axis, keeping luma. */
        static ColorMatrix hueRotation(float radians);
        /** @brief Every channel becomes the luma. */
        static ColorMatrix mono();
    };

    /** @brief Rec. 601 luma weights. */
    static constexpr float kLumaR = 0.299f;
    static constexpr float kLumaG = 0.587f;
    static constexpr float kLumaB = 0.114f;

    /** @brief Luma 0–255 of a pixel. */
    static inline int luma(uint32_t pixel)
    {
        return int((((pixel >> 16) & 0xff) * 77 + ((pixel >> 8) & 0xff) * 150 + (pixel & 0xff) * 29) >> 8);
    }

    /** @brief A well-mixed 32-bit hash: the same noise for the same input on every run. */
    static constexpr uint32_t hash32(uint32_t x)
    {
        x ^= x >> 16;
        x *= 0x7feb352dU;
        x ^= x >> 15;
        x *= 0x846ca68bU;
        x ^= x >> 16;
        return x;
    }

    /** @brief Makes @p image a 32-bit picture the operations accept (no copy when it is one already). */
    static void ensure32Bit(QImage &image);

    static void applyColorMatrix(QImage &image, const ColorMatrix &matrix);
    /**
     * @brief The colour controls of a main-track clip: contrast, then
     * saturation, then brightness, then hue (contrast and saturation 0–2 with
     * 1 neutral, brightness and hue −1–1 with 0 neutral; hue ±1 is half a turn).
     */
    static ColorMatrix colorControls(double contrast, double saturation, double brightness, double hue);

    /** @brief Gaussian-like blur (three box passes) of standard deviation about @p radius / 2. */
    static void blur(QImage &image, double radius);
    /** @brief Blurs only @p area of @p image, reading the pixels around it so the edge stays smooth. */
    static void blurArea(QImage &image, const QRect &area, double radius);
    /** @brief Replaces each block of @p blockSize pixels by the mean of its pixels. */
    static void pixelate(QImage &image, int blockSize);

    /** @brief A · (1 − t) + B · t per channel into @p out; all three of one size. */
    static void mix(const QImage &a, const QImage &b, double t, QImage &out);
    /** @brief Multiplies every channel by @p factor and adds @p add × (1 − factor) (fade towards a grey level 0–255). */
    static void fadeTowards(QImage &image, double factor, int level);
};
