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
    const QPoint angle = event->angleDelta();
    if ((event->modifiers() & Qt::ShiftModifier) && angle.x() == 0 && angle.y() != 0) {
        // Shift turns a wheel that scrolls up and down sideways: down goes on in time, up goes back.
        const QPoint pixels = event->pixelDelta();
        QWheelEvent sideways(event->position(), event->globalPosition(), QPoint(pixels.y(), pixels.x()),
                             QPoint(angle.y(), angle.x()), event->buttons(), event->modifiers() & ~Qt::ShiftModifier,
                             event->phase(), event->inverted(), event->source());
        QScrollArea::wheelEvent(&sideways);
        event->setAccepted(sideways.isAccepted());
    } else {
        QScrollArea::wheelEvent(event);
    }
    if (event->phase() == Qt::ScrollEnd && m_delegate)
        m_delegate->videoTrackScrollViewWithScrollWheel();
}

void QMTrackScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    m_clipView->scrollToPoint(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}
