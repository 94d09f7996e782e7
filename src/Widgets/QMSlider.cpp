/*
 * Keeps a value between a minimum and a maximum and lets the mouse or keys change it, while
 * QMSliderCell draws and maps points to fractions. A press begins a gesture (gestureBegan), moves
 * set the value from the pointer, and a release, hiding or disabling ends it through
 * endTracking(). Each key press is a whole gesture. valueChangedByUser follows only user changes,
 * and a QPointer is checked after signals in case a handler deletes the slider.
 */
#include "Widgets/QMSlider.h"

#include "Widgets/QMSliderCell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
// With no increment set, a key moves 1% of the range: 2 for a range of 0 to 200.
constexpr double kKeyStepFraction = 0.01;
constexpr int kStepsPerPage = 10;
/** Off the grid by less than this share of a step counts as on it. */
constexpr double kOnGridTolerance = 1e-6;
} // namespace

QMSlider::QMSlider(QWidget *parent)
    : QWidget(parent)
    , m_cell(new QMSliderCell(this))
{
    // A press gives it the keyboard, as the platform's sliders do.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QMSlider::~QMSlider() = default;

// NaN is ignored. A minimum above the maximum drags the maximum along and the value is clamped
// again: range 0–10 at 5, then setMinValue(12), gives 12–12 at 12 and emits valueChanged.
void QMSlider::setMinValue(double value)
{
    if (std::isnan(value))
        return;
    m_min = value;
    if (m_max < m_min)
        m_max = m_min;
    setDoubleValue(m_value);
    update();
}

void QMSlider::setMaxValue(double value)
{
    if (std::isnan(value))
        return;
    m_max = value;
    if (m_min > m_max)
        m_min = m_max;
    setDoubleValue(m_value);
    update();
}

void QMSlider::setDoubleValue(double value)
{
    if (std::isnan(value))
        return;
    value = qBound(m_min, value, m_max);
    // Only a real change repaints and emits.
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(m_value);
}

void QMSlider::setVertical(bool vertical)
{
    m_vertical = vertical;
    setSizePolicy(vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    updateGeometry();
    update();
}

double QMSlider::fraction() const
{
    const double span = m_max - m_min;
    // An empty range puts the knob at the start.
    return span > 0 ? (m_value - m_min) / span : 0;
}

QRectF QMSlider::knobRect() const
{
    return m_cell->knobRect(rect(), fraction(), m_vertical);
}

QPointF QMSlider::pointForValue(double value) const
{
    const double span = m_max - m_min;
    const double f = span > 0 ? qBound(0.0, (value - m_min) / span, 1.0) : 0;
    return m_cell->knobRect(rect(), f, m_vertical).center();
}

QSize QMSlider::sizeHint() const
{
    const QSizeF knob = m_cell->knobSize();
    // A knob 14 high and a track 4 thick give a thickness of 18.
    const int thickness = qMax(qCeil(knob.height()), qCeil(m_cell->trackThickness())) + 4;
    return m_vertical ? QSize(thickness, 120) : QSize(120, thickness);
}

QSize QMSlider::minimumSizeHint() const
{
    const QSizeF knob = m_cell->knobSize();
    return m_vertical ? QSize(qCeil(knob.width()), qCeil(knob.height()) * 2)
                      : QSize(qCeil(knob.width()) * 2, qCeil(knob.height()));
}

void QMSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell->draw(painter, rect(), fraction(), m_vertical, isEnabled());
}

void QMSlider::setValueFromUser(double value)
{
    const double before = m_value;
    setDoubleValue(value);
    // valueChanged has already gone out from setDoubleValue(); this follows only if the clamped
    // value moved.
    if (m_value != before)
        emit valueChangedByUser(m_value);
}

void QMSlider::followPointer(const QPointF &point)
{
    m_lastPoint = point;
    // The point is stored even when ignored, so an ending caused by hiding or disabling uses it.
    // Unless m_mouseNotExit is set, points outside the slider leave the value alone.
    if (!m_mouseNotExit && !rect().contains(point.toPoint()))
        return;
    const double f = m_cell->fractionAtPoint(rect(), point, m_vertical);
    setValueFromUser(m_min + f * (m_max - m_min));
}

void QMSlider::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || m_tracking)
        return;
    // A gestureBegan handler may delete the slider or end tracking (hiding it does), so the later
    // steps run only while both still hold.
    const QPointer<QMSlider> self(this);
    m_tracking = true;
    m_trackStart = event->position();
    m_lastPoint = m_trackStart;
    emit gestureBegan();
    if (self && m_tracking)
        m_cell->reportStart(m_trackStart);
    if (self && m_tracking)
        followPointer(m_trackStart);
}

void QMSlider::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_tracking)
        followPointer(event->position());
}

void QMSlider::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_tracking)
        return;
    const QPointer<QMSlider> self(this);
    followPointer(event->position());
    if (self)
        endTracking(event->position(), true);
}

void QMSlider::endTracking(const QPointF &point, bool mouseIsUp)
{
    if (!m_tracking)
        return;
    // Cleared before reporting, so a nested call returns at the check above.
    m_tracking = false;
    const QPointer<QMSlider> self(this);
    m_cell->reportStop(m_trackStart, point, mouseIsUp);
    if (self)
        emit gestureEnded();
}

void QMSlider::setIncrement(double step)
{
    // NaN, infinite, zero or negative steps are stored as 0, which means 1% of the range.
    m_increment = std::isfinite(step) && step > 0.0 ? step : 0.0;
}

double QMSlider::increment() const
{
    return m_increment > 0.0 ? m_increment : (m_max - m_min) * kKeyStepFraction;
}

// Moves the value by a number of grid steps counted from min. With min 0, max 1 and step 0.1, from
// 0.25 (position 2.5, off the grid) +1 gives 0.3 and -1 gives 0.2, while from 0.3 (on the grid) +1
// gives 0.4. Page up from 0.95 stops at 1.
double QMSlider::steppedValue(double value, double min, double max, double step, int steps)
{
    if (!(step > 0.0) || !std::isfinite(step) || steps == 0 || !(max >= min))
        return std::clamp(value, min, max);
    const double position = (std::clamp(value, min, max) - min) / step;
    const double nearest = std::round(position);
    const bool onGrid = std::abs(position - nearest) <= kOnGridTolerance;
    // Off the grid, the first step in either direction lands on the grid line on that side.
    double target = 0.0;
    if (steps > 0)
        target = (onGrid ? nearest : std::ceil(position)) + (onGrid ? steps : steps - 1);
    else
        target = (onGrid ? nearest : std::floor(position)) + (onGrid ? steps : steps + 1);
    // Rounded to well below the step's own decimals: 0.1 + 2 × 0.1 is 0.3, not 0.30000000000000004.
    const double decimals = std::clamp(std::ceil(-std::log10(step)) + 6.0, 0.0, 15.0);
    const double scale = std::pow(10.0, decimals);
    return std::clamp(std::round((min + target * step) * scale) / scale, min, max);
}

void QMSlider::keyPressEvent(QKeyEvent *event)
{
    const double step = increment();
    double target = m_value;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target = steppedValue(m_value, m_min, m_max, step, -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target = steppedValue(m_value, m_min, m_max, step, 1);
        break;
    case Qt::Key_PageDown:
        target = steppedValue(m_value, m_min, m_max, step, -kStepsPerPage);
        break;
    case Qt::Key_PageUp:
        target = steppedValue(m_value, m_min, m_max, step, kStepsPerPage);
        break;
    case Qt::Key_Home:
        target = m_min;
        break;
    case Qt::Key_End:
        target = m_max;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Each key press is a gesture of its own.
    const QPointer<QMSlider> self(this);
    emit gestureBegan();
    if (self)
        setValueFromUser(target);
    if (self)
        emit gestureEnded();
}

void QMSlider::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding mid-drag ends the gesture at the last point with mouseIsUp false; it does nothing
    // when no drag is under way.
    endTracking(m_lastPoint, false);
}

void QMSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Disabling ends a drag the same way.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endTracking(m_lastPoint, false);
}
