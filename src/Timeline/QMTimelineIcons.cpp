#include "Timeline/QMTimelineIcons.h"

#include "Utils/ResourceFolder.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

constexpr qreal kScale = 2.0; // drawn at twice the size, shown at 1×, sharp on high-density screens
const QColor kGrey(170, 170, 170);
const QColor kWhite(235, 235, 235);

QPixmap draw(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(size * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

QPen pen(const QColor &color, qreal width = 1.4)
{
    QPen p(color, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void video(QPainter &p)
{
    p.setPen(pen(kGrey));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    QPainterPath play;
    play.moveTo(6.5, 5.8);
    play.lineTo(10.5, 8.0);
    play.lineTo(6.5, 10.2);
    play.closeSubpath();
    p.fillPath(play, kGrey);
}

void sound(QPainter &p)
{
    p.setPen(pen(kGrey));
    p.setBrush(kGrey);
    p.drawEllipse(QRectF(2.5, 10.0, 4.5, 3.5));
    p.drawEllipse(QRectF(9.0, 8.5, 4.5, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(7.0, 11.5), QPointF(7.0, 3.0));
    p.drawLine(QPointF(13.5, 10.0), QPointF(13.5, 1.8));
    p.drawLine(QPointF(7.0, 3.0), QPointF(13.5, 1.8));
}

void text(QPainter &p)
{
    p.setPen(pen(kGrey, 1.8));
    p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
    p.drawLine(QPointF(8, 3.5), QPointF(8, 13));
}

void filters(QPainter &p)
{
    p.setPen(pen(kGrey, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 7.5, 7.5));
    p.drawEllipse(QRectF(6.5, 2, 7.5, 7.5));
    p.drawEllipse(QRectF(4.25, 6.5, 7.5, 7.5));
}

void overlay(QPainter &p)
{
    p.setPen(pen(kGrey, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 1.5, 9, 9), 1, 1);
    p.setBrush(QColor(24, 24, 24));
    p.drawRoundedRect(QRectF(5.5, 5.5, 9, 9), 1, 1);
}

void speaker(QPainter &p, const QColor &color, bool muted)
{
    QPainterPath body;
    body.moveTo(2, 6.5);
    body.lineTo(5, 6.5);
    body.lineTo(9, 3);
    body.lineTo(9, 15);
    body.lineTo(5, 11.5);
    body.lineTo(2, 11.5);
    body.closeSubpath();
    p.fillPath(body, color);
    p.setPen(pen(color, 1.3));
    p.setBrush(Qt::NoBrush);
    if (muted) {
        p.drawLine(QPointF(11.5, 6.5), QPointF(16, 11.5));
        p.drawLine(QPointF(16, 6.5), QPointF(11.5, 11.5));
    } else {
        p.drawArc(QRectF(7, 5.5, 6, 7), -50 * 16, 100 * 16);
        p.drawArc(QRectF(6, 3, 10, 12), -50 * 16, 100 * 16);
    }
}

void magnifier(QPainter &p, const QColor &color, bool plus)
{
    p.setPen(pen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
    p.drawLine(QPointF(11, 11), QPointF(16, 16));
    p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (plus)
        p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
}

void knob(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 220));
    p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
}

QPixmap drawn(const QString &name)
{
    const QSize icon(16, 16);
    const QSize button(18, 18);
    if (name == QLatin1String("trackNameVideo"))
        return draw(icon, video);
    if (name == QLatin1String("trackNameSound"))
        return draw(icon, sound);
    if (name == QLatin1String("trackNameText"))
        return draw(icon, text);
    if (name == QLatin1String("trackNameFilters"))
        return draw(icon, filters);
    if (name == QLatin1String("trackNameOverlay"))
        return draw(icon, overlay);
    // Symbols of the effect clips' cards.
    if (name == QLatin1String("trackTextCard"))
        return draw(QSize(21, 24), [](QPainter &p) { p.translate(2.5, 4); text(p); });
    if (name == QLatin1String("trackFiltersCard"))
        return draw(QSize(21, 24), [](QPainter &p) { p.translate(2.5, 4); filters(p); });
    if (name == QLatin1String("trackOverlayCard"))
        return draw(QSize(21, 24), [](QPainter &p) { p.translate(2.5, 4); overlay(p); });
    if (name == QLatin1String("trackSoundCard"))
        return draw(QSize(21, 24), [](QPainter &p) { p.translate(2.5, 4); sound(p); });
    if (name == QLatin1String("trackMotionBadge"))
        return draw(QSize(18, 18), [](QPainter &p) {
            p.setPen(pen(kWhite, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 12, 12));
            QPainterPath play;
            play.moveTo(7.5, 6.0);
            play.lineTo(12.0, 9.0);
            play.lineTo(7.5, 12.0);
            play.closeSubpath();
            p.fillPath(play, kWhite);
        });
    if (name == QLatin1String("trackSoundlockopen"))
        return draw(button, [](QPainter &p) { speaker(p, kGrey, false); });
    if (name == QLatin1String("trackSoundlockopenHover"))
        return draw(button, [](QPainter &p) { speaker(p, kWhite, false); });
    if (name == QLatin1String("trackSoundlockclose"))
        return draw(button, [](QPainter &p) { speaker(p, QColor(200, 90, 80), true); });
    if (name == QLatin1String("trackZoomOut"))
        return draw(button, [](QPainter &p) { magnifier(p, kGrey, false); });
    if (name == QLatin1String("trackZoomOutHover"))
        return draw(button, [](QPainter &p) { magnifier(p, kWhite, false); });
    if (name == QLatin1String("trackZoomIn"))
        return draw(button, [](QPainter &p) { magnifier(p, kGrey, true); });
    if (name == QLatin1String("trackZoomInHover"))
        return draw(button, [](QPainter &p) { magnifier(p, kWhite, true); });
    if (name == QLatin1String("trackZoomDot"))
        return draw(QSize(10, 10), knob);
    return {};
}

} // namespace

QPixmap QMTimelineIcons::image(const QString &name)
{
    const QImage resource = ResourceFolder::imageNamed(name);
    return resource.isNull() ? drawn(name) : QPixmap::fromImage(resource);
}

QString QMTimelineIcons::trackKindImageName(QMAVTrackCode trackCode)
{
    switch (trackCode) {
    case QMAVTrackCode::MainVideo:
    case QMAVTrackCode::OverlayPicture:
        return QStringLiteral("trackNameVideo");
    case QMAVTrackCode::Audio:
        return QStringLiteral("trackNameSound");
    case QMAVTrackCode::Text:
        return QStringLiteral("trackNameText");
    case QMAVTrackCode::Filter:
        return QStringLiteral("trackNameFilters");
    case QMAVTrackCode::Overlay:
        return QStringLiteral("trackNameOverlay");
    default:
        return {};
    }
}
