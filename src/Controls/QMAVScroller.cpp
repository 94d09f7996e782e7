/*
 * Paints the scroll bar as a white rounded knob over a see-through track. paintEvent gets the
 * knob's place from knobRect(), which asks the style where the slider sits.
 */
#include "Controls/QMAVScroller.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

QMAVScroller::QMAVScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

QMAVScroller::QMAVScroller(QWidget *parent)
    : QMAVScroller(Qt::Vertical, parent)
{
}

QRect QMAVScroller::knobRect() const
{
    // Nothing to scroll, for example minimum 0 and maximum 0, means there is no knob.
    if (maximum() <= minimum())
        return QRect();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Narrows the slider by 3 pixels on each side: a 10-pixel slider gives a 4-pixel knob.
    return slider.adjusted(3, 0, -3, 0);
}

void QMAVScroller::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // The track stays clear: whatever lies behind the scroll bar shows through.
    const QRect knob = knobRect();
    if (knob.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(knob), 3, 3);
}
