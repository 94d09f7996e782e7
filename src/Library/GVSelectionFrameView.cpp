/*
 * Paints a grid's rubber band and passes every mouse event through to the grid beneath.
 */
#include "Library/GVSelectionFrameView.h"

#include <QPainter>

#include <cmath>

GVSelectionFrameView::GVSelectionFrameView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GVSelectionFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The half-pixel origin puts the 1-pixel outline on whole pixels. Subtracting one keeps the
    // right and bottom edges inside the widget.
    const QRectF frame(0.5, 0.5, std::floor(float(width())) - 1, std::floor(float(height())) - 1);
    painter.fillRect(frame, QColor::fromRgbF(0, 0, 0, 0.15f));
    painter.setPen(QPen(Qt::white, 1.0));
    painter.drawRect(frame);
}
