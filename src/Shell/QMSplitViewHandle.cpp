#include "Shell/QMSplitViewHandle.h"

#include "Shell/QMSplitView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QMSplitViewHandle::QMSplitViewHandle(Qt::Orientation orientation, QMSplitView *parent)
    : QSplitterHandle(orientation, parent)
{
}

QMSplitView *QMSplitViewHandle::splitView() const
{
    return static_cast<QMSplitView *>(splitter());
}

void QMSplitViewHandle::moveClamped(double position)
{
    QMSplitView *view = splitView();
    // Handle i stands before pane i: it is the divider after pane i - 1.
    const int divider = view->indexOf(const_cast<QMSplitViewHandle *>(this)) - 1;
    if (divider < 0)
        return;
    const double low = view->splitView_constrainMinCoordinate_ofSubviewAt(position, divider);
    const double high = view->splitView_constrainMaxCoordinate_ofSubviewAt(position, divider);
    double target = position;
    if (target < low)
        target = low;
    if (target > high)
        target = high;
    moveSplitter(int(std::lround(target)));
}

void QMSplitViewHandle::mousePressEvent(QMouseEvent *event)
{
    QSplitterHandle::mousePressEvent(event);
    const QPoint local = event->position().toPoint();
    m_pressOffset = orientation() == Qt::Horizontal ? local.x() : local.y();
}

void QMSplitViewHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint inSplitter = splitter()->mapFromGlobal(event->globalPosition().toPoint());
    const int along = orientation() == Qt::Horizontal ? inSplitter.x() : inSplitter.y();
    moveClamped(along - m_pressOffset);
}

void QMSplitViewHandle::paintEvent(QPaintEvent *event)
{
    const QColor color = splitView()->dividerColor();
    if (!color.isValid()) {
        QSplitterHandle::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), color);
}
