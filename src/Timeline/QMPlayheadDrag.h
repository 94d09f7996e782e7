#pragma once

#include <QPointF>

#include <optional>

/**
 * @brief The drag of the playhead's handle on the ruler, from the press to
 * the release: where the handle goes for each pointer position.
 *
 * The press records the pointer's screen position and the handle's origin
 * (after a press beside the handle has already put it under the pointer);
 * every move then places the handle by the pointer's horizontal travel since
 * the press, and the release places it once more when the pointer moved.
 * Positions are rounded through float as the ruler keeps them. Only the
 * horizontal position counts. Pure: the timeline places the handle and seeks.
 */
class QMPlayheadDrag
{
public:
    enum class State { Idle, Pressed, Moving };

    /** @brief A press at @p screenPoint with the handle's origin at @p handleOriginX. */
    void begin(const QPointF &screenPoint, double handleOriginX);
    /** @brief The handle's origin for the pointer at @p screenPoint; none while no drag runs. */
    std::optional<double> moveTo(const QPointF &screenPoint);
    /**
     * @brief The release at @p screenPoint ends the drag: the origin to place
     * the handle at once more after a move; none after a press alone or with
     * no drag running.
     */
    std::optional<double> end(const QPointF &screenPoint);

    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Idle; }

private:
    double originFor(const QPointF &screenPoint) const;

    State m_state = State::Idle;
    QPointF m_startPoint;
    double m_startOriginX = 0.0;
};
