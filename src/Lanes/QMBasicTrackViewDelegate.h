#pragma once

#include <QPointF>

class QMBasicTrackView;
class QMDragView;

/**
 * @brief The clip-to-lane protocol. A clip view asks
 * respondsToClipOperation before each send and skips what is not answered.
 */
class QMBasicTrackViewDelegate
{
public:
    enum class Operation { MouseDragedWithTime, MouseDownWhithPoint, DragStart, Delete };

    virtual ~QMBasicTrackViewDelegate() = default;
    virtual bool respondsToClipOperation(Operation) const { return true; }

    /** @brief A trim changed the clip's frame. */
    virtual void basicTrackViewasicTrackView_mouseDragedWithTime(QMBasicTrackView *view, double time) = 0;
    virtual void basicTrackViewasicTrackView_mouseDownWhithPoint(QMBasicTrackView *view, const QPointF &point) = 0;
    /** @brief A drag starts on the clip's grab area (the clip is not being edited). */
    virtual void basicTrackViewasicDragimage_withDragingView(QMBasicTrackView *view, QMDragView *dragView) = 0;
    /** @brief The lane removes the clip: item unregistered, out of the track model, view gone. */
    virtual void basicTrackViewaDelete(QMBasicTrackView *view) = 0;
};
