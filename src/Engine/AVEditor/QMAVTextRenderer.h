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
 * frame, so the picture has a margin around it. A text that fits the frame's
 * width on one line at the layer's own point size (as a title typed on the
 * picture does, its box as wide as its text) stays on one line at every
 * scale, so the preview and an export of another size break it alike.
 * Only the part of the picture that can be seen is drawn (the visible area
 * given), so a frame of any width, far wider than the output, is drawn as
 * far as it lies on the output. With `bgRadius` above 0 a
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
        double margin = 0;  ///< the whole picture is the frame grown by this many pixels on every side
        /** Where @c image lies in the whole picture (its top left, in pixels); (0, 0) when it is the whole. */
        QPoint offset;
    };

    /**
     * @brief The picture of @p layer for a frame at @p framePixels (pixels of the
     * output, y down) with @p scale output pixels per point: the part of it
     * within @p visible (the same pixels; null for all of it), with a guard
     * around it. Null when nothing of it is visible.
     */
    static Sprite render(const QMAVTextLayerItem &layer, const QRectF &framePixels, double scale,
                         const QRectF &visible = QRectF());

    /** @brief The horizontal Qt::Alignment flags a layer of @p alignment is drawn with. */
    static int alignmentFlags(QMAVTextAlignment alignment);

    /** @brief A text that changes whenever the picture render() gives would change. */
    static QString cacheKey(const QMAVTextLayerItem &layer, const QRectF &framePixels, double scale,
                            const QRectF &visible = QRectF());

    /** @brief The widest or tallest picture drawn, in pixels. */
    static constexpr int kMaximumSide = 16384;
};
