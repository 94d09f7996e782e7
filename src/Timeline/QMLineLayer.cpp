/*
 * Draws the layer into any painter: a fill, a 2-point base line from x 64, and the ticks from
 * QMLineView::marksForWidth with the layer's own longer tick lengths. Labels are gathered during
 * the tick pass and drawn afterwards, centred on their points, so they sit above the ticks; they
 * are stored so that subTextLayers() can report them.
 */
#include "Timeline/QMLineLayer.h"

#include "Timeline/QMLineView.h"
#include "Timeline/QMTimeLineView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QColor QMLineLayer::fillColor()
{
    return QColor::fromRgbF(0.16f, 0.16f, 0.16f);
}

QColor QMLineLayer::strokeColor()
{
    return QColor::fromRgbF(0.51f, 0.51f, 0.51f);
}

void QMLineLayer::setLineScale(double lineScale)
{
    // Non-finite or non-positive scales are ignored, keeping the previous scale.
    if (std::isfinite(lineScale) && lineScale > 0.0)
        m_lineScale = lineScale;
}

void QMLineLayer::drawInContext(QPainter &painter)
{
    const double w = m_bounds.width();
    const double h = m_bounds.height();
    painter.save();
    painter.fillRect(QRectF(0, 0, w, h), fillColor());
    painter.setPen(QPen(strokeColor(), 2));
    painter.drawLine(QPointF(64, 2), QPointF(w, 2));

    // Rebuilt at every drawing so the labels match this width and scale.
    m_subTextLayers.clear();
    const QFont font = QMTimeLineView::labelFont();
    const QFontMetricsF metrics(font);
    painter.setPen(QPen(strokeColor(), 1));
    for (const QMTimeLineView::Mark &mark : QMLineView::marksForWidth(w, m_lineScale, kTenthTickLength, kFifthTickLength)) {
        if (!mark.label.isEmpty()) {
            // A label centred 10 points above the layer's bottom edge.
            m_subTextLayers.append({mark.label, QPointF(mark.x, h - 10), metrics.size(0, mark.label)});
        }
        painter.drawLine(QPointF(mark.x, 2), QPointF(mark.x, 2 + mark.length));
    }
    painter.setFont(font);
    painter.setPen(QMTimeLineView::tickColor());
    for (const TextLayer &text : std::as_const(m_subTextLayers)) {
        const QRectF box(text.position - QPointF(text.bounds.width() / 2, text.bounds.height() / 2), text.bounds);
        painter.drawText(box, Qt::AlignCenter, text.text);
    }
    painter.restore();
    // Drawing clears the pending-display flag that setNeedsDisplay() sets.
    m_needsDisplay = false;
}
