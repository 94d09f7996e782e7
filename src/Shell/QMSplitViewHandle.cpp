/*
 * A splitter divider that passes each drag or programmatic move through the clamp in Rules before
 * moving. It fills itself with the Rules colour, or paints the platform's default when the colour
 * is invalid.
 */
#include "Shell/QMSplitViewHandle.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QMSplitViewHandle::QMSplitViewHandle(Qt::Orientation orientation, QSplitter *parent, Rules rules)
    : QSplitterHandle(orientation, parent)
    , m_rules(std::move(rules))
{
}

void QMSplitViewHandle::moveClamped(double position)
{
    // Handle i stands before pane i: it is the divider after pane i - 1.
    const int divider = splitter()->indexOf(this) - 1;
    if (divider < 0)
        return;
    // Without a clamp the position is used as given.
    const double target = m_rules.clamp ? m_rules.clamp(position, divider) : position;
    // Rounded to whole pixels: 150.6 moves to 151.
    moveSplitter(int(std::lround(target)));
}

void QMSplitViewHandle::mousePressEvent(QMouseEvent *event)
{
    QSplitterHandle::mousePressEvent(event);
    const QPoint local = event->position().toPoint();
    // Remembers where in the divider the press landed, so dragging keeps that grip point under the
    // pointer.
    m_pressOffset = orientation() == Qt::Horizontal ? local.x() : local.y();
}

void QMSplitViewHandle::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag with the left button moves the divider.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint inSplitter = splitter()->mapFromGlobal(event->globalPosition().toPoint());
    const int along = orientation() == Qt::Horizontal ? inSplitter.x() : inSplitter.y();
    // The pointer position in splitter coordinates minus the grip offset is the divider's leading
    // edge.
    moveClamped(along - m_pressOffset);
}

void QMSplitViewHandle::paintEvent(QPaintEvent *event)
{
    const QColor color = m_rules.color ? m_rules.color() : QColor();
    if (!color.isValid()) {
        QSplitterHandle::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), color);
}
