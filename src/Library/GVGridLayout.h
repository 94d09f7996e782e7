#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>

/** @brief A tile's place in a grid: column then row, both counted from 1. */
struct GVItemPoint
{
    quint64 column = 0;
    quint64 row = 0;
    bool operator==(const GVItemPoint &other) const { return column == other.column && row == other.row; }
};

/**
 * @brief The geometry of a library grid as pure functions: columns and rows,
 * the rectangle of a tile, the hit test, the range of tiles in view, the
 * content height and the rubber band's rectangle.
 *
 * Coordinates are the grid's own, origin at the top left, y downwards. Counts
 * are rounded in single precision as the grid view has always done, so that
 * edge values (a width of exactly n tiles) land the same way.
 */
class GVGridLayout
{
public:
    /** @brief The index that names no tile. */
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    /** @brief What the geometry depends on. */
    struct Metrics
    {
        QSizeF itemSize;
        double clipWidth = 0;
        double clipHeight = 0;
        double leftInset = 0;    ///< left content inset
        double contentInset = 0; ///< centring inset
        qint64 numberOfItems = 0;
    };

    /** @brief floor((clip width − left inset) / item width), at least 1. */
    static quint64 columns(const Metrics &m);
    /** @brief ceil(items / columns). */
    static quint64 allOverRows(const Metrics &m);
    /** @brief ceil(clip height / item height). */
    static quint64 visibleRows(const Metrics &m);
    /** @brief The centring inset: floor((clip width − item width × columns) / 2) when centring, else 0. */
    static double centringInset(const Metrics &m, bool useCenterAlignment);

    static QRectF rectForItemAtIndex(const Metrics &m, quint64 index);
    static GVItemPoint locationForItemAtIndex(const Metrics &m, quint64 index);
    /**
     * @brief The tile under @p point, or kNotFound. Only the middle 80 % of a
     * tile's width and the upper 72 % of its height answer; the vertical value
     * subtracts the left inset (the grid's long-standing hit zone).
     */
    static qint64 indexForItemAtPoint(const Metrics &m, const QPointF &point);
    /** @brief The index the rubber band's corner @p point lies on: no insets, no margins. */
    static quint64 boundIndexForPoint(const Metrics &m, const QPointF &point);

    /** @brief First index and count of the tiles to place for a vertical scroll offset @p yOffset. */
    struct Range
    {
        qint64 location = 0;
        qint64 length = 0;
        bool contains(qint64 index) const { return index >= location && index < location + length; }
    };
    static Range visibleItemRange(const Metrics &m, double yOffset);

    /** @brief item height × rows + 2 × centring inset. */
    static double contentHeight(const Metrics &m);
    /**
     * @brief The height the grid takes after a refresh: @p current when the
     * content differs from it by 1 point or less, else the content height or
     * @p scrollViewHeight, whichever is larger.
     */
    static double refreshedHeight(const Metrics &m, double current, double scrollViewHeight);

    /**
     * @brief The rubber band from @p anchor to @p pointer, clamped to the
     * visible area @p clip on the left, top and bottom and to the columns'
     * width minus 1 on the right.
     */
    static QRectF selectionFrame(const Metrics &m, const QPointF &anchor, const QPointF &pointer, const QRectF &clip);
    /**
     * @brief The indexes of the tiles the band @p band covers, in order: every column and row from
     * its top left corner's tile to its bottom right corner's (boundIndexForPoint), only tiles
     * that exist; none for an empty band.
     */
    static QList<qint64> indexesCoveredBy(const Metrics &m, const QRectF &band);
};
