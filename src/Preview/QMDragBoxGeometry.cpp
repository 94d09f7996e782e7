#include "Preview/QMDragBoxGeometry.h"

#include <algorithm>

QRectF QMDragBoxGeometry::handleRect(int region, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    const double s = kHandle;
    switch (region) {
    case LeftTop: return QRectF(0, h - s, s, s);
    case MidTop: return QRectF(w / 2 - s / 2, h - s, s, s);
    case RightTop: return QRectF(w - s, h - s, s, s);
    case MidLeft: return QRectF(0, h / 2 - s / 2, s, s);
    case MidRight: return QRectF(w - s, h / 2 - s / 2, s, s);
    case LeftBottom: return QRectF(0, 0, s, s);
    case MidBottom: return QRectF(w / 2 - s / 2, 0, s, s);
    case RightBottom: return QRectF(w - s, 0, s, s);
    default: return {};
    }
}

int QMDragBoxGeometry::regionAt(const QPointF &point, const QSizeF &size)
{
    for (int region = LeftTop; region <= RightBottom; ++region) {
        const QRectF r = handleRect(region, size);
        // QRectF::contains is closed on every edge; the handles are half-open.
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
            return region;
    }
    return Body;
}

QRectF QMDragBoxGeometry::frameForContent(const QRectF &content)
{
    return content.adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

QRectF QMDragBoxGeometry::contentForFrame(const QRectF &frame)
{
    return frame.adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QRectF QMDragBoxGeometry::dragFrame(int region, const QRectF &begin, float dx, float dy, bool keepAspectRatio)
{
    const double bx = begin.x();
    const double by = begin.y();
    const double bw = begin.width();
    const double bh = begin.height();
    const double right = bx + bw;
    const double top = by + bh;
    const double m = kMinimumSide;
    const double ratio = kLockedRatio;
    double x = bx;
    double y = by;
    double w = bw;
    double h = bh;
    // A left handle moves the left edge and keeps the right one; too narrow, the box is m wide at the right edge.
    const auto dragLeftEdge = [&] {
        const Span across = dragEdge({bx, bw}, dx, true, m);
        x = across.start;
        w = across.length;
    };
    // A bottom handle moves the bottom edge and keeps the top one.
    const auto dragBottomEdge = [&] {
        const Span up = dragEdge({by, bh}, dy, true, m);
        y = up.start;
        h = up.length;
    };
    switch (region) {
    case Body:
        x = bx + dx;
        y = by + dy;
        break;
    case LeftTop:
        dragLeftEdge();
        h = keepAspectRatio ? ratio * w : std::max(m, bh + dy);
        break;
    case MidTop:
        h = std::max(m, bh + dy);
        if (keepAspectRatio)
            w = h / ratio;
        break;
    case RightTop:
        w = std::max(m, bw + dx);
        h = keepAspectRatio ? ratio * w : std::max(m, bh + dy);
        break;
    case MidLeft:
        dragLeftEdge();
        if (keepAspectRatio)
            h = ratio * w;
        break;
    case MidRight:
        w = std::max(m, bw + dx);
        if (keepAspectRatio)
            h = ratio * w;
        break;
    case LeftBottom:
        if (keepAspectRatio) {
            w = bw - dx;
            x = right - w;
            if (w < m) {
                w = m;
                x = right - m;
            }
            h = ratio * w;
            y = top - h;
        } else {
            dragBottomEdge();
            dragLeftEdge();
        }
        break;
    case MidBottom:
        dragBottomEdge();
        if (keepAspectRatio)
            w = h / ratio;
        break;
    case RightBottom:
        dragBottomEdge();
        w = keepAspectRatio ? h / ratio : std::max(m, bw + dx);
        break;
    default:
        break;
    }
    return QRectF(x, y, w, h);
}

QMDragBoxGeometry::Span QMDragBoxGeometry::dragEdge(Span begin, double delta, bool movesStart, double minimum,
                                                    double low, double high)
{
    const double end = begin.start + begin.length;
    Span span = begin;
    if (movesStart) {
        span.start = begin.start + delta;
        span.length = end - span.start;
        if (span.length < minimum) {
            span.length = minimum;
            span.start = end - minimum;
        } else if (span.start < low) {
            span.start = low;
            span.length = end - low;
        }
    } else {
        span.length = begin.length + delta;
        if (span.length < minimum)
            span.length = minimum;
        else if (span.start + span.length > high)
            span.length = high - span.start;
    }
    return span;
}

QRectF QMDragBoxGeometry::moveFrame(const QRectF &begin, float dx, float dy)
{
    return begin.translated(dx, dy);
}

QRectF QMDragBoxGeometry::keepGrabbable(const QRectF &frame, const QSizeF &space)
{
    if (space.isEmpty())
        return frame;
    const auto keep = [](double origin, double length, double extent) {
        const double need = std::min({kGrabbable, length, extent});
        if (origin + length < need)
            return need - length;
        if (origin > extent - need)
            return extent - need;
        return origin;
    };
    return QRectF(keep(frame.x(), frame.width(), space.width()), keep(frame.y(), frame.height(), space.height()),
                  frame.width(), frame.height());
}

QRectF QMDragBoxGeometry::viewRectForFrame(const QRectF &frame, const QSizeF &space, const QRectF &area)
{
    if (space.isEmpty())
        return frame;
    const double sx = area.width() / space.width();
    const double sy = area.height() / space.height();
    return QRectF(area.x() + frame.x() * sx, area.y() + (space.height() - frame.y() - frame.height()) * sy,
                  frame.width() * sx, frame.height() * sy);
}

QPointF QMDragBoxGeometry::framePointForViewPoint(const QPointF &point, const QSizeF &space, const QRectF &area)
{
    if (space.isEmpty() || area.isEmpty())
        return point;
    const double sx = area.width() / space.width();
    const double sy = area.height() / space.height();
    return QPointF((point.x() - area.x()) / sx, space.height() - (point.y() - area.y()) / sy);
}

QMDragBoxGeometry::TextChange QMDragBoxGeometry::textChangeBetween(const QString &before, const QString &after)
{
    const int shorter = int(std::min(before.size(), after.size()));
    int head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    int tail = 0;
    while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    TextChange change;
    change.start = head;
    change.length = int(before.size()) - head - tail;
    change.replacement = after.mid(head, after.size() - head - tail);
    return change;
}

double QMDragBoxGeometry::textFieldWidth(const QString &current, const TextChange &change, const TextWidth &width)
{
    const int start = std::clamp(change.start, 0, int(current.size()));
    const int length = std::clamp(change.length, 0, int(current.size()) - start);
    if (change.replacement.isEmpty()) {
        const double remaining = width(QString(current).remove(start, length));
        return remaining + 8 > 100 ? remaining + 5 : 105;
    }
    if (length > 0) {
        // Measured with one character of the selection left in: the width leads the text by one character.
        const QString kept = QString(current).remove(start, length - 1);
        return std::max(100.0, width(kept) + width(change.replacement));
    }
    const double sum = width(current) + width(change.replacement);
    return sum + 8 > 100 ? sum + 4 : 100;
}

QRectF QMDragBoxGeometry::widenedAroundAlignment(const QRectF &frame, double width, QMAVTextAlignment alignment)
{
    QRectF next = frame;
    next.setWidth(width);
    switch (alignment) {
    case QMAVTextAlignment::Center:
        next.moveLeft(frame.center().x() - width / 2);
        break;
    case QMAVTextAlignment::Right:
        next.moveRight(frame.right());
        break;
    case QMAVTextAlignment::Left:
    case QMAVTextAlignment::Justified:
    case QMAVTextAlignment::Natural:
        break;
    }
    return next;
}
