#include "Engine/AVEditor/QMAVTextRenderer.h"

#include "Engine/AVEditor/QMAVImageOps.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double pointSize(const QMAVTextLayerItem &layer)
{
    const QFont font = layer.font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return layer.fontSize();
}

QFont scaledFont(const QMAVTextLayerItem &layer, double scale)
{
    QFont font = layer.font();
    font.setPixelSize(std::max(1, int(std::lround(pointSize(layer) * scale))));
    font.setUnderline(font.underline() || layer.haveUnderLine());
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double marginFor(const QFont &font)
{
    return std::ceil(font.pixelSize() * 0.75 + 4.0);
}

// The part of the whole picture (frame grown by the margin) drawn for @p visible, in the picture's
// pixels: what lies within it and a margin more, so a shadow's blur and smoothing at the edge of the
// output see what is beyond it. Empty when nothing is visible.
QRect shownPart(const QRectF &frame, double margin, const QRectF &visible)
{
    const QRect whole(0, 0, int(std::ceil(frame.width() + 2 * margin)), int(std::ceil(frame.height() + 2 * margin)));
    if (visible.isNull())
        return whole;
    const QPointF origin = frame.topLeft() - QPointF(margin, margin);
    return visible.translated(-origin).adjusted(-margin, -margin, margin, margin).toAlignedRect().intersected(whole);
}

// The text stays on one line when it fits the frame on one line at the layer's own size: the
// breaks do not depend on how the font's pixel size rounds at this scale.
bool staysOnOneLine(const QMAVTextLayerItem &layer, const QRectF &frame, double scale)
{
    const QString text = layer.text();
    if (text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator))
        return false;
    return QFontMetricsF(scaledFont(layer, 1.0)).horizontalAdvance(text) * scale <= frame.width() + 0.5;
}

} // namespace

int QMAVTextRenderer::alignmentFlags(QMAVTextAlignment alignment)
{
    switch (alignment) {
    case QMAVTextAlignment::Left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case QMAVTextAlignment::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case QMAVTextAlignment::Justified:
        return Qt::AlignJustify;
    case QMAVTextAlignment::Natural:
        return Qt::AlignLeading;
    case QMAVTextAlignment::Center:
        break;
    }
    return Qt::AlignHCenter;
}

QString QMAVTextRenderer::cacheKey(const QMAVTextLayerItem &layer, const QRectF &frame, double scale,
                                   const QRectF &visible)
{
    // Sub-pixel placement is applied when the picture is drawn; the picture depends on the size
    // and on the part shown only.
    const QRect part = shownPart(frame, marginFor(scaledFont(layer, scale)), visible);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(layer.text(), layer.font().toString(), layer.color().name(QColor::HexArgb), layer.alignmentMode())
        .arg(layer.textShadow() ? 1 : 0)
        .arg(layer.bgRadius())
        .arg(std::lround(frame.width() * 4))
        .arg(std::lround(frame.height() * 4))
        .arg(scale, 0, 'g', 10)
        + (layer.haveUnderLine() ? QStringLiteral("|u") : QString())
        + QStringLiteral("|%1,%2,%3,%4").arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height());
}

QMAVTextRenderer::Sprite QMAVTextRenderer::render(const QMAVTextLayerItem &layer, const QRectF &frame, double scale,
                                                  const QRectF &visible)
{
    Sprite sprite;
    if (!(frame.width() > 0.5 && frame.height() > 0.5) || !(scale > 0))
        return sprite;
    const QFont font = scaledFont(layer, scale);
    const double fontPixels = font.pixelSize();
    const double margin = marginFor(font);
    const QRect part = shownPart(frame, margin, visible);
    if (part.isEmpty() || part.width() > kMaximumSide || part.height() > kMaximumSide)
        return sprite;
    const QSize size = part.size();
    sprite.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    sprite.image.fill(Qt::transparent);
    sprite.margin = margin;
    sprite.offset = part.topLeft();
    // The box in the picture's pixels, as seen from the part drawn.
    const QRectF box = QRectF(margin, margin, frame.width(), frame.height()).translated(-QPointF(part.topLeft()));
    const int flags = alignmentFlags(layer.alignment()) | Qt::AlignVCenter
                      | (staysOnOneLine(layer, frame, scale) ? 0 : int(Qt::TextWordWrap));
    const QColor colour = layer.color();

    QPainter painter(&sprite.image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (layer.bgRadius() > 0) {
        const bool lightText = colour.lightnessF() >= 0.5;
        const double radius = std::min(layer.bgRadius() * scale, std::min(box.width(), box.height()) / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lightText ? QColor(0, 0, 0, 140) : QColor(255, 255, 255, 190));
        painter.drawRoundedRect(box, radius, radius);
    }
    if (layer.text().isEmpty())
        return sprite;
    if (layer.textShadow()) {
        QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            QPainter shade(&shadow);
            shade.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            shade.setFont(font);
            shade.setPen(QColor(0, 0, 0, 170));
            const double offset = std::max(1.0, fontPixels * 0.06);
            shade.drawText(box.translated(offset, offset), flags, layer.text());
        }
        QMAVImageOps::blur(shadow, std::max(1.0, fontPixels * 0.08));
        painter.drawImage(QPointF(0, 0), shadow);
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, flags, layer.text());
    return sprite;
}
