#pragma once

#include <QImage>
#include <QPoint>

class QPainter;

/**
 * @brief Unscaled pictures laid over a 32-bit picture without the painter.
 *
 * The compositor draws a picture layer decoded at its frame's size, and a
 * title's text picture at whole pixels, for every picture. Qt's painter
 * splits such a draw into bands of lines on its own thread pool, a wake-up
 * of other threads for every band; these loops do it on the calling thread.
 * The pixels are those of the painter's source-over: an opaque picture is
 * copied, a premultiplied one is blended as dst = src + dst × (255 − α) / 255
 * with Qt's rounding, so the preview's pictures are the same either way.
 */
class QMAVImageBlend
{
public:
    /**
     * @brief Lays @p picture over @p target with its top left at @p at
     * (pixels of @p target; what lies outside is left out). @p target is
     * Format_RGB32 or Format_ARGB32_Premultiplied, @p picture one of those or
     * Format_ARGB32 with every alpha 255; false, with nothing drawn, for others.
     */
    static bool drawOver(QImage &target, QPoint at, const QImage &picture);

    /**
     * @brief drawOver at @p at in @p painter's coordinates, when what the painter would draw
     * there is exactly that: its device a picture, moved by whole pixels only, no clip,
     * full opacity, source-over. False (nothing drawn) otherwise: the caller paints.
     */
    static bool drawOver(QPainter &painter, QPointF at, const QImage &picture);
};
