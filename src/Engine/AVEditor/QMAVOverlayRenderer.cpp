/*
 * Draws animated overlays over a whole picture, chosen by effect name, as a pure function of the
 * picture size and time in seconds. No particle state is kept between calls: each particle's size,
 * speed, phase and colour come from unit(index, salt), a fixed hash of its index, and its position
 * from that value plus time. Any moment can therefore be drawn alone and gives the same picture
 * every time. fraction() wraps the motion, so falling and rising particles loop. paint() saves and
 * restores the painter around every effect, so the effects may change pen, brush, transform and
 * composition mode freely.
 */
#include "Engine/AVEditor/QMAVOverlayRenderer.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVImageOps.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// A fixed number in [0, 1) for particle @p index and property @p salt.
double unit(int index, int salt)
{
    // The salt is hashed on its own, so each property of a particle gets an unrelated number.
    const uint32_t mixed = QMAVImageOps::hash32(uint32_t(salt) + 0x632be5abu);
    // The low 24 bits divided by 2^24 give a value in [0, 1) that can never reach 1.
    return double(QMAVImageOps::hash32(uint32_t(index) * 0x9e3779b9u ^ mixed) & 0xffffff) / double(0x1000000);
}

double between(int index, int salt, double low, double high)
{
    return low + (high - low) * unit(index, salt);
}

double fraction(double v)
{
    // Keeps the part after the decimal point, also for negative values: fraction(-0.25) is 0.75.
    return v - std::floor(v);
}

constexpr double kTwoPi = 2.0 * M_PI;

QPainterPath heartPath(double size)
{
    QPainterPath path;
    const double s = size;
    path.moveTo(0, s * 0.45);
    path.cubicTo(-s * 0.35, s * 0.2, -s * 0.55, -s * 0.05, -s * 0.42, -s * 0.28);
    path.cubicTo(-s * 0.30, -s * 0.48, -s * 0.05, -s * 0.45, 0, -s * 0.25);
    path.cubicTo(s * 0.05, -s * 0.45, s * 0.30, -s * 0.48, s * 0.42, -s * 0.28);
    path.cubicTo(s * 0.55, -s * 0.05, s * 0.35, s * 0.2, 0, s * 0.45);
    path.closeSubpath();
    return path;
}

QPainterPath starPath(double radius)
{
    QPainterPath path;
    // Eight corners alternate between the full radius and 22 % of it, starting at the top, which
    // gives a four-pointed star.
    for (int i = 0; i < 8; ++i) {
        const double r = i % 2 == 0 ? radius : radius * 0.22;
        const double angle = -M_PI / 2 + i * M_PI / 4;
        const QPointF point(r * std::cos(angle), r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void QMAVOverlayRenderer::paint(const QString &name, QPainter &painter, QSize size, double seconds)
{
    // Nothing is drawn for an empty size or an unknown name.
    if (size.isEmpty() || !QMAVEffectCodes::isKnownOverlay(name))
        return;
    // Negative or non-finite times are treated as 0.
    const double t = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Effects fill shapes without outlines unless they set a pen themselves.
    painter.setPen(Qt::NoPen);
    if (name == QMAVEffectCodes::OverlaySnow)
        snow(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayRain)
        rain(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayBokeh)
        bokeh(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayConfetti)
        confetti(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayHearts)
        hearts(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlaySparkles)
        sparkles(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayBubbles)
        bubbles(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayLightLeak)
        lightLeak(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayOldFilm)
        oldFilm(painter, w, h, t);
    else if (name == QMAVEffectCodes::OverlayFireflies)
        fireflies(painter, w, h, t);
    painter.restore();
}

void QMAVOverlayRenderer::snow(QPainter &p, double w, double h, double t)
{
    p.setBrush(QColor(255, 255, 255, 230));
    for (int i = 0; i < 120; ++i) {
        const double radius = w * between(i, 1, 0.002, 0.006);
        const double speed = between(i, 2, 0.08, 0.15);
        // The wrapped position is spread over -5 % to 105 % of the height, so flakes appear and
        // disappear outside the picture. Example: unit 0.5, speed 0.1 and t = 3 give fraction 0.8,
        // so y = 0.83 h.
        const double y = (fraction(unit(i, 3) + speed * t) * 1.1 - 0.05) * h;
        // Each flake sways by up to 2 % of the width around its own column, with its own period
        // and phase.
        const double x = unit(i, 4) * w + 0.02 * w * std::sin(kTwoPi * (t * between(i, 5, 0.2, 0.5) + unit(i, 6)));
        p.drawEllipse(QPointF(x, y), radius, radius);
    }
}

void QMAVOverlayRenderer::rain(QPainter &p, double w, double h, double t)
{
    const double length = 0.03 * h;
    // The horizontal lean of a streak leaning 15° from vertical.
    const double slant = std::tan(15.0 * M_PI / 180.0) * length;
    p.setPen(QPen(QColor(190, 210, 255, 128), std::max(1.0, w * 0.0012), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 150; ++i) {
        const double y = (fraction(unit(i, 1) + 1.2 * t * between(i, 2, 0.9, 1.1)) * 1.1 - 0.05) * h;
        // The wide starting range and the leftward shift as a drop falls keep slanted drops
        // covering the whole picture from edge to edge.
        const double x = unit(i, 3) * (w + slant * 4) - slant * 2 - (y / h) * slant * 4;
        p.drawLine(QPointF(x, y), QPointF(x - slant, y + length));
    }
}

void QMAVOverlayRenderer::bokeh(QPainter &p, double w, double h, double t)
{
    for (int i = 0; i < 24; ++i) {
        // Each disc swells and shrinks by 12 % over 3 to 6 seconds, out of step with the others.
        const double breathe = 1.0 + 0.12 * std::sin(kTwoPi * (t / between(i, 1, 3.0, 6.0) + unit(i, 2)));
        const double radius = w * between(i, 3, 0.03, 0.08) * breathe;
        const double x = unit(i, 4) * w + 0.03 * w * std::sin(kTwoPi * (t / 9.0 + unit(i, 5)));
        const double y = unit(i, 6) * h + 0.03 * h * std::cos(kTwoPi * (t / 11.0 + unit(i, 7)));
        const int alpha = int(255 * between(i, 8, 0.15, 0.35));
        // Hues from 0.02 to 0.14 keep the discs in warm oranges.
        const QColor warm = QColor::fromHsvF(between(i, 9, 0.02, 0.14), 0.55, 1.0);
        QRadialGradient gradient(QPointF(x, y), radius);
        QColor centre = warm;
        centre.setAlpha(alpha);
        QColor rim = warm;
        rim.setAlpha(alpha / 2);
        QColor outside = warm;
        outside.setAlpha(0);
        gradient.setColorAt(0.0, centre);
        // Alpha falls to half at 85 % of the radius and to zero at the rim, giving a soft edge.
        gradient.setColorAt(0.85, rim);
        gradient.setColorAt(1.0, outside);
        p.setBrush(gradient);
        p.drawEllipse(QPointF(x, y), radius, radius);
    }
}

void QMAVOverlayRenderer::confetti(QPainter &p, double w, double h, double t)
{
    static const QColor colours[6] = {QColor(255, 64, 64), QColor(255, 200, 0), QColor(64, 200, 64),
                                      QColor(40, 140, 255), QColor(200, 80, 255), QColor(255, 120, 200)};
    for (int i = 0; i < 80; ++i) {
        const double speed = between(i, 1, 0.20, 0.35);
        const double y = (fraction(unit(i, 2) + speed * t) * 1.1 - 0.05) * h;
        const double x = unit(i, 3) * w + 0.015 * w * std::sin(kTwoPi * (t * 0.7 + unit(i, 4)));
        const double size = w * between(i, 5, 0.006, 0.012);
        // |cos| imitates a flake flipping over. The max() below keeps it at least 8 % wide, so it
        // never vanishes.
        const double tumble = std::abs(std::cos(kTwoPi * (t * between(i, 6, 0.6, 1.4) + unit(i, 7))));
        p.save();
        p.translate(x, y);
        p.rotate(360.0 * (unit(i, 8) + t * between(i, 9, -0.5, 0.5)));
        // Colour is fixed per piece by its index.
        p.setBrush(colours[QMAVImageOps::hash32(uint32_t(i)) % 6]);
        const double width = size * 1.6 * std::max(0.08, tumble);
        p.drawRect(QRectF(-width / 2, -size / 2, width, size));
        p.restore();
    }
}

void QMAVOverlayRenderer::hearts(QPainter &p, double w, double h, double t)
{
    for (int i = 0; i < 24; ++i) {
        const double size = w * between(i, 1, 0.03, 0.06);
        const double rise = fraction(unit(i, 2) + 0.12 * t * between(i, 3, 0.85, 1.15));
        // Rise 0 puts a heart at 1.05 h, below the picture, and rise 1 at -0.10 h, above it.
        const double y = h * (1.05 - rise * 1.15);
        const double x = unit(i, 4) * w + 0.025 * w * std::sin(kTwoPi * (t * 0.5 + unit(i, 5)));
        // Fade out in the top fifth of the frame.
        const double fade = std::clamp(y / (0.2 * h), 0.0, 1.0);
        QColor colour = unit(i, 6) < 0.5 ? QColor(255, 80, 140) : QColor(230, 30, 60);
        colour.setAlphaF(0.85 * fade);
        p.save();
        p.translate(x, y);
        // The tilt uses the same phase as the sideways sway, so each heart leans with its drift.
        p.rotate(12.0 * std::sin(kTwoPi * (t * 0.5 + unit(i, 5))));
        p.setBrush(colour);
        p.drawPath(heartPath(size));
        p.restore();
    }
}

void QMAVOverlayRenderer::sparkles(QPainter &p, double w, double h, double t)
{
    for (int i = 0; i < 40; ++i) {
        // Each sparkle cycles every 1.5 s.
        const double phase = fraction(t / 1.5 + unit(i, 1));
        const double scale = std::sin(M_PI * phase); // 0 → 1 → 0 over each cycle
        // Near-invisible sparkles are skipped instead of drawn at almost zero size.
        if (scale <= 0.01)
            continue;
        const double radius = w * between(i, 2, 0.008, 0.02) * scale;
        const QPointF centre(unit(i, 3) * w, unit(i, 4) * h);
        QColor colour = unit(i, 5) < 0.5 ? QColor(255, 255, 255) : QColor(255, 210, 90);
        colour.setAlphaF(0.9);
        p.save();
        p.translate(centre);
        p.rotate(45.0 * unit(i, 6));
        p.setBrush(colour);
        p.drawPath(starPath(radius));
        p.restore();
    }
}

void QMAVOverlayRenderer::bubbles(QPainter &p, double w, double h, double t)
{
    for (int i = 0; i < 30; ++i) {
        const double radius = w * between(i, 1, 0.02, 0.07) / 2.0;
        const double rise = fraction(unit(i, 2) + between(i, 3, 0.10, 0.20) * t);
        // Bubbles rise from 1.1 h to -0.1 h, so they start and end outside the picture.
        const double y = h * (1.1 - rise * 1.2);
        const double x = unit(i, 4) * w + 0.02 * w * std::sin(kTwoPi * (t * 0.8 + unit(i, 5)));
        const double wobble = 1.0 + 0.06 * std::sin(kTwoPi * (t * 2.0 + unit(i, 6)));
        p.setPen(QPen(QColor(255, 255, 255, 150), std::max(1.0, radius * 0.08)));
        p.setBrush(QColor(180, 220, 255, 50));
        // Width times wobble and height over wobble keep the area constant while the bubble
        // squashes.
        p.drawEllipse(QPointF(x, y), radius * wobble, radius / wobble);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        // A small highlight up and to the left of the centre.
        p.drawEllipse(QPointF(x - radius * 0.35, y - radius * 0.35), radius * 0.18, radius * 0.18);
    }
}

void QMAVOverlayRenderer::lightLeak(QPainter &p, double w, double h, double t)
{
    const double breathe = 0.75 + 0.25 * std::sin(kTwoPi * t / 4.0);
    // The glow's centre drifts along the top and left edges.
    const double drift = 0.5 + 0.5 * std::sin(kTwoPi * t / 7.0);
    // The drift moves the centre between (0, 0.35 h) and (0.35 w, 0).
    const QPointF centre(w * 0.35 * drift, h * 0.35 * (1.0 - drift));
    const double radius = std::max(w, h) * 0.7;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0.0, QColor(255, 150, 40, int(220 * breathe)));
    gradient.setColorAt(0.4, QColor(255, 70, 30, int(120 * breathe)));
    gradient.setColorAt(1.0, QColor(255, 40, 20, 0));
    // Screen mode only brightens what lies beneath. paint() restores the previous mode afterwards.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setBrush(gradient);
    p.drawRect(QRectF(0, 0, w, h));
}

void QMAVOverlayRenderer::oldFilm(QPainter &p, double w, double h, double t)
{
    // Every random choice below is keyed on this tick, so flicker, scratches and dust hold still
    // for 1/12 s.
    const int tick = int(std::floor(t * 12.0)); // redrawn 12 times a second
    // Flicker of ±5 % brightness.
    const double flicker = (unit(tick, 1) * 2.0 - 1.0) * 0.05;
    // A positive flicker lays white of up to alpha 12 over the picture, a negative one black.
    p.setBrush(flicker >= 0 ? QColor(255, 255, 255, int(255 * flicker)) : QColor(0, 0, 0, int(-255 * flicker)));
    p.drawRect(QRectF(0, 0, w, h));
    // Vignette.
    QRadialGradient vignette(QPointF(w / 2, h / 2), std::hypot(w, h) / 2);
    vignette.setColorAt(0.0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 170));
    p.setBrush(vignette);
    p.drawRect(QRectF(0, 0, w, h));
    // Scratches.
    const int scratches = 1 + int(unit(tick, 2) * 3.0);
    p.setPen(QPen(QColor(230, 230, 220, 150), std::max(1.0, w * 0.0015)));
    for (int i = 0; i < scratches; ++i) {
        // i stays below 7, so neighbouring ticks never share a scratch index.
        const double x = unit(tick * 7 + i, 3) * w;
        p.drawLine(QPointF(x, 0), QPointF(x + (unit(tick * 7 + i, 4) - 0.5) * w * 0.01, h));
    }
    // Dust.
    p.setPen(Qt::NoPen);
    // Six to fifteen specks. i stays below 31, so each tick's specks are its own.
    const int specks = 6 + int(unit(tick, 5) * 10.0);
    for (int i = 0; i < specks; ++i) {
        const double radius = w * between(tick * 31 + i, 6, 0.001, 0.004);
        // About seven in ten specks are dark dust; the rest are light.
        p.setBrush(unit(tick * 31 + i, 7) < 0.7 ? QColor(20, 20, 20, 200) : QColor(240, 240, 230, 180));
        p.drawEllipse(QPointF(unit(tick * 31 + i, 8) * w, unit(tick * 31 + i, 9) * h), radius, radius);
    }
}

void QMAVOverlayRenderer::fireflies(QPainter &p, double w, double h, double t)
{
    for (int i = 0; i < 30; ++i) {
        // A slow wide orbit plus a faster small one keep each firefly between 2 % and 98 % of the
        // width, and likewise the height below.
        const double x = w * (0.5 + 0.4 * std::sin(kTwoPi * (t / between(i, 1, 9, 15) + unit(i, 2)))
                              + 0.08 * std::sin(kTwoPi * (t / between(i, 3, 3, 5) + unit(i, 4))));
        const double y = h * (0.5 + 0.4 * std::cos(kTwoPi * (t / between(i, 5, 10, 16) + unit(i, 6)))
                              + 0.08 * std::cos(kTwoPi * (t / between(i, 7, 3, 6) + unit(i, 8))));
        // The glow fades in and out over 2 to 4 seconds.
        const double blink = 0.5 + 0.5 * std::sin(kTwoPi * (t / between(i, 9, 2.0, 4.0) + unit(i, 10)));
        const double radius = w * 0.012;
        QRadialGradient glow(QPointF(x, y), radius);
        glow.setColorAt(0.0, QColor(230, 255, 120, int(255 * blink)));
        glow.setColorAt(0.3, QColor(190, 240, 60, int(160 * blink)));
        glow.setColorAt(1.0, QColor(150, 220, 40, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, y), radius, radius);
    }
}
