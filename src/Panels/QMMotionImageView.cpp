#include "Panels/QMMotionImageView.h"

#include <QMouseEvent>
#include <QPainter>

QMMotionImageView::QMMotionImageView(QWidget *parent)
    : QMDrawImageView(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void QMMotionImageView::setCheck(bool check)
{
    m_check = check;
    m_mouseMove = false;
    update();
}

void QMMotionImageView::setMouseMove(bool mouseMove)
{
    m_mouseMove = mouseMove;
    update();
}

void QMMotionImageView::paintEvent(QPaintEvent *event)
{
    QMDrawImageView::paintEvent(event);
    if (!m_mouseMove && !m_check)
        return;
    QPainter painter(this);
    QPen pen(frameColor());
    pen.setWidthF(2.0);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Centred on the edge: one point of the stroke falls inside the view.
    painter.drawRect(QRectF(rect()));
}

void QMMotionImageView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The call may rebind this tile (and replace the block): run a copy.
    const std::function<void()> block = m_checkBlcok;
    if (block)
        block();
}

void QMMotionImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: the first one applied the choice.
    event->accept();
}

void QMMotionImageView::enterEvent(QEnterEvent *event)
{
    QMDrawImageView::enterEvent(event);
    if (!m_check)
        setMouseMove(true);
}

void QMMotionImageView::leaveEvent(QEvent *event)
{
    QMDrawImageView::leaveEvent(event);
    if (!m_check)
        setMouseMove(false);
}
