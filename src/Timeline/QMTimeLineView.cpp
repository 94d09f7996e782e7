#include "Timeline/QMTimeLineView.h"

#include "Timeline/QMTimeShaftView.h"
#include "Timeline/Project/QMTimelineGeometry.h"
#include "Utils/ToolString.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A label reaches about this far right of its tick; ticks left of a repainted
// area are drawn again when their label may reach into it.
constexpr double kLabelReach = 60.0;

} // namespace

QColor QMTimeLineView::backgroundColor()
{
    return QColor(24, 24, 24);
}

QColor QMTimeLineView::tickColor()
{
    return QColor(170, 170, 170);
}

QFont QMTimeLineView::labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

QMTimeLineView::QMTimeLineView(QWidget *parent)
    : QWidget(parent)
    , m_timeShaftView(new QMTimeShaftView(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kRulerHeight);
    m_timeShaftView->resize(kHandleWidth, kRulerHeight);
    m_timeShaftView->setOriginX(QMTimelineGeometry::originXForCentre(QMTimelineGeometry::kHeaderWidth, kHandleWidth));
}

void QMTimeLineView::setLineScale(double lineScale)
{
    if (!std::isfinite(lineScale) || lineScale <= 0.0 || lineScale == m_lineScale)
        return;
    m_lineScale = lineScale;
    update();
}

int QMTimeLineView::tickLength(long long index)
{
    return index % 5 == 0 ? 5 : 3;
}

QString QMTimeLineView::labelForTick(long long index, double lineScale)
{
    return ToolString::stringFromDuration(lineScale * double(index));
}

void QMTimeLineView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, backgroundColor());

    const double tick = QMTimelineGeometry::kTickWidth;
    const double zeroX = QMTimelineGeometry::kHeaderWidth;
    const long long first = (long long)std::floor(std::max(0.0, area.left() - zeroX - kLabelReach) / tick);
    const long long last = (long long)std::ceil(std::max(0.0, area.right() + 1 - zeroX) / tick);
    const int h = height();

    painter.setFont(labelFont());
    painter.setPen(tickColor());
    for (long long i = first; i <= last; ++i) {
        const double x = zeroX + tick * double(i);
        const int length = tickLength(i);
        if (i % 5 == 0) {
            painter.drawText(QRectF(x, 10, 120, h - 10), Qt::AlignLeft | Qt::AlignTop, labelForTick(i, m_lineScale));
        }
        painter.fillRect(QRectF(x, h - length - 2, 1, length), tickColor());
    }
    painter.fillRect(QRectF(zeroX, h - 2, std::max(0.0, width() - zeroX), 1), tickColor());
}

void QMTimeLineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_timeShaftView->resize(kHandleWidth, height());
}
