#include "Shell/QMSideBarContentView.h"

#include <QPainter>
#include <QPainterPath>

QMSideBarContentView::QMSideBarContentView(QWidget *parent)
    : QWidget(parent)
{
}

void QMSideBarContentView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void QMSideBarContentView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void QMSideBarContentView::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void QMSideBarContentView::setBorderLineWith(double width)
{
    m_borderLineWith = width;
    update();
}

void QMSideBarContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_color.isValid()) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(fill, m_color);
    }
    if (m_borderColor.isValid() && m_borderLineWith > 0) {
        const qreal w = m_borderLineWith;
        QPainterPath outline;
        outline.moveTo(0, w / 2);
        outline.lineTo(width() - w, w / 2);
        outline.lineTo(width() - w, height() - w / 2);
        outline.lineTo(0, height() - w / 2);
        painter.strokePath(outline, QPen(m_borderColor, w));
    }
}
