#include "Engine/AVEditor/QMAVShapeImages.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Utils/ResourceFolder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

QMutex g_providerLock;
QMAVShapeImages::Provider g_provider;

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath polygonPath(const QList<QPointF> &points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// Shapes in a 1 × 1 box (y down), stretched to the picture afterwards.
QPainterPath maskShape(const QString &name)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (name == QMAVEffectCodes::MaskCircle) {
        path.addEllipse(QRectF(0, 0, 1, 1));
    } else if (name == QMAVEffectCodes::MaskRounded) {
        path.addRoundedRect(QRectF(0, 0, 1, 1), 0.25, 0.25);
    } else if (name == QMAVEffectCodes::MaskHeart) {
        path.moveTo(0.5, 0.95);
        path.cubicTo(0.15, 0.70, -0.05, 0.45, 0.08, 0.22);
        path.cubicTo(0.20, 0.02, 0.45, 0.05, 0.5, 0.25);
        path.cubicTo(0.55, 0.05, 0.80, 0.02, 0.92, 0.22);
        path.cubicTo(1.05, 0.45, 0.85, 0.70, 0.5, 0.95);
        path.closeSubpath();
    } else if (name == QMAVEffectCodes::MaskStar) {
        QList<QPointF> points;
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 0.5 : 0.2;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            points << QPointF(0.5 + radius * std::cos(angle), 0.52 + radius * std::sin(angle));
        }
        path = polygonPath(points);
    } else if (name == QMAVEffectCodes::MaskHexagon) {
        path = polygonPath({{0.25, 0.0}, {0.75, 0.0}, {1.0, 0.5}, {0.75, 1.0}, {0.25, 1.0}, {0.0, 0.5}});
    } else if (name == QMAVEffectCodes::MaskDiamond) {
        path = polygonPath({{0.5, 0.0}, {1.0, 0.5}, {0.5, 1.0}, {0.0, 0.5}});
    } else if (name == QMAVEffectCodes::MaskTriangle) {
        path = polygonPath({{0.5, 0.0}, {1.0, 1.0}, {0.0, 1.0}});
    } else if (name == QMAVEffectCodes::MaskCloud) {
        path.addEllipse(QRectF(0.05, 0.40, 0.35, 0.35));
        path.addEllipse(QRectF(0.22, 0.18, 0.42, 0.42));
        path.addEllipse(QRectF(0.50, 0.28, 0.38, 0.38));
        path.addEllipse(QRectF(0.62, 0.45, 0.33, 0.30));
        path.addRoundedRect(QRectF(0.12, 0.52, 0.76, 0.26), 0.12, 0.12);
    } else if (name == QMAVEffectCodes::MaskFlower) {
        for (int i = 0; i < 6; ++i) {
            const double angle = i * M_PI / 3;
            const QPointF centre(0.5 + 0.25 * std::cos(angle), 0.5 + 0.25 * std::sin(angle));
            path.addEllipse(centre, 0.22, 0.22);
        }
        path.addEllipse(QPointF(0.5, 0.5), 0.25, 0.25);
    }
    return path;
}

void paintBackground(const QString &name, QPainter &p, const QRectF &r)
{
    const double w = r.width();
    const double h = r.height();
    p.setPen(Qt::NoPen);
    if (name == QMAVEffectCodes::TextBgLowerThird) {
        p.setBrush(QColor(18, 38, 82, 230));
        p.drawRect(QRectF(0, h * 0.2, w, h * 0.6));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(0, h * 0.2, w * 0.03, h * 0.6));
    } else if (name == QMAVEffectCodes::TextBgBanner) {
        p.setBrush(QColor(200, 30, 40));
        p.drawRect(QRectF(0, h * 0.15, w, h * 0.62));
        p.setBrush(QColor(140, 15, 25));
        p.drawRect(QRectF(0, h * 0.77, w, h * 0.08));
    } else if (name == QMAVEffectCodes::TextBgRibbon) {
        const double notch = std::min(w * 0.08, h * 0.4);
        p.setBrush(QColor(170, 120, 20));
        p.drawPolygon(QPolygonF({QPointF(0, h * 0.3), QPointF(w * 0.12, h * 0.3), QPointF(w * 0.12, h * 0.85),
                                 QPointF(0, h * 0.85), QPointF(notch, h * 0.575)}));
        p.drawPolygon(QPolygonF({QPointF(w, h * 0.3), QPointF(w * 0.88, h * 0.3), QPointF(w * 0.88, h * 0.85),
                                 QPointF(w, h * 0.85), QPointF(w - notch, h * 0.575)}));
        p.setBrush(QColor(230, 180, 40));
        p.drawRect(QRectF(w * 0.08, h * 0.15, w * 0.84, h * 0.6));
    } else if (name == QMAVEffectCodes::TextBgBubble) {
        p.setBrush(QColor(255, 255, 255, 240));
        p.drawRoundedRect(QRectF(0, 0, w, h * 0.8), h * 0.2, h * 0.2);
        p.drawPolygon(QPolygonF({QPointF(w * 0.1, h * 0.75), QPointF(w * 0.25, h * 0.75), QPointF(w * 0.06, h)}));
    } else if (name == QMAVEffectCodes::TextBgLetterbox) {
        p.setBrush(Qt::black);
        p.drawRect(QRectF(0, 0, w, h * 0.12));
        p.drawRect(QRectF(0, h * 0.88, w, h * 0.12));
    } else if (name == QMAVEffectCodes::TextBgTag) {
        QPainterPath tag;
        tag.setFillRule(Qt::OddEvenFill);
        tag.addPolygon(QPolygonF({QPointF(w * 0.12, h * 0.1), QPointF(w, h * 0.1), QPointF(w, h * 0.9),
                                  QPointF(w * 0.12, h * 0.9), QPointF(0, h * 0.5)}));
        tag.closeSubpath();
        tag.addEllipse(QPointF(w * 0.1, h * 0.5), h * 0.08, h * 0.08);
        p.setBrush(QColor(0, 150, 150));
        p.drawPath(tag);
    } else if (name == QMAVEffectCodes::TextBgFrame) {
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawRect(r);
        const double line = std::max(1.0, std::min(w, h) * 0.03);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, line));
        p.drawRect(r.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    }
}

} // namespace

QImage QMAVShapeImages::resourceImage(const QString &name)
{
    Provider provider;
    {
        QMutexLocker locker(&g_providerLock);
        provider = g_provider;
    }
    return provider ? provider(name) : ResourceFolder::imageNamed(name);
}

void QMAVShapeImages::setResourceProvider(Provider provider)
{
    QMutexLocker locker(&g_providerLock);
    g_provider = std::move(provider);
}

QImage QMAVShapeImages::drawnMask(const QString &name, QSize size)
{
    if (size.isEmpty() || !QMAVEffectCodes::isKnownMask(name))
        return {};
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape's square fills the picture, centred: its proportions stay, the overhang is cut.
    const double side = std::max(size.width(), size.height());
    painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    if (name == QMAVEffectCodes::MaskSoftCircle) {
        // Opaque to two thirds of the radius, then fading out to the edge.
        QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
        gradient.setColorAt(0.0, Qt::white);
        gradient.setColorAt(2.0 / 3.0, Qt::white);
        gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.scale(side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(0, 0, 1, 1));
        return image;
    }
    painter.scale(side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(maskShape(name));
    return image;
}

QImage QMAVShapeImages::drawnBackground(const QString &name, QSize size)
{
    if (size.isEmpty() || !QMAVEffectCodes::isKnownTextBackground(name))
        return {};
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(name, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage QMAVShapeImages::maskImage(const QString &name, QSize size)
{
    if (size.isEmpty() || !QMAVEffectCodes::isKnownMask(name))
        return {};
    const QImage resource = resourceImage(name);
    if (resource.isNull())
        return drawnMask(name, size);
    // Filled like the editing box shows it: proportions kept, centred, the overhang cut.
    const QImage scaled = resource.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage image = scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                                     size.width(), size.height());
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage QMAVShapeImages::backgroundImage(const QString &name, QSize size)
{
    if (size.isEmpty() || !QMAVEffectCodes::isKnownTextBackground(name))
        return {};
    const QImage resource = resourceImage(name);
    if (resource.isNull())
        return drawnBackground(name, size);
    QImage image = resource.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
