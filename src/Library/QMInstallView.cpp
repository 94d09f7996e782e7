/*
 * Draws the download pie over a tile's picture. setProgress clamps and stores the value, and
 * paintEvent darkens the whole view and then fills the sector from pieForSize.
 */
#include "Library/QMInstallView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QMInstallView::QMInstallView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QMInstallView::Pie QMInstallView::pieForSize(const QSizeF &size, double progress)
{
    Pie pie;
    pie.centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    // The 20-pixel margin keeps the pie inside the view. At 110 × 110 the radius is 55 − 20 = 35;
    // at 40 pixels or less on the short side the radius is 0 or below, and only the dark fill is
    // drawn.
    pie.radius = std::min(size.width(), size.height()) / 2.0 - 20;
    // A negative span runs clockwise. For example, progress 0.25 gives −90, a quarter from 12 to 3
    // o'clock.
    pie.spanDegrees = -360.0 * std::clamp(progress, 0.0, 1.0);
    return pie;
}

void QMInstallView::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void QMInstallView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    const Pie pie = pieForSize(size(), m_progress);
    // At progress 0 or with no room there is no sector, so the view just darkens the picture.
    if (pie.radius <= 0 || pie.spanDegrees == 0)
        return;
    QPainterPath path(pie.centre);
    const QRectF circle(pie.centre.x() - pie.radius, pie.centre.y() - pie.radius, 2 * pie.radius, 2 * pie.radius);
    path.arcTo(circle, pie.startDegrees, pie.spanDegrees);
    path.closeSubpath();
    painter.fillPath(path, QColor(0, 191, 255));
}
