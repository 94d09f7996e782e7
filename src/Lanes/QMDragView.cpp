#include "Lanes/QMDragView.h"

#include "Lanes/QMLaneRules.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcDragView, "ovrin.lanes.drag")

namespace {

const QColor kSelectedBorder = QColor::fromRgbF(1.0f, 0.99f, 0.61f, 1.0f);
const QColor kBorder(46, 55, 78);

} // namespace

QMDragView::QMDragView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QMDragView::selectionChanged()
{
    if (!checkView())
        m_arrowType = 0;
    update();
}

void QMDragView::setIsDrag(bool isDrag)
{
    m_isDrag = isDrag;
    update();
}

void QMDragView::mouseMovedToX(double x)
{
    m_arrowType = QMLaneRules::arrowTypeAt(x, width(), checkView());
    if (m_arrowType == 0)
        return;
    if (m_arrowType == 1 || m_arrowType == 2)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::ArrowCursor);
}

QPointF QMDragView::windowPoint(const QPointF &local) const
{
    return QPointF(mapTo(window(), local.toPoint())) + (local - local.toPoint());
}

void QMDragView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool selected = checkView();
    const qreal lineWidth = selected ? (m_isDrag ? 8.0 : 4.0) : 1.0;
    QPen pen(selected ? kSelectedBorder : kBorder, lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke centred on the bounds: half of it lies inside, as when the
    // outline of the bounds is stroked and clipped to them.
    painter.drawRect(QRectF(rect()));
}

void QMDragView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        mouseMovedToX(event->position().x());
        return;
    }
    if (!m_mouseDown)
        return;
    if (!m_mouseDrag) {
        m_mouseDrag = true;
        emit dragView_mouseStartDrag(this, windowPoint(event->position()));
    }
}

void QMDragView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // The right button goes to the lane under the clip, which opens its menu.
        event->ignore();
        return;
    }
    m_mouseDrag = false;
    m_doubleClick = false;
    m_mouseDownPoint = windowPoint(event->position());
    m_mouseDown = true;
    // The press keeps the last hover's zone; a press seen without a hover
    // (the first press on a clip) reads the zone as unselected, that is a move.
    emit dragView_mouseDown(this, m_mouseDownPoint);
}

void QMDragView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseDrag = false;
    m_mouseDown = false;
    m_doubleClick = true;
    qCDebug(lcDragView) << "双击";
    emit dragViewWithDoubleMouseDown(this);
}

void QMDragView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setCursor(Qt::ArrowCursor);
    m_mouseDown = false;
    if (m_doubleClick) {
        // The release of a double click reports nothing.
        m_doubleClick = false;
        m_mouseDrag = false;
        return;
    }
    const bool dragged = m_mouseDrag;
    m_mouseDrag = false;
    emit dragView_mouseUp_drag(this, event->position(), dragged);
}

void QMDragView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}
