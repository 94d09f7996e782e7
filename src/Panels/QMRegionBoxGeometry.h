#pragma once

#include <QList>
#include <QRectF>

/**
 * @brief The arithmetic of the region box of the crop and blur panels, as
 * pure functions.
 *
 * Rectangles are y-up ("top" is the larger y) in the points of the panel's
 * picture area, and they are box frames: the content rectangle grown by 4
 * points on every side (QMDragBoxGeometry). A region box stays inside the
 * bounding frame its owner gives it (`maxFrame`), never lets the dimension
 * the pointer drives fall below 8 points, and with the lock on keeps a
 * height-to-width ratio (`editScale`) taken from the project's picture ratio.
 */
class QMRegionBoxGeometry
{
public:
    /** @brief Height ÷ width that a locked box keeps for the project ratio code @p ratioCode (0–4; others 16:9). */
    static double editScaleForRatio(int ratioCode);

    /**
     * @brief One drag step: the frame for a gesture that began on @p region
     * (0 the body, 1–8 the handles) with frame @p begin and has moved the
     * pointer by (@p dx, @p dy) since, inside @p maxFrame.
     *
     * A move keeps the size and the whole frame inside maxFrame (left and
     * bottom tested before right and top). A resize bounds only the edges
     * that move. With @p locked the width drives the left-top, right-top,
     * mid-left, mid-right and left-bottom handles and the height drives the
     * mid-top, mid-bottom and right-bottom ones; the other dimension follows
     * @p editScale (height ÷ width) and is cut back, with the driving one
     * following, where it would leave maxFrame. This is the drag of every
     * box over a picture (QMDragBoxGeometry::dragWithin) bounded by maxFrame.
     */
    static QRectF dragFrame(int region, const QRectF &begin, float dx, float dy, bool locked, double editScale,
                            const QRectF &maxFrame);

    /**
     * @brief @p frame reshaped when the lock is switched on: the height
     * becomes @p editScale × width with the origin kept; where the top then
     * passes maxFrame's top the height is cut to fit and the width follows.
     */
    static QRectF lockedFrame(const QRectF &frame, double editScale, const QRectF &maxFrame);

    /** @brief @p frame moved into @p bounds, and shrunk to it where larger; @p frame itself for empty bounds. */
    static QRectF keptInside(const QRectF &frame, const QRectF &bounds);
    /**
     * @brief The frame of a new blur box: @p candidate (centred in the
     * picture area) kept inside @p bounds (the picture's outset frame), then
     * moved on 10 points along both axes, each step kept inside @p bounds,
     * while a box of @p taken has the same origin. Boxes may overlap; no two
     * share an origin, so a new area never lies exactly on an earlier one.
     * When every step holds a box, the first place of a 10-point grid over
     * @p bounds whose origin no box has; failing that, the first step.
     */
    static QRectF newBoxFrame(const QRectF &candidate, const QRectF &bounds, const QList<QRectF> &taken);
};
