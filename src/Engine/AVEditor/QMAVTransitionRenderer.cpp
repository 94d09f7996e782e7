/*
 * Blends an outgoing picture A into an incoming picture B at progress p for each known transition
 * code. compose checks the code and both pictures, clamps p and makes sure out is an RGB32 image
 * of A's size. Dissolve, the two fades, pixelate and blur dissolve are built from whole-picture
 * operations of QMAVImageOps and return at once. Every other code paints with a QPainter that
 * first copies A into out and then draws B, or a shifted or scaled picture, over it. peak drives
 * the effects that are strongest at the midpoint, and drawScaled zooms a picture about its centre
 * with an opacity.
 */
#include "Engine/AVEditor/QMAVTransitionRenderer.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVImageOps.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// 0 at both ends, 1 at the midpoint.
double peak(double p)
{
    // For example p = 0.25 gives 1 - |0.5 - 1| = 0.5, and p = 0.5 gives 1.
    return 1.0 - std::abs(2.0 * p - 1.0);
}

// Translating to the centre, scaling and translating back makes the scale pivot on the picture's
// centre instead of its top left. The save and restore keep the opacity and the transform from
// reaching later draws on the same painter.
void drawScaled(QPainter &painter, const QImage &image, double scale, double opacity)
{
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

} // namespace

bool QMAVTransitionRenderer::compose(int code, const QImage &a, const QImage &b, double p, QImage &out)
{
    // An unknown code or a null picture returns false before out is touched.
    if (!QMAVEffectCodes::isKnownTransition(code) || a.isNull() || b.isNull())
        return false;
    // A NaN or infinite progress counts as 0, which is all A. Any other value is clamped, so p =
    // 1.3 acts as 1.
    p = std::clamp(std::isfinite(p) ? p : 0.0, 0.0, 1.0);
    // out is reallocated only when its size or format differs, so a caller that reuses the same
    // out for every frame keeps its buffer.
    if (out.size() != a.size() || out.format() != QImage::Format_RGB32)
        out = QImage(a.size(), QImage::Format_RGB32);
    const double w = a.width();
    const double h = a.height();

    // The cases in this switch fill out on their own and return. All other codes fall through to
    // the painter below.
    switch (code) {
    case QMAVEffectCodes::TransitionDissolve:
        QMAVImageOps::mix(a, b, p, out);
        return true;
    case QMAVEffectCodes::TransitionFadeThroughBlack:
    case QMAVEffectCodes::TransitionFadeThroughWhite: {
        const int level = code == QMAVEffectCodes::TransitionFadeThroughBlack ? 0 : 255;
        // A or B may have another format, so the copy is converted to keep out in Format_RGB32.
        out = (p < 0.5 ? a : b).copy();
        if (out.format() != QImage::Format_RGB32)
            out = out.convertToFormat(QImage::Format_RGB32);
        // The factor runs from 1 to 0 over the first half on A and from 0 to 1 over the second
        // half on B. Both p = 0.25 and p = 0.75 give 0.5, so the effect is symmetric about the
        // midpoint where A switches to B.
        QMAVImageOps::fadeTowards(out, p < 0.5 ? 1.0 - 2.0 * p : 2.0 * p - 1.0, level);
        return true;
    }
    case QMAVEffectCodes::TransitionPixelate: {
        out = (p < 0.5 ? a : b).copy();
        if (out.format() != QImage::Format_RGB32)
            out = out.convertToFormat(QImage::Format_RGB32);
        // The block is 1 at both ends and largest at the midpoint. For example, a 1920-wide
        // picture at p = 0.5 gives 1 + lround(96 - 1) = 96.
        const int block = 1 + int(std::lround((w / 20.0 - 1.0) * peak(p)));
        QMAVImageOps::pixelate(out, block);
        return true;
    }
    case QMAVEffectCodes::TransitionBlurDissolve: {
        QImage softA = a.copy();
        QImage softB = b.copy();
        // The blur works in place and a and b are const, so copies are blurred. With w = 1920 the
        // radius is 48 at the midpoint and 0 at both ends.
        const double radius = w / 40.0 * peak(p);
        QMAVImageOps::blur(softA, radius);
        QMAVImageOps::blur(softB, radius);
        QMAVImageOps::mix(softA, softB, p, out);
        return true;
    }
    default:
        break;
    }

    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode writes A over whatever out held, such as an earlier frame, without blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), a);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    switch (code) {
    case QMAVEffectCodes::TransitionWipeLeft:
        // B's strip from x = w(1 - p) to the right edge is drawn in place, so B grows leftwards
        // from the right edge. With w = 1920 and p = 0.25 the strip starts at x = 1440.
        painter.drawImage(QRectF(w * (1.0 - p), 0, w * p, h), b, QRectF(w * (1.0 - p), 0, w * p, h));
        break;
    case QMAVEffectCodes::TransitionWipeRight:
        painter.drawImage(QRectF(0, 0, w * p, h), b, QRectF(0, 0, w * p, h));
        break;
    case QMAVEffectCodes::TransitionWipeUp:
        painter.drawImage(QRectF(0, h * (1.0 - p), w, h * p), b, QRectF(0, h * (1.0 - p), w, h * p));
        break;
    case QMAVEffectCodes::TransitionWipeDown:
        painter.drawImage(QRectF(0, 0, w, h * p), b, QRectF(0, 0, w, h * p));
        break;
    case QMAVEffectCodes::TransitionSlideLeft:
        // B enters from the right: at p = 0.5 on a 1920-wide picture its left edge is at x = 960.
        // Rounding places it on whole pixels.
        painter.drawImage(QPointF(std::round(w * (1.0 - p)), 0), b);
        break;
    case QMAVEffectCodes::TransitionSlideRight:
        painter.drawImage(QPointF(std::round(-w + w * p), 0), b);
        break;
    case QMAVEffectCodes::TransitionPushUp:
    case QMAVEffectCodes::TransitionPushDown: {
        // With h = 1080 and p = 0.25, push up draws A at y = -270 and B at y = 810, while push
        // down draws A at 270 and B at -810.
        const double shift = std::round(h * p) * (code == QMAVEffectCodes::TransitionPushUp ? -1.0 : 1.0);
        const double incoming = code == QMAVEffectCodes::TransitionPushUp ? h + shift : shift - h;
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The fill in Source mode makes any strip that neither picture covers black instead of
        // leaving the A drawn above.
        painter.fillRect(out.rect(), Qt::black);
        painter.drawImage(QPointF(0, shift), a);
        painter.drawImage(QPointF(0, incoming), b);
        break;
    }
    case QMAVEffectCodes::TransitionZoomIn:
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), b);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // B is underneath, and A over it grows from 1x to 1.5x while its opacity falls from 1 to
        // 0.
        drawScaled(painter, a, 1.0 + 0.5 * p, 1.0 - p);
        break;
    case QMAVEffectCodes::TransitionZoomOut:
        // B over A shrinks from 1.5x to 1x while its opacity rises from 0 to 1.
        drawScaled(painter, b, 1.5 - 0.5 * p, p);
        break;
    case QMAVEffectCodes::TransitionCircleOpen: {
        // At p = 1 the radius is half the diagonal, so the circle reaches the corners.
        const double radius = std::hypot(w, h) / 2.0 * p;
        QPainterPath circle;
        circle.addEllipse(QPointF(w / 2.0, h / 2.0), radius, radius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(circle);
        painter.drawImage(QPointF(0, 0), b);
        break;
    }
    case QMAVEffectCodes::TransitionClockWipe: {
        const double reach = std::hypot(w, h);
        QPainterPath sector;
        sector.moveTo(w / 2.0, h / 2.0);
        // A radius of the full diagonal keeps the arc outside the picture. The sector starts at 90
        // degrees, which is the top, and a negative sweep turns clockwise on screen.
        sector.arcTo(QRectF(w / 2.0 - reach, h / 2.0 - reach, 2 * reach, 2 * reach), 90.0, -360.0 * p);
        sector.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(sector);
        painter.drawImage(QPointF(0, 0), b);
        break;
    }
    case QMAVEffectCodes::TransitionBlinds: {
        // There are ten bands, each h/10 high, and each opens downward from its top edge. At p =
        // 0.5 each band shows the top half of its strip of B.
        const double band = h / 10.0;
        for (int i = 0; i < 10; ++i) {
            const QRectF opened(0, i * band, w, band * p);
            painter.drawImage(opened, b, opened);
        }
        break;
    }
    default:
        break;
    }
    // This is reached for every known code; a code named in neither switch leaves out as a copy of
    // A.
    return true;
}
