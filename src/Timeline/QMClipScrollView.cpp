/*
 * Records the last scroll position and passes each scroll on to the delegate, if one is set.
 */
#include "Timeline/QMClipScrollView.h"

#include "Timeline/QMClipScrollViewDelegate.h"

QMClipScrollView::QMClipScrollView(QWidget *parent)
    : QWidget(parent)
{
}

void QMClipScrollView::scrollToPoint(const QPointF &point)
{
    m_point = point;
    if (m_delegate)
        m_delegate->clipScrollView_scrollToPoint(this, point);
}
