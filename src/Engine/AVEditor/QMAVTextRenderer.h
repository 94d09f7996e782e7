#pragma once

#include "Engine/AVEditor/QMAVTextAlignment.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QMAVTextLayerItem;

/**
 * @brief Draws one text layer of a title: rounded background, shadow and text.
 *
 * The text is laid out in the layer's frame with the layer's font (family,
 * size, bold, italic, underline), colour and alignment, vertically centred,
 * wrapping at the frame's width; lines that do not fit may run over the
 * frame, so the picture has a margin around it. With `bgRadius` above 0 a
 * rounded panel lies behind the frame: translucent black behind a light text,
 * translucent white behind a dark one. `textShadow` puts a soft dark shadow
 * below and right of the text. Font sizes and radii are points of the
 * picture, scaled like the frame. Stateless; any thread (QFont and QPainter
 * on QImage are safe off the main thread).
 */
class QMAVTextRenderer
{
public:
    struct Sprite
    {
        QImage image;       ///< premultiplied ARGB, transparent around the text
        double margin = 0;  ///< the picture is the frame grown by this many pixels on every side
    };

    /**
     * @brief The picture of @p layer for a frame at @p framePixels (pixels of the
     * output, y down) with @p scale output pixels per point.
     */
    static Sprite render(const QMAVTextLayerItem &layer, const QRectF &framePixels, double scale);

    /** @brief The horizontal Qt::Alignment flags a layer of @p alignment is drawn with. */
    static int alignmentFlags(QMAVTextAlignment alignment);

    /** @brief A text that changes whenever the picture render() gives would change. */
    static QString cacheKey(const QMAVTextLayerItem &layer, const QRectF &framePixels, double scale);
};
