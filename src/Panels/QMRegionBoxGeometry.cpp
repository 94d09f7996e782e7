#include "Panels/QMRegionBoxGeometry.h"

#include "Preview/QMDragBoxGeometry.h"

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

    // The left edge follows the pointer; the right one stays.
    const auto leftEdge = [&] {
        x = bx + dx;
        w = right - x;
        if (w < kMinimum) {
            w = kMinimum;
            x = right - kMinimum;
        } else if (x < ml) {
            x = ml;
            w = right - x;
        }
    };
    const auto rightEdge = [&] {
        w = bw + dx;
        if (w < kMinimum)
            w = kMinimum;
        else if (x + w > mr)
            w = mr - x;
    };
    const auto topEdge = [&] {
        h = bh + dy;
        if (h < kMinimum)
            h = kMinimum;
        else if (y + h > mt)
            h = mt - y;
    };
    // The bottom edge follows the pointer; the top one stays.
    const auto bottomEdge = [&] {
        h = bh - dy;
        y = top - h;
        if (h < kMinimum) {
            h = kMinimum;
            y = top - kMinimum;
        } else if (y < mb) {
            y = mb;
            h = top - y;
        }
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
            h = bh + dy;
            leftEdge();
            if (h < kMinimum)
                h = kMinimum;
            else if (y + h > mt)
                h = mt - y;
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
            h = bh - dy;
            y = top - h;
            leftEdge();
            if (h < kMinimum) {
                h = kMinimum;
                y = top - kMinimum;
            } else if (y < mb) {
                y = mb;
                h = top - y;
            }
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
