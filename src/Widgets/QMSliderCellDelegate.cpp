/*
 * Starting a drag does nothing by default, and stopping must be overridden.
 */
#include "Widgets/QMSliderCellDelegate.h"

QMSliderCellDelegate::~QMSliderCellDelegate() = default;

void QMSliderCellDelegate::SliderCell_startTrackAt(QMSliderCell *, const QPointF &)
{
}
