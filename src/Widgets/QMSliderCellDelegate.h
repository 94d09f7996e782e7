#pragma once

#include <QPointF>

class QMSliderCell;
class QWidget;

/**
 * @brief Hears when the user starts and stops dragging a QMSlider's knob.
 *
 * A press anywhere on the slider starts a drag (the knob jumps to the
 * pointer); the release ends it. Points are in the slider's coordinates.
 * If the slider is hidden, disabled or loses the mouse during a drag, the
 * drag ends with @p mouseIsUp false. Delegates tell their sliders apart by
 * the cell.
 */
class QMSliderCellDelegate
{
public:
    virtual ~QMSliderCellDelegate();

    /** @brief The knob drag started at @p point. */
    virtual void SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &point);
    /** @brief The knob drag that started at @p startPoint ended at @p endPoint. */
    virtual void SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &startPoint,
                                                             const QPointF &endPoint, QWidget *view,
                                                             bool mouseIsUp) = 0;
};
