/*
 * Places a movable, resizable box widget over its parent by mapping a y-up frame, measured in
 * points of some space, onto the parent's pixels through QMDragBoxGeometry. setSpace or setFrame
 * re-places the widget. At a left press the box records the start point, the start frame and the
 * handle region, then tells the delegate. Each press, move and release the box accepts is also
 * sent on to the parent as a copy in the parent's coordinates. Painting adds a border along the
 * content rectangle and eight handles, unless the box is locked or its frame is empty.
 */
#include "Preview/QMBasicDragView.h"

#include "Preview/QMBasicDragViewDelegte.h"
#include "Preview/QMDragBoxGeometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kHandleColor = QColor::fromRgbF(1.0, 0.99, 0.61, 1.0);

} // namespace

QMBasicDragView::QMBasicDragView(QWidget *parent)
    : QMColorView(parent)
{
    // Tracking is off, so move events arrive only while a button is held.
    setMouseTracking(false);
}

QMBasicDragView::~QMBasicDragView() = default;

void QMBasicDragView::setSpace(const QSizeF &points, const QRectF &area)
{
    m_spacePoints = points;
    m_spaceArea = area;
    place();
}

void QMBasicDragView::setFrame(const QRectF &frame)
{
    m_frame = frame;
    place();
}

QRectF QMBasicDragView::contentRect() const
{
    return QMDragBoxGeometry::contentForFrame(m_frame);
}

void QMBasicDragView::place()
{
    QSizeF space = m_spacePoints;
    QRectF area = m_spaceArea;
    // Example: space 1920×1080 drawn in area (0,0,960,540) with frame (100,100,200,100) gives a
    // scale of 0.5. The view rectangle is x 50, y (1080-100-100)·0.5 = 390, size 100×50.
    if (space.isEmpty() && parentWidget()) {
        // No space given: the parent's pixels are the points.
        space = parentWidget()->size();
        area = QRectF(parentWidget()->rect());
    }
    const QRectF r = QMDragBoxGeometry::viewRectForFrame(m_frame, space, area);
    // Each side is rounded to whole pixels and kept at least 1, so a tiny box still has a widget.
    setGeometry(int(std::lround(r.x())), int(std::lround(r.y())), std::max(1, int(std::lround(r.width()))),
                std::max(1, int(std::lround(r.height()))));
    update();
}

QRectF QMBasicDragView::leftTopRect() const { return QMDragBoxGeometry::handleRect(1, m_frame.size()); }
QRectF QMBasicDragView::midTopRect() const { return QMDragBoxGeometry::handleRect(2, m_frame.size()); }
QRectF QMBasicDragView::rightTopRect() const { return QMDragBoxGeometry::handleRect(3, m_frame.size()); }
QRectF QMBasicDragView::midLeftRect() const { return QMDragBoxGeometry::handleRect(4, m_frame.size()); }
QRectF QMBasicDragView::midRightRect() const { return QMDragBoxGeometry::handleRect(5, m_frame.size()); }
QRectF QMBasicDragView::leftBottomRect() const { return QMDragBoxGeometry::handleRect(6, m_frame.size()); }
QRectF QMBasicDragView::midBottomRect() const { return QMDragBoxGeometry::handleRect(7, m_frame.size()); }
QRectF QMBasicDragView::rightBottomRect() const { return QMDragBoxGeometry::handleRect(8, m_frame.size()); }

int QMBasicDragView::pointInResizeRect(const QPointF &point) const
{
    return QMDragBoxGeometry::regionAt(point, m_frame.size());
}

void QMBasicDragView::setNonCanDrag(bool nonCanDrag)
{
    m_nonCanDrag = nonCanDrag;
    update();
}

QPointF QMBasicDragView::spacePointForEvent(const QMouseEvent *event) const
{
    // The position is mapped into the parent first, because the space's area is given in the
    // parent's pixels.
    const QPointF inParent = mapToParent(event->position());
    QSizeF space = m_spacePoints;
    QRectF area = m_spaceArea;
    // Same fallback as place(), so press points and placement share one mapping.
    if (space.isEmpty() && parentWidget()) {
        space = parentWidget()->size();
        area = QRectF(parentWidget()->rect());
    }
    return QMDragBoxGeometry::framePointForViewPoint(inParent, space, area);
}

QPointF QMBasicDragView::localPointForEvent(const QMouseEvent *event) const
{
    const QSizeF size = m_frame.size();
    // An empty frame or a zero-sized widget gives (0,0) rather than a division by zero.
    if (size.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    return QMDragBoxGeometry::framePointForViewPoint(event->position(), size, QRectF(rect()));
}

QRectF QMBasicDragView::viewRectForLocalRect(const QRectF &rect) const
{
    return QMDragBoxGeometry::viewRectForFrame(rect, m_frame.size(), QRectF(this->rect()));
}

void QMBasicDragView::passToHost(QMouseEvent *event)
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const QPointF at = mapToParent(event->position());
    // The copy keeps the button, buttons, modifiers and device. Only the position is moved into
    // the parent's coordinates.
    QMouseEvent copy(event->type(), at, host->mapToGlobal(at), event->button(), event->buttons(), event->modifiers(),
                     event->pointingDevice());
    // Delivered synchronously, so the parent has handled the event before the box records the
    // gesture.
    QApplication::sendEvent(host, &copy);
}

void QMBasicDragView::mouseDown(QMouseEvent *event)
{
    passToHost(event);
    m_begainPoint = spacePointForEvent(event);
    m_begainFrame = m_frame;
    // 0 for the body, 1–8 for a handle, measured in the box's own points.
    m_region = pointInResizeRect(localPointForEvent(event));
    if (m_delegate)
        m_delegate->dragEditViewDown(this);
}

void QMBasicDragView::mouseDragged(QMouseEvent *event)
{
    passToHost(event);
}

void QMBasicDragView::mouseUp(QMouseEvent *event)
{
    passToHost(event);
}

void QMBasicDragView::mousePressEvent(QMouseEvent *event)
{
    // Ignored buttons propagate to the parent through Qt's normal handling.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
    mouseDown(event);
}

void QMBasicDragView::mouseMoveEvent(QMouseEvent *event)
{
    // m_pressed limits moves and releases to gestures that began with a left press on this box.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    mouseDragged(event);
}

void QMBasicDragView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    mouseUp(event);
}

void QMBasicDragView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    QPainter painter(this);
    drawBorderAndHandles(painter);
}

void QMBasicDragView::drawBorderAndHandles(QPainter &painter) const
{
    if (m_nonCanDrag || m_frame.isEmpty())
        return;
    const double m = QMDragBoxGeometry::kMargin;
    const QRectF border = viewRectForLocalRect(QRectF(m, m, m_frame.width() - 2 * m, m_frame.height() - 2 * m));
    // A 1-point line along the content rectangle, inside it, at the box's scale.
    const double sx = std::max(1.0, std::round(width() / m_frame.width()));
    const double sy = std::max(1.0, std::round(height() / m_frame.height()));
    painter.save();
    painter.fillRect(QRectF(border.left(), border.top(), border.width(), sy), kHandleColor);
    painter.fillRect(QRectF(border.left(), border.bottom() - sy, border.width(), sy), kHandleColor);
    painter.fillRect(QRectF(border.left(), border.top(), sx, border.height()), kHandleColor);
    painter.fillRect(QRectF(border.right() - sx, border.top(), sx, border.height()), kHandleColor);
    // Regions 1–8 are the eight handles, drawn over the border.
    for (int region = 1; region <= 8; ++region)
        painter.fillRect(viewRectForLocalRect(QMDragBoxGeometry::handleRect(region, m_frame.size())), kHandleColor);
    painter.restore();
}
