#pragma once

#include <QPointF>

class QMDragView;

/** @brief The grab-area-to-clip protocol: presses, drag starts, releases and double clicks. */
class QMDragViewDelegate
{
public:
    virtual ~QMDragViewDelegate() = default;
    /** @brief Release after a single-click press; @p point in the grab area's coordinates. */
    virtual void dragView_mouseUp_drag(QMDragView *view, const QPointF &point, bool dragged) = 0;
    /** @brief Single-click press; @p windowPoint in window coordinates. */
    virtual void dragView_mouseDown(QMDragView *view, const QPointF &windowPoint) = 0;
    /** @brief First drag event after a press. */
    virtual void dragView_mouseStartDrag(QMDragView *view, const QPointF &windowPoint) = 0;
    virtual void dragViewWithDoubleMouseDown(QMDragView *view) = 0;
    virtual void dragViewWithDelete(QMDragView *view) = 0;
};
