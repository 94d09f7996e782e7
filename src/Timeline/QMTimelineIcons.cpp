/*
 * Supplies the timeline's icons by name: a resource image when one exists, else a vector drawing
 * from a table built on first use, with every result cached per name. Each drawing is painted at
 * twice its logical size into a transparent pixmap with a device pixel ratio of 2. The symbols in
 * the glyph list, painter functions or short stroke scripts read by strokes, each get a grey entry
 * and a white "…Hover" entry. trackKindImageName maps a track kind to the name of its row icon.
 */
#include "Timeline/QMTimelineIcons.h"

#include <QHash>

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
    // A 16 × 16 icon gets a 32 × 32 pixel buffer, which is shown at a logical size of 16 × 16.
    QPixmap pixmap(size * kScale);
    pixmap.setDevicePixelRatio(kScale);
    // A new pixmap's pixels are undefined, so the pixmap is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

QPen pen(const QColor &color, qreal width = 1.4)
{
    QPen p(color, width);
    // Round caps and joins soften the ends and corners of the thin strokes.
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// A filled "play" triangle pointing right inside @p box.
void playMark(QPainter &p, const QRectF &box, const QColor &color)
{
    QPainterPath play;
    play.moveTo(box.left(), box.top());
    play.lineTo(box.right(), box.center().y());
    play.lineTo(box.left(), box.bottom());
    play.closeSubpath();
    p.fillPath(play, color);
}

void video(QPainter &p)
{
    p.setPen(pen(kGrey));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    playMark(p, QRectF(6.5, 5.8, 4.0, 4.4), kGrey);
}

void sound(QPainter &p)
{
    p.setPen(pen(kGrey));
    p.setBrush(kGrey);
    // Two filled note heads with stems, joined at the top by a beam.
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
    // The front square is filled with the ruler's background grey, so it hides the overlapped
    // edges of the back square.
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
    // Muted shows a cross to the right of the body; otherwise two sound arcs are drawn.
    if (muted) {
        p.drawLine(QPointF(11.5, 6.5), QPointF(16, 11.5));
        p.drawLine(QPointF(16, 6.5), QPointF(11.5, 11.5));
    } else {
        // Qt angles are in sixteenths of a degree: each arc starts at −50° and spans 100°, centred
        // on the right.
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
    // The horizontal bar alone makes a minus; plus adds the vertical bar.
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

// The edit bar's symbols, drawn in one colour on 18 × 18.
void editPen(QPainter &p, const QColor &color)
{
    p.setPen(pen(color, 1.4));
    p.setBrush(Qt::NoBrush);
}

/**
 * A symbol's strokes from their text: "M x y" starts a line at a point, "L x y"
 * draws it on to the next, "Z" closes it; "O x y w h" is an ellipse, "R x y w h r"
 * a rectangle with rounded corners.
 */
QPainterPath strokes(const char *text)
{
    // Words are split on single spaces with empty ones dropped, so extra spaces are harmless.
    const QStringList words = QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    QPainterPath path;
    qsizetype at = 0;
    // Reads the next word as a number; past the end it gives 0, so a short script never reads out
    // of range.
    const auto number = [&] { return at < words.size() ? words.at(at++).toDouble() : 0.0; };
    while (at < words.size()) {
        const QString command = words.at(at++);
        if (command == QLatin1String("M")) {
            // x is read into its own variable first because the order in which a call's arguments
            // are evaluated is unspecified.
            const qreal x = number();
            path.moveTo(x, number());
        } else if (command == QLatin1String("L")) {
            const qreal x = number();
            path.lineTo(x, number());
        } else if (command == QLatin1String("Z")) {
            path.closeSubpath();
        } else {
            const qreal x = number();
            const qreal y = number();
            const qreal w = number();
            const QRectF box(x, y, w, number());
            if (command == QLatin1String("O"))
                path.addEllipse(box);
            else {
                const qreal radius = number();
                path.addRoundedRect(box, radius, radius);
            }
        }
    }
    return path;
}

// A symbol of strokes only, in @p color.
std::function<void(QPainter &, const QColor &)> stroked(const char *text)
{
    // The script is parsed once, when the glyph is made, and the path is captured by value.
    return [path = strokes(text)](QPainter &p, const QColor &color) {
        editPen(p, color);
        p.drawPath(path);
    };
}

void mosaic(QPainter &p, const QColor &color)
{
    editPen(p, color);
    p.drawRect(QRectF(3, 3, 12, 12));
    // Fills five of the nine 4-point cells of the 12-point square: the four corners and the
    // centre.
    p.fillRect(QRectF(3, 3, 4, 4), color);
    p.fillRect(QRectF(11, 3, 4, 4), color);
    p.fillRect(QRectF(7, 7, 4, 4), color);
    p.fillRect(QRectF(3, 11, 4, 4), color);
    p.fillRect(QRectF(11, 11, 4, 4), color);
}

void turn(QPainter &p, const QColor &color, bool back)
{
    editPen(p, color);
    if (!back) {
        // When back is false, the arrow is mirrored across the 18-point button, so recover points
        // the other way from cancel.
        p.translate(18, 0);
        p.scale(-1, 1);
    }
    // The arc starts at the top (90°) and sweeps 220° clockwise, and the head sits at the arc's
    // start.
    p.drawArc(QRectF(4, 4, 11, 10), 90 * 16, -220 * 16);
    QPainterPath head;
    head.moveTo(9.5, 1.5);
    head.lineTo(6, 4);
    head.lineTo(9.5, 6.5);
    p.drawPath(head);
}

// Every drawn icon by name: its size and its painter.
struct DrawnIcon
{
    QSize size;
    std::function<void(QPainter &)> paint;
};

QHash<QString, DrawnIcon> drawnIcons()
{
    const QSize icon(16, 16);
    const QSize button(18, 18);
    const QSize card(21, 24);
    // The effect clips' cards show the row's symbol, moved in.
    const auto onCard = [](void (*symbol)(QPainter &)) {
        return [symbol](QPainter &p) {
            p.translate(2.5, 4);
            symbol(p);
        };
    };
    QHash<QString, DrawnIcon> table{
        {QStringLiteral("trackNameVideo"), {icon, video}},
        {QStringLiteral("trackNameSound"), {icon, sound}},
        {QStringLiteral("trackNameText"), {icon, text}},
        {QStringLiteral("trackNameFilters"), {icon, filters}},
        {QStringLiteral("trackNameOverlay"), {icon, overlay}},
        {QStringLiteral("trackTextCard"), {card, onCard(text)}},
        {QStringLiteral("trackFiltersCard"), {card, onCard(filters)}},
        {QStringLiteral("trackOverlayCard"), {card, onCard(overlay)}},
        {QStringLiteral("trackSoundCard"), {card, onCard(sound)}},
        {QStringLiteral("trackMotionBadge"), {button, [](QPainter &p) {
             p.setPen(pen(kWhite, 1.4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(3, 3, 12, 12));
             playMark(p, QRectF(7.5, 6.0, 4.5, 6.0), kWhite);
         }}},
        {QStringLiteral("trackSoundlockclose"), {button, [](QPainter &p) { speaker(p, QColor(200, 90, 80), true); }}},
        {QStringLiteral("trackZoomDot"), {QSize(10, 10), knob}},
    };
    // Symbols drawn grey, and white as "…Hover".
    using Glyph = std::function<void(QPainter &, const QColor &)>;
    const QList<std::pair<QString, Glyph>> glyphs{
        {QStringLiteral("trackSoundlockopen"), [](QPainter &p, const QColor &c) { speaker(p, c, false); }},
        {QStringLiteral("trackZoomOut"), [](QPainter &p, const QColor &c) { magnifier(p, c, false); }},
        {QStringLiteral("trackZoomIn"), [](QPainter &p, const QColor &c) { magnifier(p, c, true); }},
        // A pencil, scissors, a bin, a crop frame, a mosaic, a hand on a frame, an arrow out of a tray.
        {QStringLiteral("trackEdit"), stroked("M 4 14 L 4.5 11 L 12 3.5 L 14.5 6 L 7 13.5 Z")},
        {QStringLiteral("trackSplit"), stroked("O 2.5 10.5 4 4 O 11.5 10.5 4 4 M 6 11 L 13 3 M 12 11 L 5 3")},
        {QStringLiteral("trackDelete"), stroked("M 3 5 L 15 5 M 7 5 L 7.5 3 L 10.5 3 L 11 5 R 4.5 5 9 10 1 "
                                                "M 7.5 8 L 7.5 12.5 M 10.5 8 L 10.5 12.5")},
        {QStringLiteral("trackCrop"), stroked("M 5 2 L 5 13 L 16 13 M 2 5 L 13 5 L 13 16")},
        {QStringLiteral("trackGauss"), mosaic},
        {QStringLiteral("trackDrag"), stroked("R 2.5 2.5 9 7 1 M 9 9 L 9 15.5 L 15.5 15.5 M 12.5 12.5 L 15.5 15.5")},
        {QStringLiteral("trackExport"), stroked("M 9 12 L 9 2.5 M 5.5 6 L 9 2.5 L 12.5 6 M 3 10 L 3 15 L 15 15 L 15 10")},
        {QStringLiteral("trackCancel"), [](QPainter &p, const QColor &c) { turn(p, c, true); }},
        {QStringLiteral("trackRecover"), [](QPainter &p, const QColor &c) { turn(p, c, false); }},
    };
    for (const auto &[name, glyph] : glyphs) {
        // Each glyph yields two button-sized entries, for example trackZoomIn in grey and
        // trackZoomInHover in white.
        table.insert(name, {button, [glyph](QPainter &p) { glyph(p, kGrey); }});
        table.insert(name + QLatin1String("Hover"), {button, [glyph](QPainter &p) { glyph(p, kWhite); }});
    }
    return table;
}

QPixmap drawn(const QString &name)
{
    // The table is built on the first call only; the drawings themselves are redone on each call,
    // and image caches the result.
    static const QHash<QString, DrawnIcon> table = drawnIcons();
    const auto it = table.constFind(name);
    // An unknown name yields a null pixmap.
    return it == table.constEnd() ? QPixmap() : draw(it->size, it->paint);
}

} // namespace

QPixmap QMTimelineIcons::image(const QString &name)
{
    // Every clip view asks for the same few icons: each is looked up and drawn once.
    static QHash<QString, QPixmap> made;
    // Null results are cached too, so a name with neither a resource nor a drawing is looked up
    // only once.
    if (const auto it = made.constFind(name); it != made.constEnd())
        return *it;
    const QImage resource = ResourceFolder::imageNamed(name);
    // A resource image takes precedence over the drawing of the same name.
    const QPixmap icon = resource.isNull() ? drawn(name) : QPixmap::fromImage(resource);
    made.insert(name, icon);
    return icon;
}

QString QMTimelineIcons::trackKindImageName(QMAVTrackCode trackCode)
{
    switch (trackCode) {
    // Main video and overlay pictures share the video icon; kinds not listed get an empty name.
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
