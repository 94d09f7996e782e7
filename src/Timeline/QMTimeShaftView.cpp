/*
 * Paints a playhead bar in one colour and converts between the bar's exact double origin and a
 * time at the track manager's zoom, both through the bar's centre. setOriginX keeps the exact x
 * while the widget moves to the nearest whole pixel.
 */
#include "Timeline/QMTimeShaftView.h"

#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"

#include <QPainter>

#include <cmath>

QColor QMTimeShaftView::barColor()
{
    return QColor(80, 110, 181);
}

QMTimeShaftView::QMTimeShaftView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::SizeHorCursor);
}

void QMTimeShaftView::setOriginX(double x)
{
    if (!std::isfinite(x))
        return;
    m_originX = x;
    move(int(std::lround(x)), y());
}

float QMTimeShaftView::currentTime() const
{
    const float timeScale = float(QMTrackManager::trackManager().timeScale());
    const float centre = float(centreX() - QMTimelineGeometry::kHeaderWidth);
    // At zoom 1 with the centre at 124, this gives 1 × (124 − 64) ÷ 12 = 5 s.
    return timeScale * centre / float(QMTimelineGeometry::kTickWidth);
}

void QMTimeShaftView::setCurrentTime(float seconds)
{
    const double timeScale = QMTrackManager::trackManager().timeScale();
    if (!std::isfinite(seconds) || !(timeScale > 0.0))
        return;
    const float x = seconds * float(QMTimelineGeometry::kTickWidth) / float(timeScale);
    // Half the width is taken off so the centre lands on the time: 5 s at zoom 1 with width 5
    // gives 60 + 64 − 2.5 = 121.5.
    setOriginX(double(x) + QMTimelineGeometry::kHeaderWidth - barWidth() / 2.0);
}

void QMTimeShaftView::setNotDraged(bool notDraged)
{
    m_notDraged = notDraged;
    if (notDraged)
        unsetCursor();
    else
        setCursor(Qt::SizeHorCursor);
}

void QMTimeShaftView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), barColor());
}
