/*
 * Computes the library grid's geometry from one Metrics value, with no state of its own. Every
 * position goes through columns, so the item width, clip width and left inset decide the layout;
 * the row counts, hit test, visible range and the band's tile cover all derive from that count.
 * Indexes count from 0, while the rows and columns of GVItemPoint count from 1.
 */
#include "Library/GVGridLayout.h"

#include <algorithm>
#include <cmath>

quint64 GVGridLayout::columns(const Metrics &m)
{
    // A zero or negative item width gives one column, which also keeps every later division by the
    // column count off zero.
    if (m.itemSize.width() <= 0)
        return 1;
    // Example: clip 500, left inset 20 and item width 120 give floor(4.0) = 4 columns.
    const float value = std::floor(float((m.clipWidth - m.leftInset) / m.itemSize.width()));
    return value < 1.0f ? 1 : quint64(value);
}

quint64 GVGridLayout::allOverRows(const Metrics &m)
{
    // No items means no rows; 10 items in 4 columns make ceil(2.5) = 3 rows.
    if (m.numberOfItems <= 0)
        return 0;
    return quint64(std::ceil(float(m.numberOfItems) / float(columns(m))));
}

quint64 GVGridLayout::visibleRows(const Metrics &m)
{
    if (m.itemSize.height() <= 0 || m.clipHeight <= 0)
        return 0;
    return quint64(std::ceil(float(m.clipHeight / m.itemSize.height())));
}

double GVGridLayout::centringInset(const Metrics &m, bool useCenterAlignment)
{
    if (!useCenterAlignment)
        return 0;
    // The whole clip width is used here, without the left inset: clip 500 and four 120-wide tiles
    // give floor(10) = 10.
    return std::floor(float((m.clipWidth - m.itemSize.width() * double(columns(m))) * 0.5));
}

QRectF GVGridLayout::rectForItemAtIndex(const Metrics &m, quint64 index)
{
    const quint64 cols = columns(m);
    // Example: index 5 in 4 columns is column 1 of row 1, so for 120-wide tiles x = 120 plus both
    // insets.
    const quint64 column = index % cols;
    const quint64 row = index / cols;
    return QRectF(double(column) * m.itemSize.width() + m.contentInset + m.leftInset,
                  double(row) * m.itemSize.height() + m.contentInset, m.itemSize.width(), m.itemSize.height());
}

GVItemPoint GVGridLayout::locationForItemAtIndex(const Metrics &m, quint64 index)
{
    const quint64 cols = columns(m);
    GVItemPoint point;
    // The same index 5 in 4 columns gives row 2, column 2.
    point.row = index / cols + 1;
    point.column = index - (point.row - 1) * cols + 1;
    return point;
}

qint64 GVGridLayout::indexForItemAtPoint(const Metrics &m, const QPointF &point)
{
    if (m.itemSize.width() <= 0 || m.itemSize.height() <= 0)
        return kNotFound;
    const quint64 cols = columns(m);
    // A point right of the last column answers no tile, whatever its row.
    if (point.x() > double(cols) * m.itemSize.width() + m.contentInset + m.leftInset)
        return kNotFound;
    const double u = (point.x() - m.contentInset - m.leftInset) / m.itemSize.width();
    const double v = (point.y() - m.contentInset - m.leftInset) / m.itemSize.height();
    if (u < 0 || v < 0)
        return kNotFound;
    const double column = std::floor(u);
    const double row = std::floor(v);
    // A point in the outer tenth on either side of a tile, or below 72 % of its height, falls in
    // the gap between tiles.
    if (u - column > 0.9 || u - column < 0.1 || v - row > 0.72)
        return kNotFound;
    const qint64 index = qint64(cols) * qint64(row) + qint64(column);
    // A cell past the last item, as in a short final row, answers kNotFound.
    return index < m.numberOfItems ? index : kNotFound;
}

quint64 GVGridLayout::boundIndexForPoint(const Metrics &m, const QPointF &point)
{
    if (m.itemSize.width() <= 0 || m.itemSize.height() <= 0)
        return 0;
    const quint64 cols = columns(m);
    // x is clamped into the columns' width and the column to the last one, so a corner right of
    // the grid maps to the last column; y is only kept non-negative, so the row can lie past the
    // last row.
    const double x = std::max(0.0, std::min(point.x(), double(cols) * m.itemSize.width()));
    const double y = std::max(0.0, point.y());
    const quint64 column = std::min<quint64>(cols - 1, quint64(std::floor(x / m.itemSize.width())));
    const quint64 row = quint64(std::floor(y / m.itemSize.height()));
    return cols * row + column;
}

GVGridLayout::Range GVGridLayout::visibleItemRange(const Metrics &m, double yOffset)
{
    Range range;
    const qint64 cols = qint64(columns(m));
    if (m.itemSize.height() <= 0 || m.numberOfItems <= 0)
        return range;
    // Within the first item height the range starts at 0; yOffset 250 with 100-high tiles and 4
    // columns gives ceil(2.5) × 4 − 4 = 8, the first tile of the row that is partly scrolled off.
    if (yOffset > m.itemSize.height())
        range.location = qint64(std::ceil(float(yOffset / m.itemSize.height()))) * cols - cols;
    // One row more than visibleRows covers a row cut at both the top and the bottom.
    range.length = std::min<qint64>(m.numberOfItems, qint64(visibleRows(m)) * cols + cols);
    // Scrolled past the last item, the range is empty but keeps its location.
    if (range.location >= m.numberOfItems) {
        range.length = 0;
        return range;
    }
    if (range.location + range.length > m.numberOfItems)
        range.length = m.numberOfItems - range.location;
    return range;
}

double GVGridLayout::contentHeight(const Metrics &m)
{
    return m.itemSize.height() * double(allOverRows(m)) + 2 * m.contentInset;
}

double GVGridLayout::refreshedHeight(const Metrics &m, double current, double scrollViewHeight)
{
    const double height = contentHeight(m);
    // A difference of up to 1 point keeps the current height, so rounding alone does not resize
    // the grid.
    if (std::fabs(height - current) <= 1.0)
        return current;
    return std::max(height, scrollViewHeight);
}

QRectF GVGridLayout::selectionFrame(const Metrics &m, const QPointF &anchor, const QPointF &p, const QRectF &clip)
{
    const double x0 = anchor.x();
    const double y0 = anchor.y();
    const double left = std::max(clip.x(), std::ceil(std::min(x0, p.x())));
    const double top = std::max(clip.y(), std::ceil(std::min(y0, p.y())));
    // Dragging leftwards measures from the clamped left edge to the anchor, so the band ends at
    // the anchor.
    double width = x0 < p.x() ? p.x() - x0 : x0 - left;
    const double columnsWidth = double(columns(m)) * m.itemSize.width();
    if (left + width >= columnsWidth)
        width = columnsWidth - left - 1;
    double height = y0 < p.y() ? p.y() - y0 : y0 - top;
    if (top + height > clip.y() + clip.height())
        height = clip.y() + clip.height() - top;
    return QRectF(left, top, std::max(0.0, width), std::max(0.0, height));
}

QList<qint64> GVGridLayout::indexesCoveredBy(const Metrics &m, const QRectF &band)
{
    QList<qint64> covered;
    if (band.width() <= 0 || band.height() <= 0)
        return covered;
    const GVItemPoint first = locationForItemAtIndex(m, boundIndexForPoint(m, band.topLeft()));
    const GVItemPoint last = locationForItemAtIndex(m, boundIndexForPoint(m, band.bottomRight()));
    const quint64 cols = columns(m);
    const quint64 rows = allOverRows(m);
    // Rows and columns are capped at the grid's counts, and the lower bound of 1 ends the loop at
    // once when a capped value is 0, as with no items.
    for (quint64 row = std::min(first.row, rows); row <= std::min(last.row, rows) && row >= 1; ++row) {
        for (quint64 column = std::min(first.column, cols); column <= std::min(last.column, cols) && column >= 1;
             ++column) {
            const qint64 index = qint64((row - 1) * cols + column - 1);
            // Cells of the last row past the final item are skipped.
            if (index < m.numberOfItems)
                covered.append(index);
        }
    }
    return covered;
}
