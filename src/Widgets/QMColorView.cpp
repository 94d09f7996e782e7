/*
 * Paints a widget as one filled shape. The setters store fill, radius, rounded corners and border
 * and schedule a repaint; paintEvent builds the outline with pathForRect, fills it, then strokes
 * it.
 */
#include "Widgets/QMColorView.h"

#include <QPainter>

QMColorView::QMColorView(QWidget *parent)
    : QWidget(parent)
{
}

void QMColorView::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void QMColorView::setRadius(qreal radius)
{
    // Negative radii are stored as 0, which draws square corners.
    m_radius = qMax<qreal>(0, radius);
    update();
}

void QMColorView::setOrientationRadius(int corners)
{
    m_corners = corners;
    update();
}

void QMColorView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void QMColorView::setBorderLineWith(qreal width)
{
    m_borderWidth = qMax<qreal>(0, width);
    update();
}

QPainterPath QMColorView::pathForRect(const QRectF &rect, qreal radius, int corners)
{
    QPainterPath path;
    // The radius is capped at half the shorter side, so a 40 by 20 rectangle with radius 15 uses
    // 10 and its short sides become semicircles.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // A corners value outside the four named groups keeps all four corners rounded.
    bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;
    switch (corners) {
    case TopCorners:
        bottomLeft = bottomRight = false;
        break;
    case LeftCorners:
        topRight = bottomRight = false;
        break;
    case BottomCorners:
        topLeft = topRight = false;
        break;
    case RightCorners:
        topLeft = bottomLeft = false;
        break;
    default:
        break;
    }
    const qreal d = 2 * r;
    // The outline runs clockwise from the top edge. Each rounded corner gets a straight run to
    // where its arc starts, then a quarter arc of diameter d, so arcs and edges meet.
    path.moveTo(rect.left() + (topLeft ? r : 0), rect.top());
    if (topRight) {
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(rect.right() - d, rect.top(), d, d, 90, -90);
    } else {
        path.lineTo(rect.topRight());
    }
    if (bottomRight) {
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(rect.right() - d, rect.bottom() - d, d, d, 0, -90);
    } else {
        path.lineTo(rect.bottomRight());
    }
    if (bottomLeft) {
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(rect.left(), rect.bottom() - d, d, d, 270, -90);
    } else {
        path.lineTo(rect.bottomLeft());
    }
    if (topLeft) {
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(rect.left(), rect.top(), d, d, 180, -90);
    } else {
        path.lineTo(rect.topLeft());
    }
    path.closeSubpath();
    return path;
}

void QMColorView::paintEvent(QPaintEvent *)
{
    const bool hasFill = m_color.isValid() && m_color.alpha() > 0;
    const bool hasBorder = m_borderWidth > 0 && m_borderColor.isValid() && m_borderColor.alpha() > 0;
    if (!hasFill && !hasBorder)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    // The stroke is centred on the path, so insetting by half the border width keeps the whole
    // border inside the widget; a 2-pixel border insets the path by 1.
    const qreal inset = hasBorder ? m_borderWidth / 2 : 0;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath path = pathForRect(area, m_radius, m_corners);
    if (hasFill)
        painter.fillPath(path, m_color);
    if (hasBorder) {
        QPen pen(m_borderColor, m_borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.strokePath(path, pen);
    }
}
