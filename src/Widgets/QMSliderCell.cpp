/*
 * Draws a slider's knob and two-coloured track, and converts between the slider's value fraction
 * and positions inside bounds the caller supplies. The cell keeps only its look and its delegate
 * link, and each look setter asks the slider to repaint. knobRect and fractionAtPoint share one
 * travel length (the bounds minus the knob), so a fraction from fractionAtPoint puts the knob's
 * centre back under the point. reportStart and reportStop forward drag starts and ends to the
 * delegate while one is still there.
 */
#include "Widgets/QMSliderCell.h"

#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCellDelegate.h"

#include <QPainter>

// The slider is the QObject parent, so the cell is destroyed with it.
QMSliderCell::QMSliderCell(QMSlider *slider)
    : QObject(slider)
    , m_slider(slider)
{
}

QMSliderCell::~QMSliderCell() = default;

void QMSliderCell::setKnobImage(const QPixmap &image)
{
    m_knobImage = image;
    if (m_slider)
        m_slider->update();
}

QSizeF QMSliderCell::knobSize() const
{
    // An image's device-independent size wins over the size set here: a 24 × 24 image at ratio 2
    // gives a 12 × 12 knob.
    return m_knobImage.isNull() ? m_knobSize : m_knobImage.deviceIndependentSize();
}

void QMSliderCell::setKnobSize(const QSizeF &size)
{
    // Each side is at least 1, so 0 × 30 becomes 1 × 30.
    m_knobSize = size.expandedTo(QSizeF(1, 1));
    if (m_slider)
        m_slider->update();
}

void QMSliderCell::setLeftTrackColor(const QColor &color)
{
    m_leftColor = color;
    if (m_slider)
        m_slider->update();
}

void QMSliderCell::setRightTrackColor(const QColor &color)
{
    m_rightColor = color;
    if (m_slider)
        m_slider->update();
}

void QMSliderCell::setTrackThickness(qreal thickness)
{
    // A thickness of 0 leaves both track rectangles invalid in draw, so no track is filled.
    m_trackThickness = qMax<qreal>(0, thickness);
    if (m_slider)
        m_slider->update();
}

void QMSliderCell::setDelegate(QMSliderCellDelegate *delegate)
{
    m_delegate = delegate;
    // Only a delegate that is also a QObject can be watched by the QPointer for its destruction.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

QMSliderCellDelegate *QMSliderCell::delegate() const
{
    // A QObject delegate whose QPointer went null has been destroyed, so nullptr is returned. A
    // plain delegate is returned as it is.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

QRectF QMSliderCell::knobRect(const QRectF &bounds, double fraction, bool vertical) const
{
    QSizeF knob = knobSize();
    if (vertical) {
        // The knob is shrunk to fit the bounds, so the travel is never negative.
        knob = knob.boundedTo(QSizeF(bounds.width(), bounds.height()));
        const qreal travel = bounds.height() - knob.height();
        // Fraction 0 is the bottom. With bounds 100 high and a 12-high knob, the travel is 88, and
        // fraction 0.25 gives a top 66 below bounds.top().
        const qreal top = bounds.top() + travel * (1 - fraction);
        return QRectF(bounds.center().x() - knob.width() / 2, top, knob.width(), knob.height());
    }
    knob = knob.boundedTo(QSizeF(bounds.width(), bounds.height()));
    const qreal travel = bounds.width() - knob.width();
    // Fraction 0 is the left end. With width 200 and a 12-wide knob, fraction 0.5 gives a left 94
    // past bounds.left().
    const qreal left = bounds.left() + travel * fraction;
    return QRectF(left, bounds.center().y() - knob.height() / 2, knob.width(), knob.height());
}

double QMSliderCell::fractionAtPoint(const QRectF &bounds, const QPointF &point, bool vertical) const
{
    const QSizeF knob = knobSize().boundedTo(bounds.size());
    double fraction;
    if (vertical) {
        const qreal travel = bounds.height() - knob.height();
        // A knob that fills the bounds leaves no travel, and 0 is returned instead of dividing by
        // zero.
        if (travel <= 0)
            return 0;
        // Half the knob is taken off so the point maps to the knob's centre, and the result is
        // flipped so the bottom is 0.
        fraction = 1 - (point.y() - bounds.top() - knob.height() / 2) / travel;
    } else {
        const qreal travel = bounds.width() - knob.width();
        if (travel <= 0)
            return 0;
        fraction = (point.x() - bounds.left() - knob.width() / 2) / travel;
    }
    return qBound(0.0, fraction, 1.0);
}

void QMSliderCell::draw(QPainter &painter, const QRectF &bounds, double fraction, bool vertical, bool enabled) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Disabled sliders draw at half opacity. save and restore keep this and the render hints off
    // the caller's painter.
    if (!enabled)
        painter.setOpacity(0.5);
    const QRectF knob = knobRect(bounds, fraction, vertical);
    const qreal t = m_trackThickness;
    QRectF before, after;
    // Each track part runs from the knob's centre to half a knob short of its end of the bounds,
    // so the track ends lie under the knob at either extreme.
    if (vertical) {
        const qreal x = bounds.center().x() - t / 2;
        const qreal inset = knob.height() / 2;
        before = QRectF(QPointF(x, knob.center().y()), QPointF(x + t, bounds.bottom() - inset));
        after = QRectF(QPointF(x, bounds.top() + inset), QPointF(x + t, knob.center().y()));
    } else {
        const qreal y = bounds.center().y() - t / 2;
        const qreal inset = knob.width() / 2;
        before = QRectF(QPointF(bounds.left() + inset, y), QPointF(knob.center().x(), y + t));
        after = QRectF(QPointF(knob.center().x(), y), QPointF(bounds.right() - inset, y + t));
    }
    painter.setPen(Qt::NoPen);
    // At either end of the range one part has zero length, fails isValid and is skipped.
    if (after.isValid())
        painter.fillRect(after, m_rightColor);
    if (before.isValid())
        painter.fillRect(before, m_leftColor);
    if (!m_knobImage.isNull()) {
        painter.drawPixmap(knob, m_knobImage, QRectF(m_knobImage.rect()));
    } else {
        painter.setBrush(Qt::white);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
        // Without an image a white disc is drawn, inset half a pixel so its thin outline stays
        // inside the knob rectangle.
        painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.restore();
}

void QMSliderCell::reportStart(const QPointF &point)
{
    // delegate() is asked on each report, so a destroyed QObject delegate is skipped.
    if (QMSliderCellDelegate *listener = delegate())
        listener->SliderCell_startTrackAt(this, point);
}

void QMSliderCell::reportStop(const QPointF &startPoint, const QPointF &endPoint, bool mouseIsUp)
{
    if (QMSliderCellDelegate *listener = delegate())
        listener->SliderCell_stopTracking_at_inView_mouseIsUp(this, startPoint, endPoint, m_slider, mouseIsUp);
}
