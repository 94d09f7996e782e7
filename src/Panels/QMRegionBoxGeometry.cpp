#include "Panels/QMRegionBoxGeometry.h"

#include "Preview/QMDragBoxGeometry.h"

#include <algorithm>

namespace {

constexpr double kMinimum = QMDragBoxGeometry::kMinimumSide;

} // namespace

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
    const double bx = begin.x();
    const double by = begin.y();
    const double bw = begin.width();
    const double bh = begin.height();
    const double right = bx + bw;
    const double top = by + bh;
    const double ml = maxFrame.x();
    const double mb = maxFrame.y();
    const double mr = maxFrame.x() + maxFrame.width();
    const double mt = maxFrame.y() + maxFrame.height();
    const double s = editScale > 0 ? editScale : editScaleForRatio(0);
    double x = bx;
    double y = by;
    double w = bw;
    double h = bh;

    // The left and bottom edges follow the pointer and keep the right and top
    // ones; every edge stops at maxFrame.
    using G = QMDragBoxGeometry;
    const auto leftEdge = [&] {
        const G::Span across = G::dragEdge({bx, bw}, dx, true, kMinimum, ml, mr);
        x = across.start;
        w = across.length;
    };
    const auto rightEdge = [&] { w = G::dragEdge({x, bw}, dx, false, kMinimum, ml, mr).length; };
    const auto topEdge = [&] { h = G::dragEdge({y, bh}, dy, false, kMinimum, mb, mt).length; };
    const auto bottomEdge = [&] {
        const G::Span up = G::dragEdge({by, bh}, dy, true, kMinimum, mb, mt);
        y = up.start;
        h = up.length;
    };
    // Locked, driven by the width: the height follows and is cut at maxFrame's top.
    const auto heightFromWidth = [&](bool keepRight) {
        h = s * w;
        if (y + h > mt) {
            h = mt - y;
            w = h / s;
            if (keepRight)
                x = right - w;
        }
    };
    // Locked, driven by the height: the width follows and is cut at maxFrame's right.
    const auto widthFromHeight = [&](bool keepTop) {
        w = h / s;
        if (x + w > mr) {
            w = mr - x;
            h = s * w;
            if (keepTop)
                y = top - h;
        }
    };

    switch (region) {
    case QMDragBoxGeometry::Body:
        x = bx + dx;
        y = by + dy;
        if (x < ml)
            x = ml;
        if (y < mb)
            y = mb;
        if (x + w > mr)
            x = mr - w;
        if (y + h > mt)
            y = mt - h;
        break;
    case QMDragBoxGeometry::LeftTop:
        if (locked) {
            leftEdge();
            heightFromWidth(true);
        } else {
            topEdge();
            leftEdge();
        }
        break;
    case QMDragBoxGeometry::MidTop:
        topEdge();
        if (locked)
            widthFromHeight(false);
        break;
    case QMDragBoxGeometry::RightTop:
        if (locked) {
            rightEdge();
            heightFromWidth(false);
        } else {
            topEdge();
            rightEdge();
        }
        break;
    case QMDragBoxGeometry::MidLeft:
        leftEdge();
        if (locked)
            heightFromWidth(true);
        break;
    case QMDragBoxGeometry::MidRight:
        rightEdge();
        if (locked)
            heightFromWidth(false);
        break;
    case QMDragBoxGeometry::LeftBottom:
        if (locked) {
            // Here maxFrame's left is tested before the minimum.
            w = bw - dx;
            x = right - w;
            if (x < ml) {
                x = ml;
                w = right - x;
            } else if (w < kMinimum) {
                w = kMinimum;
                x = right - kMinimum;
            }
            h = s * w;
            y = top - h;
            if (y < mb) {
                y = mb;
                h = top - y;
                w = h / s;
                x = right - w;
            }
        } else {
            bottomEdge();
            leftEdge();
        }
        break;
    case QMDragBoxGeometry::MidBottom:
        bottomEdge();
        if (locked)
            widthFromHeight(true);
        break;
    case QMDragBoxGeometry::RightBottom:
        bottomEdge();
        if (locked)
            widthFromHeight(true); // the horizontal offset is not used
        else
            rightEdge();
        break;
    default:
        break;
    }
    return QRectF(x, y, w, h);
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
