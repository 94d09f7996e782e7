/*
 * Turns a playhead-handle drag into handle origins: begin moves the state from Idle to Pressed,
 * each move to Moving, and end back to Idle.
 */
#include "Timeline/QMPlayheadDrag.h"

void QMPlayheadDrag::begin(const QPointF &screenPoint, double handleOriginX)
{
    m_state = State::Pressed;
    m_startPoint = screenPoint;
    m_startOriginX = handleOriginX;
}

std::optional<double> QMPlayheadDrag::moveTo(const QPointF &screenPoint)
{
    if (m_state == State::Idle)
        return std::nullopt;
    m_state = State::Moving;
    return originFor(screenPoint);
}

std::optional<double> QMPlayheadDrag::end(const QPointF &screenPoint)
{
    const bool moved = m_state == State::Moving;
    m_state = State::Idle;
    if (!moved)
        return std::nullopt;
    return originFor(screenPoint);
}

double QMPlayheadDrag::originFor(const QPointF &screenPoint) const
{
    // With origin 100 pressed at x 300, a pointer at 312.5 gives 100 + 12.5 = 112.5.
    return double(float(m_startOriginX + (screenPoint.x() - m_startPoint.x())));
}
