#include "Timeline/QMTrackMoveView.h"

#include "Utils/ToolLog.h"

#include <QCoreApplication>
#include <QMouseEvent>

QMTrackMoveView::QMTrackMoveView(QWidget *parent)
    : QWidget(parent)
{
    // Invisible and never in the way: presses go to the clip or ruler under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

QMTrackMoveView::~QMTrackMoveView()
{
    if (m_tracking)
        QCoreApplication::instance()->removeEventFilter(this);
}

void QMTrackMoveView::track(QWidget *source)
{
    stopTracking();
    if (!source)
        return;
    m_tracked = source;
    m_tracking = true;
    m_isDrag = false;
    raise();
    QCoreApplication::instance()->installEventFilter(this);
}

void QMTrackMoveView::stopTracking()
{
    if (m_tracking)
        QCoreApplication::instance()->removeEventFilter(this);
    m_tracking = false;
    m_isDrag = false;
    m_tracked = nullptr;
    m_last = Last{};
}

bool QMTrackMoveView::concerns(QObject *watched) const
{
    // The event as the widget under the pointer gets it counts, once: not
    // again as it travels up to the parents, nor as the window gets it.
    if (!m_tracked || !watched || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    return widget == m_tracked.data() || m_tracked->isAncestorOf(widget);
}

bool QMTrackMoveView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_tracking)
        return false;
    if (!m_tracked) {
        // The widget went away with the press held (a reload took its lane).
        endTracking();
        return false;
    }
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) && concerns(watched)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A widget that leaves the event to its parent hands it on as a copy:
        // the parent's is the same pointer event, already reported.
        auto *widget = static_cast<QWidget *>(watched);
        const bool handedOn = m_last.widget && widget->isAncestorOf(m_last.widget) && m_last.type == type
            && m_last.timestamp == mouse->timestamp() && m_last.globalPosition == mouse->globalPosition();
        m_last = Last{widget, type, mouse->timestamp(), mouse->globalPosition()};
        if (handedOn)
            return false;
        if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            mouseDragged(mouse->globalPosition());
        else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            mouseUp(mouse->globalPosition());
    }
    return false;
}

void QMTrackMoveView::mouseDragged(const QPointF &screenPoint)
{
    ToolLog(QStringLiteral("拖拽中"));
    m_isDrag = true;
    emit trackMovedViewDrag_WithDragPoint(screenPoint);
}

void QMTrackMoveView::mouseUp(const QPointF &screenPoint)
{
    if (m_isDrag) {
        m_isDrag = false;
        mouseDragEnd(screenPoint);
    }
    endTracking();
}

void QMTrackMoveView::mouseDragEnd(const QPointF &screenPoint)
{
    emit trackMovedViewDragEnd_WithDragPoint(screenPoint);
}

void QMTrackMoveView::endTracking()
{
    if (!m_tracking)
        return;
    stopTracking();
    emit trackMovedViewTrackingEnded();
}
