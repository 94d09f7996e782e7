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

QRectF QMRegionBoxGeometry::newBoxFrame(const QRectF &bounds, const QSizeF &size, const QList<QRectF> &taken)
{
    constexpr double kStep = 10.0;
    const double w = std::min(size.width(), bounds.width());
    const double h = std::min(size.height(), bounds.height());
    const QRectF centred(bounds.center().x() - w / 2, bounds.center().y() - h / 2, w, h);
    if (w <= 0 || h <= 0)
        return centred;

    // The places to try, in order: the centre, the diagonal from it, a grid over the picture.
    QList<QRectF> places{centred};
    for (QRectF next = centred.translated(kStep, kStep); bounds.contains(next); next.translate(kStep, kStep))
        places.append(next);
    for (double y = bounds.top(); y + h <= bounds.bottom() + 1e-9; y += kStep)
        for (double x = bounds.left(); x + w <= bounds.right() + 1e-9; x += kStep)
            places.append(QRectF(x, y, w, h));

    const auto covers = [&taken](const QRectF &frame) {
        const QRectF content = QMDragBoxGeometry::contentForFrame(frame);
        return std::any_of(taken.cbegin(), taken.cend(), [&content](const QRectF &other) {
            return content.intersects(QMDragBoxGeometry::contentForFrame(other));
        });
    };
    for (const QRectF &place : std::as_const(places))
        if (!covers(place))
            return place;
    const auto sharesOrigin = [&taken](const QRectF &frame) {
        return std::any_of(taken.cbegin(), taken.cend(),
                           [&frame](const QRectF &other) { return other.topLeft() == frame.topLeft(); });
    };
    for (const QRectF &place : std::as_const(places))
        if (!sharesOrigin(place))
            return place;
    return centred;
}
