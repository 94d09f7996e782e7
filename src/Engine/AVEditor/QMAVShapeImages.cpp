/*
 * Makes the pictures for named masks and title backgrounds. A process-wide look-up function,
 * guarded by one mutex, is asked first. When it gives no picture, the shape is drawn in code.
 * Masks are drawn in a unit box scaled to a centred square. Backgrounds are placed by fractions of
 * the whole picture. maskImage and backgroundImage both check the name against QMAVEffectCodes
 * before any look-up or drawing. cutByMask then uses a mask's alpha to cut any picture.
 */
#include "Engine/AVEditor/QMAVShapeImages.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Guards g_imageProvider, which setResourceProvider writes and resourceImage reads from any
// thread.
QMutex g_providerLock;
QMAVShapeImages::Provider g_imageProvider;

// Premultiplied ARGB filled with transparency, so anything not painted stays alpha 0 in a mask or
// background.
QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Closes the polygon so its last point joins the first.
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
    // Winding fill makes overlapping subpaths drawn in the same direction fill as a union, as with
    // the cloud's ellipses and the flower's petals. A name with no branch here returns an empty
    // path, which paints nothing.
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
        // Ten points alternate between an outer radius of 0.5 and an inner one of 0.2, stepping
        // 36° from straight up (-π/2). The centre sits at y 0.52, slightly below the box's middle.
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
        // Six petals of radius 0.22 are centred 0.25 from the middle at 60° steps. The farthest
        // petal edge is 0.5 + 0.25 + 0.22 = 0.97, so every petal stays inside the unit box.
        for (int i = 0; i < 6; ++i) {
            const double angle = i * M_PI / 3;
            const QPointF centre(0.5 + 0.25 * std::cos(angle), 0.5 + 0.25 * std::sin(angle));
            path.addEllipse(centre, 0.22, 0.22);
        }
        path.addEllipse(QPointF(0.5, 0.5), 0.25, 0.25);
    }
    return path;
}

// A rectangle given in fractions of the picture, origin bottom left, in pixels of @p r (origin top left).
QRectF fractionRect(double x, double y, double width, double height, const QRectF &r)
{
    // The y is flipped because the fractions count from the bottom. For example, y 0.06 with
    // height 0.18 on a 1080-pixel picture puts the top at (1 − 0.06 − 0.18) × 1080 = 820.8 and the
    // bottom at 1015.2.
    return QRectF(r.x() + x * r.width(), r.y() + (1.0 - y - height) * r.height(), width * r.width(),
                  height * r.height());
}

// Backgrounds are laid out on the whole picture (a title's picture layer
// covers it), where the catalogue's text frames expect them.
void paintBackground(const QString &name, QPainter &p, const QRectF &r)
{
    const double w = r.width();
    const double h = r.height();
    // With no pen, every shape is filled only. The frame style later sets its own pen for the
    // outline.
    p.setPen(Qt::NoPen);
    if (name == QMAVEffectCodes::TextBgLowerThird) {
        const QRectF bar = fractionRect(0.05, 0.06, 0.55, 0.18, r);
        p.setBrush(QColor(0x1B, 0x3A, 0x6B, 230));
        p.drawRoundedRect(bar, h * 0.012, h * 0.012);
        p.setBrush(QColor(0x4F, 0xC3, 0xF7));
        // An accent strip w × 0.012 wide is drawn over the bar's left edge.
        p.drawRect(QRectF(bar.left(), bar.top(), w * 0.012, bar.height()));
    } else if (name == QMAVEffectCodes::TextBgBanner) {
        const QRectF bar = fractionRect(0.0, 0.38, 1.0, 0.24, r);
        p.setBrush(QColor(0xD3, 0x2F, 0x2F, 240));
        p.drawRect(bar);
        p.setBrush(QColor(0x9A, 0x1B, 0x1B, 240));
        // A second rectangle covers the bottom 12% of the band.
        p.drawRect(QRectF(bar.left(), bar.bottom() - bar.height() * 0.12, bar.width(), bar.height() * 0.12));
    } else if (name == QMAVEffectCodes::TextBgRibbon) {
        const QRectF band = fractionRect(0.2, 0.42, 0.6, 0.16, r);
        const double notch = band.height() * 0.5;
        // The tails are drawn before the band so the band covers their inner ends. Each reaches w
        // × 0.1 outward from one side and is lowered by a quarter of the band's height. Its outer
        // end has a notch cut in to a depth of half the band's height.
        for (const double side : {-1.0, 1.0}) {
            const double edge = side < 0 ? band.left() : band.right();
            const double drop = band.height() * 0.25;
            p.setBrush(QColor(0xB8, 0x86, 0x0B));
            p.drawPolygon(QPolygonF({QPointF(edge, band.top() + drop), QPointF(edge + side * w * 0.1, band.top() + drop),
                                     QPointF(edge + side * (w * 0.1 - notch), band.center().y() + drop),
                                     QPointF(edge + side * w * 0.1, band.bottom() + drop),
                                     QPointF(edge, band.bottom() + drop)}));
        }
        p.setBrush(QColor(0xE9, 0xB9, 0x49));
        p.drawRect(band);
    } else if (name == QMAVEffectCodes::TextBgBubble) {
        const QRectF bubble = fractionRect(0.25, 0.45, 0.5, 0.3, r);
        QPainterPath path;
        path.addRoundedRect(bubble, h * 0.06, h * 0.06);
        // The tail's base starts 2 px above the bubble's bottom so the triangle overlaps the
        // rounded rectangle. simplified() then merges the two into one outline with no seam.
        path.addPolygon(QPolygonF({QPointF(bubble.left() + bubble.width() * 0.15, bubble.bottom() - 2),
                                   QPointF(bubble.left() + bubble.width() * 0.05, bubble.bottom() + h * 0.1),
                                   QPointF(bubble.left() + bubble.width() * 0.32, bubble.bottom() - 2)}));
        p.setBrush(QColor(255, 255, 255, 245));
        p.drawPath(path.simplified());
    } else if (name == QMAVEffectCodes::TextBgLetterbox) {
        p.setBrush(Qt::black);
        // Bars of 12% of the height are drawn at the top and bottom; the middle 76% stays
        // transparent.
        p.drawRect(QRectF(r.x(), r.y(), w, h * 0.12));
        p.drawRect(QRectF(r.x(), r.y() + h * 0.88, w, h * 0.12));
    } else if (name == QMAVEffectCodes::TextBgTag) {
        const QRectF tag = fractionRect(0.3, 0.4, 0.4, 0.2, r);
        QPainterPath path;
        // A five-sided outline whose point is at the left middle. A small circle is then
        // subtracted from it, leaving a hole.
        path.moveTo(tag.left() + tag.height() * 0.5, tag.top());
        path.lineTo(tag.right(), tag.top());
        path.lineTo(tag.right(), tag.bottom());
        path.lineTo(tag.left() + tag.height() * 0.5, tag.bottom());
        path.lineTo(tag.left(), tag.center().y());
        path.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(tag.left() + tag.height() * 0.45, tag.center().y()), tag.height() * 0.09,
                        tag.height() * 0.09);
        p.setBrush(QColor(0x00, 0x89, 0x7B, 245));
        p.drawPath(path.subtracted(hole));
    } else if (name == QMAVEffectCodes::TextBgFrame) {
        const QRectF box = fractionRect(0.15, 0.3, 0.7, 0.4, r);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRect(box);
        p.setBrush(Qt::NoBrush);
        // The pen is w / 320 wide but never under 2 px, so a 1920-wide picture gets 6 px. The
        // outline is inset by 1% of the width on all four sides, including top and bottom.
        p.setPen(QPen(Qt::white, std::max(2.0, w / 320)));
        p.drawRect(box.adjusted(w * 0.01, w * 0.01, -w * 0.01, -w * 0.01));
    }
}

} // namespace

QImage QMAVShapeImages::resourceImage(const QString &name)
{
    // The provider is copied under the lock and called after the lock is released. A slow look-up
    // therefore never blocks setResourceProvider, and a provider may call back into this class
    // without locking the non-recursive mutex twice.
    Provider provider;
    {
        QMutexLocker locker(&g_providerLock);
        provider = g_imageProvider;
    }
    // An empty std::function counts as no provider and gives a null image.
    return provider ? provider(name) : QImage();
}

void QMAVShapeImages::setResourceProvider(Provider provider)
{
    QMutexLocker locker(&g_providerLock);
    g_imageProvider = std::move(provider);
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
    // The soft circle is handled here because maskShape has no branch for it and would give an
    // empty path. The gradient works in the same unit coordinates, since the painter's scale also
    // transforms a logical-mode gradient.
    if (name == QMAVEffectCodes::MaskSoftCircle) {
        // Opaque to two thirds of the radius, then fading out to the edge.
        QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
        gradient.setColorAt(0.0, Qt::white);
        // Opaque out to two thirds of the radius of 0.5, that is to a third of the square's side.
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

QImage QMAVShapeImages::cutByMask(const QImage &picture, const QImage &mask)
{
    // The output takes the mask's size; the picture is stretched to it whatever its own
    // proportions.
    QImage masked(mask.size(), QImage::Format_ARGB32_Premultiplied);
    masked.fill(Qt::transparent);
    QPainter cut(&masked);
    cut.setRenderHint(QPainter::SmoothPixmapTransform);
    cut.drawImage(QRectF(masked.rect()), picture);
    // DestinationIn keeps the stretched picture only where the mask has alpha, multiplying by it.
    // Transparent mask pixels clear the picture.
    cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    cut.drawImage(0, 0, mask);
    // Painting is finished before the image is returned by value.
    cut.end();
    return masked;
}

QImage QMAVShapeImages::maskImage(const QString &name, QSize size)
{
    if (size.isEmpty() || !QMAVEffectCodes::isKnownMask(name))
        return {};
    // A picture from the look-up takes precedence over the drawn shape for the same name.
    const QImage resource = resourceImage(name);
    if (resource.isNull())
        return drawnMask(name, size);
    // Filled like the editing box shows it: proportions kept, centred, the overhang cut.
    const QImage scaled = resource.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage image = scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                                     size.width(), size.height());
    // Converted so that resource and drawn masks share one pixel format.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage QMAVShapeImages::backgroundImage(const QString &name, QSize size)
{
    if (size.isEmpty() || !QMAVEffectCodes::isKnownTextBackground(name))
        return {};
    const QImage resource = resourceImage(name);
    if (resource.isNull())
        return drawnBackground(name, size);
    // Unlike masks, backgrounds are stretched without keeping proportions, because their layout is
    // given in fractions of the whole picture.
    QImage image = resource.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
