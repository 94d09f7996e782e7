/*
 * Fills its rect in its colour with its radius when the colour is valid, then strokes a border on
 * the top, right and bottom edges, leaving the left open.
 */
#include "Shell/QMSideBarContentView.h"

#include <QPainter>
#include <QPainterPath>

QMSideBarContentView::QMSideBarContentView(QWidget *parent)
    : QMColorView(parent)
{
    // An invalid colour means no fill until one is set.
    setColor(QColor());
}

void QMSideBarContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (color().isValid())
        painter.fillPath(pathForRect(QRectF(rect()), radius()), color());
    const qreal w = borderLineWith();
    if (borderColor().isValid() && w > 0) {
        QPainterPath outline;
        // The top and bottom lines are inset by w/2 and the right line sits at width - w, so the
        // stroke stays inside.
        outline.moveTo(0, w / 2);
        outline.lineTo(width() - w, w / 2);
        outline.lineTo(width() - w, height() - w / 2);
        outline.lineTo(0, height() - w / 2);
        painter.strokePath(outline, QPen(borderColor(), w));
    }
}
