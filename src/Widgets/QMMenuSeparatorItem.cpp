/*
 * Sizes and draws a separator row: its height is the line width rounded up plus 4 pixels above and
 * below, and it fills one horizontal line centred in the row, inset 8 pixels at each side.
 */
#include "Widgets/QMMenuSeparatorItem.h"

#include <QPainter>

namespace {
constexpr int kVerticalPadding = 4;
constexpr qreal kSideMargin = 8;
} // namespace

QMMenuSeparatorItem::QMMenuSeparatorItem(QWidget *parent)
    : QMMenuItem(parent)
{
}

QMMenuSeparatorItem *QMMenuSeparatorItem::SeparatorItem()
{
    return new QMMenuSeparatorItem;
}

void QMMenuSeparatorItem::setLineWidth(qreal width)
{
    m_lineWidth = qMax<qreal>(0, width);
    updateGeometry();
    update();
}

void QMMenuSeparatorItem::setLineColor(const QColor &color)
{
    m_lineColor = color;
    update();
}

int QMMenuSeparatorItem::preferredWidth() const
{
    return 0;
}

int QMMenuSeparatorItem::preferredHeight(int) const
{
    // The default 0.5 gives 1 + 8 = 9 pixels.
    return qCeil(m_lineWidth) + 2 * kVerticalPadding;
}

void QMMenuSeparatorItem::paintEvent(QPaintEvent *)
{
    // A width of 0 draws nothing.
    if (m_lineWidth <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal y = height() / 2.0;
    painter.fillRect(QRectF(kSideMargin, y - m_lineWidth / 2, width() - 2 * kSideMargin, m_lineWidth), m_lineColor);
}
