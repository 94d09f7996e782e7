/*
 * Lays out and paints the timeline ruler. marksForWidth() gives each tick's x, seconds, length and
 * label, and QMLineLayer uses it too, with its own lengths. paintEvent() draws those marks
 * standing on a base line near the bottom, and setLineScale() changes the seconds per tick and
 * repaints.
 */
#include "Timeline/QMLineView.h"

#include "Project/QMTimelineGeometry.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

QList<QMTimeLineView::Mark> QMLineView::marksForWidth(double width, double lineScale, int tenthLength,
                                                      int fifthLength)
{
    QList<QMTimeLineView::Mark> marks;
    // An invalid width or scale gives no marks.
    if (!std::isfinite(width) || !std::isfinite(lineScale) || !(lineScale > 0.0))
        return marks;
    const double zeroX = QMTimelineGeometry::kHeaderWidth;
    // Only whole ticks after the header: with 600 points left after it and a tick width of 12
    // there are 50, i = 0 to 49. A width narrower than the header gives a negative count and no
    // ticks.
    const double count = std::trunc((width - zeroX) / QMTimelineGeometry::kTickWidth);
    for (long long i = 0; i < (long long)count; ++i) {
        QMTimeLineView::Mark mark;
        mark.index = i;
        mark.x = zeroX + QMTimelineGeometry::kTickWidth * double(i);
        // E.g. at scale 0.5, tick 10 stands for 5 seconds.
        mark.seconds = lineScale * double(i);
        // Ticks 0, 10, 20 and so on are longest, 5, 15 and so on middle; labels go on every fifth
        // tick, 0 included.
        mark.length = i % 10 == 0 ? tenthLength : i % 5 == 0 ? fifthLength : kTickLength;
        if (i % 5 == 0)
            mark.label = QMTimeLineView::labelForTick(i, lineScale);
        marks.append(mark);
    }
    return marks;
}

QMLineView::QMLineView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QMLineView::setLineScale(double lineScale)
{
    // Invalid scales are ignored, keeping marksForWidth() from returning an empty ruler.
    if (!std::isfinite(lineScale) || lineScale <= 0.0)
        return;
    m_lineScale = lineScale;
    m_dragCount = false;
    update();
}

void QMLineView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QMTimeLineView::backgroundColor());
    const int h = height();
    const QColor tick = QMTimeLineView::tickColor();
    painter.setFont(QMTimeLineView::labelFont());
    painter.setPen(tick);
    // Every tick of the strip, clipped to the repainted area: a tick's place
    // does not depend on which part of the strip is repainted.
    for (const QMTimeLineView::Mark &mark : marksForWidth(width(), m_lineScale)) {
        if (!mark.label.isEmpty())
            painter.drawText(QRectF(mark.x, 4, 120, 16), Qt::AlignLeft | Qt::AlignTop, mark.label);
        // Ticks stand on the base line, 2 points above the bottom.
        painter.fillRect(QRectF(mark.x, h - 2 - mark.length, 1, mark.length), tick);
    }
    const double zeroX = QMTimelineGeometry::kHeaderWidth;
    // The base line runs from the header to the right edge; max() keeps its width from going
    // negative on a strip narrower than the header.
    painter.fillRect(QRectF(zeroX, h - 3, std::max(0.0, width() - zeroX), 1), tick);
}
