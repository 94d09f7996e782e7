#include "Panels/QMRegionBoxGeometry.h"

#include "Preview/QMDragBoxGeometry.h"

#include <algorithm>

double QMRegionBoxGeometry::editScaleForRatio(int ratioCode)
{
    // Compared unsigned: a negative code is no table row either.
    switch (unsigned(ratioCode)) {
    case 0: return 0.5625;
    case 1: return 1.7777777777777777;
    case 2: return 0.75;
    case 3: return 1.3333333333333333;
    case 4: return 1.0;
    default: return 0.5625;
    }
}

QRectF QMRegionBoxGeometry::dragFrame(int region, const QRectF &begin, float dx, float dy, bool locked,
                                      double editScale, const QRectF &maxFrame)
{
    const double s = editScale > 0 ? editScale : editScaleForRatio(0);
    return QMDragBoxGeometry::dragWithin(region, begin, dx, dy, locked, s, QMDragBoxGeometry::boundsOf(maxFrame));
}

QRectF QMRegionBoxGeometry::lockedFrame(const QRectF &frame, double editScale, const QRectF &maxFrame)
{
    const double s = editScale > 0 ? editScale : editScaleForRatio(0);
    double w = frame.width();
    double h = s * w;
    const double mt = maxFrame.y() + maxFrame.height();
    if (frame.y() + h > mt) {
        h = mt - frame.y();
        w = h / s;
    }
    return QRectF(frame.x(), frame.y(), w, h);
}

QRectF QMRegionBoxGeometry::keptInside(const QRectF &frame, const QRectF &bounds)
{
    if (bounds.isEmpty())
        return frame;
    const double w = std::min(frame.width(), bounds.width());
    const double h = std::min(frame.height(), bounds.height());
    const double x = std::clamp(frame.x(), bounds.left(), bounds.right() - w);
    const double y = std::clamp(frame.y(), bounds.top(), bounds.bottom() - h);
    return QRectF(x, y, w, h);
}

QRectF QMRegionBoxGeometry::newBoxFrame(const QRectF &candidate, const QRectF &bounds, const QList<QRectF> &taken)
{
    constexpr double kStep = 10.0;
    const auto isTaken = [&taken](const QRectF &frame) {
        return std::any_of(taken.cbegin(), taken.cend(),
                           [&frame](const QRectF &other) { return other.topLeft() == frame.topLeft(); });
    };
    const QRectF first = keptInside(candidate, bounds);
    // Along the diagonal, each step kept on the picture: where one axis meets
    // the picture's edge the other goes on; where both have, the diagonal ends.
    QRectF frame = first;
    for (;;) {
        if (!isTaken(frame))
            return frame;
        const QRectF next = keptInside(frame.translated(kStep, kStep), bounds);
        if (next.topLeft() == frame.topLeft())
            break;
        frame = next;
    }
    // Every step of the diagonal holds a box: the first place of a 10-point
    // grid over the picture whose origin no box has.
    if (!bounds.isEmpty()) {
        for (double y = bounds.top(); y + first.height() <= bounds.bottom() + 1e-9; y += kStep)
            for (double x = bounds.left(); x + first.width() <= bounds.right() + 1e-9; x += kStep)
                if (const QRectF place(x, y, first.width(), first.height()); !isTaken(place))
                    return place;
    }
    return first;
}
