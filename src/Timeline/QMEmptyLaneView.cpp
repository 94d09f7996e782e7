/*
 * Paints a flat dark lane with a darker 1-point bottom line; the opaque attribute holds because
 * the whole rect is filled.
 */
#include "Timeline/QMEmptyLaneView.h"

#include <QPainter>

QMEmptyLaneView::QMEmptyLaneView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QMEmptyLaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(19, 19, 19));
}
