#include "Timeline/QMTrackScrollView.h"

#include "Timeline/QMClipScrollView.h"
#include "Timeline/QMTrackScrollViewDelegate.h"

#include <QScrollBar>
#include <QWheelEvent>

QMTrackScrollView::QMTrackScrollView(QWidget *parent)
    : QScrollArea(parent)
    , m_clipView(new QMClipScrollView)
{
    // Set before any content: the scroll area takes the clip view as its viewport.
    setViewport(m_clipView);
}

void QMTrackScrollView::wheelEvent(QWheelEvent *event)
{
    QScrollArea::wheelEvent(event);
    if (event->phase() == Qt::ScrollEnd && m_delegate)
        m_delegate->videoTrackScrollViewWithScrollWheel();
}

void QMTrackScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    m_clipView->scrollToPoint(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}
