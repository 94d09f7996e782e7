#pragma once

#include <QImage>

/**
 * @brief The filter looks (QMAVEffectCodes::Filter) applied to a composed picture.
 *
 * Colour filters change each pixel from its own colour; shader filters look
 * at neighbouring pixels or the pixel's place. Sizes are fractions of the
 * picture's width, so the preview and the export agree at any size. The
 * film grain is seeded from the frame time, so the same time gives the same
 * grain. An unknown code leaves the picture as it is. Stateless; any thread.
 */
class QMAVFilterRenderer
{
public:
    /** @brief Applies filter @p code to @p frame in place; @p timeSeconds seeds the time-varying looks. */
    static void apply(int code, QImage &frame, double timeSeconds);

private:
    static void tealOrange(QImage &frame);
    static void vignette(QImage &frame);
    static void sketch(QImage &frame);
    static void emboss(QImage &frame);
    static void posterize(QImage &frame);
    static void filmGrain(QImage &frame, double timeSeconds);
    static void rgbSplit(QImage &frame);
    static void mirror(QImage &frame);
    static void glow(QImage &frame);
    static void sharpen(QImage &frame);
};
