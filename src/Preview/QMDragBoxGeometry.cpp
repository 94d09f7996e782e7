#include "Preview/QMDragBoxGeometry.h"

#include <algorithm>
#include <cmath>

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
    return dragWithin(region, begin, dx, dy, keepAspectRatio, kLockedRatio, Bounds{});
}

namespace {

// Which edge of a box a handle moves along each axis.
enum class Side { None, Start, End };

struct HandleRule
{
    Side across; // left (start) or right (end) edge
    Side up;     // bottom (start) or top (end) edge
    bool heightDrives; // with the lock on: the height leads and the width follows
};

// Indexed by QMDragBoxGeometry::Region; the body's row is not used.
constexpr HandleRule kHandleRules[] = {
    {Side::None, Side::None, false},   // body
    {Side::Start, Side::End, false},   // left-top
    {Side::None, Side::End, true},     // mid-top
    {Side::End, Side::End, false},     // right-top
    {Side::Start, Side::None, false},  // mid-left
    {Side::End, Side::None, false},    // mid-right
    {Side::Start, Side::Start, false}, // left-bottom
    {Side::None, Side::Start, true},   // mid-bottom
    {Side::End, Side::Start, true},    // right-bottom
};

} // namespace

QMDragBoxGeometry::Bounds QMDragBoxGeometry::boundsOf(const QRectF &frame)
{
    return {frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()};
}

QRectF QMDragBoxGeometry::dragWithin(int region, const QRectF &begin, double dx, double dy, bool locked, double ratio,
                                     const Bounds &bounds)
{
    const double bx = begin.x();
    const double by = begin.y();
    const double bw = begin.width();
    const double bh = begin.height();
    const double right = bx + bw;
    const double top = by + bh;
    double x = bx;
    double y = by;
    double w = bw;
    double h = bh;
    if (region == Body) {
        // Left and bottom are tested before right and top: a box larger than
        // the bounds ends flush with their right and top edges.
        x = std::max(bx + dx, bounds.left);
        y = std::max(by + dy, bounds.bottom);
        if (x + w > bounds.right)
            x = bounds.right - w;
        if (y + h > bounds.top)
            y = bounds.top - h;
        return QRectF(x, y, w, h);
    }
    if (region < LeftTop || region > RightBottom)
        return begin;

    // A start edge (left, bottom) follows the pointer and keeps the end edge;
    // an end edge keeps the start. With the lock on only the leading dimension
    // follows the pointer.
    const HandleRule rule = kHandleRules[region];
    if (rule.up != Side::None && !(locked && !rule.heightDrives)) {
        const Span span = dragEdge({by, bh}, dy, rule.up == Side::Start, kMinimumSide, bounds.bottom, bounds.top);
        y = span.start;
        h = span.length;
    }
    if (rule.across != Side::None && !(locked && rule.heightDrives)) {
        // Locked, the left-bottom handle tests the left bound before the minimum.
        const EdgeOrder order = locked && rule.up == Side::Start ? EdgeOrder::BoundFirst : EdgeOrder::MinimumFirst;
        const Span span =
            dragEdge({bx, bw}, dx, rule.across == Side::Start, kMinimumSide, bounds.left, bounds.right, order);
        x = span.start;
        w = span.length;
    }
    if (!locked)
        return QRectF(x, y, w, h);

    if (rule.heightDrives) {
        // The width follows and is cut at the right bound; a bottom handle keeps the top.
        w = h / ratio;
        if (x + w > bounds.right) {
            w = bounds.right - x;
            h = ratio * w;
            if (rule.up == Side::Start)
                y = top - h;
        }
    } else if (rule.up == Side::Start) {
        // The height grows down from the kept top and is cut at the bottom bound.
        h = ratio * w;
        y = top - h;
        if (y < bounds.bottom) {
            y = bounds.bottom;
            h = top - y;
            w = h / ratio;
            x = right - w;
        }
    } else {
        // The height grows up and is cut at the top bound; a left handle keeps the right edge.
        h = ratio * w;
        if (y + h > bounds.top) {
            h = bounds.top - y;
            w = h / ratio;
            if (rule.across == Side::Start)
                x = right - w;
        }
    }
    return QRectF(x, y, w, h);
}

QMDragBoxGeometry::Span QMDragBoxGeometry::dragEdge(Span begin, double delta, bool movesStart, double minimum,
                                                    double low, double high, EdgeOrder order)
{
    const double end = begin.start + begin.length;
    Span span = begin;
    // The bound wins over the minimum only with BoundFirst.
    const auto boundWins = [order, minimum](bool pastBound, double length) {
        return pastBound && (order == EdgeOrder::BoundFirst || !(length < minimum));
    };
    if (movesStart) {
        span.start = begin.start + delta;
        span.length = end - span.start;
        if (boundWins(span.start < low, span.length)) {
            span.start = low;
            span.length = end - low;
        } else if (span.length < minimum) {
            span.length = minimum;
            span.start = end - minimum;
        }
    } else {
        span.length = begin.length + delta;
        if (boundWins(span.start + span.length > high, span.length))
            span.length = high - span.start;
        else if (span.length < minimum)
            span.length = minimum;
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

QRect QMDragBoxGeometry::fittedRect(const QSizeF &picture, const QRect &bounds)
{
    if (bounds.width() <= 0 || bounds.height() <= 0 || !(picture.width() > 0.0) || !(picture.height() > 0.0))
        return {};
    // A hair under a whole pixel counts as the pixel: 1 × 16/9 in 180 is 320, not 319.
    constexpr double kWhole = 1e-6;
    int width = bounds.width();
    int height = bounds.height();
    if (double(bounds.width()) * picture.height() > double(bounds.height()) * picture.width())
        width = std::min(bounds.width(), int(std::floor(bounds.height() * picture.width() / picture.height() + kWhole)));
    else
        height = std::min(bounds.height(), int(std::floor(bounds.width() * picture.height() / picture.width() + kWhole)));
    return QRect(bounds.x() + (bounds.width() - width) / 2, bounds.y() + (bounds.height() - height) / 2, width, height);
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
