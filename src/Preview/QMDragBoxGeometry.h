#pragma once

#include "Engine/AVEditor/QMAVTextAlignment.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <limits>

/**
 * @brief The arithmetic of the boxes laid over the picture, as pure functions.
 *
 * Every rectangle here is y-up (origin at the bottom left, "top" is the
 * larger y), in the points of the space the box lives in (the picture's
 * points for the boxes of the preview). A box's frame is its content
 * rectangle grown by kMargin on every side; its eight kHandle × kHandle
 * handles straddle the content rectangle's edges. The widgets only convert
 * between these rectangles and Qt's y-down pixels (viewRectForFrame,
 * framePointForViewPoint).
 */
class QMDragBoxGeometry
{
public:
    static constexpr double kMargin = 4.0;
    static constexpr double kHandle = 8.0;
    /** @brief Smallest width or height a drag gives the dimension the pointer drives. */
    static constexpr double kMinimumSide = 8.0;
    /** @brief Height ÷ width of a picture box whose owner turns the ratio lock on. */
    static constexpr double kLockedRatio = 0.5625;
    /** @brief How much of a box (points, each way) always stays over the picture, so it can be grabbed again. */
    static constexpr double kGrabbable = 16.0;

    /** @brief Hit regions: 0 the body, 1–8 the handles in test order. */
    enum Region {
        Body = 0,
        LeftTop = 1,
        MidTop = 2,
        RightTop = 3,
        MidLeft = 4,
        MidRight = 5,
        LeftBottom = 6,
        MidBottom = 7,
        RightBottom = 8,
    };

    /** @brief Handle @p region (1–8) of a box of size @p size, in the box's own y-up coordinates; empty for others. */
    static QRectF handleRect(int region, const QSizeF &size);
    /**
     * @brief The first handle (in the order 1 to 8) containing @p point, 0 for
     * none. Containment is half-open: left ≤ x < right, bottom ≤ y < top.
     */
    static int regionAt(const QPointF &point, const QSizeF &size);

    /** @brief The box frame of content rectangle @p content: grown by kMargin on every side. */
    static QRectF frameForContent(const QRectF &content);
    /** @brief The content rectangle of box frame @p frame: inset by kMargin. */
    static QRectF contentForFrame(const QRectF &frame);

    /**
     * @brief One drag step of a picture box: the frame for a gesture that began
     * on @p region with frame @p begin and has moved the pointer by
     * (@p dx, @p dy) since. Always computed from the start of the gesture.
     * The left handles keep the right edge, the bottom handles the top edge;
     * the dimensions the pointer drives stay at kMinimumSide or more. With
     * @p keepAspectRatio the other dimension follows kLockedRatio. It is
     * dragWithin without bounds.
     */
    static QRectF dragFrame(int region, const QRectF &begin, float dx, float dy, bool keepAspectRatio);
    /** @brief One side of a box along one axis: where it starts and how long it is. */
    struct Span
    {
        double start = 0.0;
        double length = 0.0;
    };
    /** @brief Which limit an edge drag applies first when both are passed. */
    enum class EdgeOrder { MinimumFirst, BoundFirst };
    /**
     * @brief The edge drag both kinds of box share: @p begin after its start
     * edge (@p movesStart) or its end edge moved by @p delta, the other edge
     * kept. Never shorter than @p minimum; then, only when that leaves it
     * longer than the minimum, the moved edge stops at @p low (start) or
     * @p high (end). With EdgeOrder::BoundFirst the bound is applied first
     * and the minimum only where the bound left the edge alone.
     */
    static Span dragEdge(Span begin, double delta, bool movesStart, double minimum,
                         double low = -std::numeric_limits<double>::infinity(),
                         double high = std::numeric_limits<double>::infinity(),
                         EdgeOrder order = EdgeOrder::MinimumFirst);
    /** @brief The edges (y-up) a box stays within; unbounded by default. */
    struct Bounds
    {
        double left = -std::numeric_limits<double>::infinity();
        double bottom = -std::numeric_limits<double>::infinity();
        double right = std::numeric_limits<double>::infinity();
        double top = std::numeric_limits<double>::infinity();
    };
    static Bounds boundsOf(const QRectF &frame);
    /**
     * @brief The one drag step of every box over a picture: the frame for a
     * gesture that began on @p region with frame @p begin and has moved the
     * pointer by (@p dx, @p dy) since, inside @p bounds.
     *
     * A move keeps the size and the whole frame inside the bounds (left and
     * bottom tested before right and top). A handle moves the edges it lies
     * on: a left or bottom edge keeps the opposite one, each moved edge at
     * least kMinimumSide from it and within the bounds (dragEdge). With
     * @p locked the width drives the left-top, right-top, mid-left, mid-right
     * and left-bottom handles and the height the mid-top, mid-bottom and
     * right-bottom ones; the other dimension follows @p ratio (height ÷
     * width) and is cut back, with the driving one following, where it would
     * leave the bounds; the locked left-bottom handle tests the left bound
     * before the minimum. An unknown region keeps the frame.
     */
    static QRectF dragWithin(int region, const QRectF &begin, double dx, double dy, bool locked, double ratio,
                             const Bounds &bounds);
    /** @brief One drag step of a text box: @p begin moved by (@p dx, @p dy), size kept. */
    static QRectF moveFrame(const QRectF &begin, float dx, float dy);

    /**
     * @brief @p frame moved (never resized) just as far as needed for at least
     * kGrabbable points of it (all of it when it is smaller) to lie over
     * @p space in each direction. An empty space leaves the frame as it is.
     */
    static QRectF keepGrabbable(const QRectF &frame, const QSizeF &space);

    /**
     * @brief The rectangle (pixels) in which a picture of @p picture's
     * proportions is drawn whole inside @p bounds, centred: the side that
     * limits it fills the bounds, the other is truncated to whole pixels, and
     * the margins are split with the odd pixel after. The preview's picture
     * container, the picture drawn in it and the boxes laid over it all take
     * this one rectangle. Empty when either size is empty.
     */
    static QRect fittedRect(const QSizeF &picture, const QRect &bounds);

    /**
     * @brief Where y-up @p frame of a space of @p space points lies in a y-down
     * view that draws the whole space into @p area (pixels of the view).
     */
    static QRectF viewRectForFrame(const QRectF &frame, const QSizeF &space, const QRectF &area);
    /** @brief The y-up point of the space for view pixel @p point (inverse of viewRectForFrame). */
    static QPointF framePointForViewPoint(const QPointF &point, const QSizeF &space, const QRectF &area);

    /** @brief A change of a text field: the characters [start, start + length) of the old text become @p replacement. */
    struct TextChange
    {
        int start = 0;
        int length = 0;
        QString replacement;
        bool operator==(const TextChange &) const = default;
    };
    /** @brief The one change that turns @p before into @p after (longest common head and tail kept). */
    static TextChange textChangeBetween(const QString &before, const QString &after);

    using TextWidth = std::function<double(const QString &)>;
    /**
     * @brief Width of a text box's field for the coming @p change of @p current,
     * with @p width measuring a text in the field's font: a deletion leaves at
     * least 105, a replacement of a selection at least 100 (measured with one
     * character fewer removed), an insertion at least 100, and otherwise the
     * text's width plus 5, the sum, or the sum plus 4.
     */
    static double textFieldWidth(const QString &current, const TextChange &change, const TextWidth &width);

    /**
     * @brief A text box's frame at @p width, grown or narrowed around its
     * text's alignment: centred text keeps the box's centre, right-aligned
     * text its right edge, any other its left edge. Height and top stay.
     */
    static QRectF widenedAroundAlignment(const QRectF &frame, double width, QMAVTextAlignment alignment);
};
