#pragma once

#include <QPointF>

class QMTrackMoveView;

/**
 * @brief What the move surface reports to the timeline while a press that
 * began on a clip is held: one report per pointer move and one at the
 * release after a move, as positions on the screen (only x counts), then the
 * end of the tracking at every release, moved or not.
 */
class QMTrackMoveViewDelegate
{
public:
    virtual ~QMTrackMoveViewDelegate() = default;
    virtual void trackMovedViewDrag_WithDragPoint(QMTrackMoveView *surface, const QPointF &screenPoint) = 0;
    virtual void trackMovedViewDragEnd_WithDragPoint(QMTrackMoveView *surface, const QPointF &screenPoint) = 0;
    /** @brief The press is over (after the drag end, when there was a drag); also when the tracked widget went away. */
    virtual void trackMovedViewTrackingEnded(QMTrackMoveView *surface) = 0;
};
