/*
 * Draws the media library's empty-state placeholder over the base colour view: a half-white,
 * 3-point frame whose four sides are dashed lines stopping 9 points short of each corner, and
 * whose corners are solid quarter arcs in a 12-point square.
 */
#include "Library/QMMediaEmptyView.h"

#include <QPainter>
#include <QPainterPath>

QMMediaEmptyView::QMMediaEmptyView(QWidget *parent)
    : QMColorView(parent)
{
    // Mouse input goes to the widgets beneath, so the placeholder can lie over the library pane
    // without taking its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMMediaEmptyView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgbF(1, 1, 1, 0.5f);
    // Inside the view by half a stroke, so the whole line shows.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const double x = r.x(), y = r.y(), maxX = r.right(), maxY = r.bottom();

    QPen dashed(colour, 3);
    dashed.setJoinStyle(Qt::RoundJoin);
    dashed.setDashPattern({2.0, 2.0}); // 6 points on, 6 off at a width of 3
    painter.setPen(dashed);
    QPainterPath edges;
    edges.moveTo(x + 9, maxY);
    edges.lineTo(maxX - 9, maxY);
    edges.moveTo(maxX, maxY - 9);
    edges.lineTo(maxX, y + 9);
    edges.moveTo(x + 9, y);
    edges.lineTo(maxX - 9, y);
    edges.moveTo(x, y + 9);
    edges.lineTo(x, maxY - 9);
    painter.drawPath(edges);

    painter.setPen(QPen(colour, 3));
    const double d = 12;
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. So 270 sweeping
    // 90 is the lower-right quarter of the 12-point square, and each following arc is the next
    // corner round the frame.
    painter.drawArc(QRectF(maxX - d, maxY - d, d, d), 270 * 16, 90 * 16);
    painter.drawArc(QRectF(maxX - d, y, d, d), 0, 90 * 16);
    painter.drawArc(QRectF(x, y, d, d), 90 * 16, 90 * 16);
    painter.drawArc(QRectF(x, maxY - d, d, d), 180 * 16, 90 * 16);
}
