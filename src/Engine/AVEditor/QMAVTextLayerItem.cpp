/*
 * A title's text layer keeps its text, font settings, colour, alignment, shadow and background
 * radius, and exposes them as QTextCharFormat attributes. m_font is rebuilt from the family, size,
 * bold, italic and underline fields whenever one of them changes. The value setters validate their
 * input and call bumpRevision. The layer is made from a catalogue QMAVTextItem, from an archive,
 * or by copying, and encodeWithCoder and decodeWithCoder write and read the same keys.
 */
#include "Engine/AVEditor/QMAVTextLayerItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Engine/AVEditor/QMAVTextItem.h"

#include <cmath>

namespace {

// A font's description (QFont::toString): its family and style names and some twenty numbers.
constexpr qsizetype kMaxFontDescriptionLength = 2 * QMAVItemArchive::kMaxNameLength + 256;

bool isUsableFontSize(double size)
{
    // Rejects NaN, infinities, zero, negatives and anything above kMaximumFontSize.
    return std::isfinite(size) && size > 0 && size <= QMAVTextLayerItem::kMaximumFontSize;
}

} // namespace

QMAVTextLayerItem::QMAVTextLayerItem()
{
    placeNewItem(kCMTimeZero);
    setTrackID(QMAVTrackIDs::titleLayer);
    // Builds m_font from the default fields so attributes() is usable straight away.
    rebuildFont();
}

std::shared_ptr<QMAVTextLayerItem> QMAVTextLayerItem::initWithTextItem(const QMAVTextItem &element)
{
    auto item = std::make_shared<QMAVTextLayerItem>();
    item->placeNewItem(kCMTimeZero);
    // The font fields are assigned directly and rebuildFont runs once after them. The validating
    // setters that follow make a bad catalogue colour, alignment or radius keep the layer's
    // default.
    item->m_text = element.text;
    item->m_fontName = element.fontName;
    if (isUsableFontSize(element.fontSize))
        item->m_fontSize = element.fontSize;
    item->m_isBoldFont = element.isBoldFont;
    item->m_isItalicFont = element.isItalicFont;
    item->m_haveUnderLine = element.haveUnderLine;
    item->rebuildFont();
    item->setColor(element.color);
    item->setAlignmentMode(element.alignmentMode);
    item->m_textShadow = element.textShadow;
    item->setBgRadius(element.bgRadius);
    item->setAnimationType(element.animationType);
    const QSizeF picture = QMAVDefaultSettings::playFrameSize();
    // The fractions are multiplied by the play frame size, without a y flip. For example, {0.1,
    // 0.4, 0.8, 0.2} at 1920×1080 gives (192, 432, 1536, 216).
    item->setFrame(QRectF(element.frame.x() * picture.width(), element.frame.y() * picture.height(),
                          element.frame.width() * picture.width(), element.frame.height() * picture.height()));
    return item;
}

std::shared_ptr<QMAVTextLayerItem> QMAVTextLayerItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVTextLayerItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVTextLayerItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVTextLayerItem(*this));
}

void QMAVTextLayerItem::rebuildFont()
{
    // m_font is derived only from the five font fields, so each setter that changes one of them
    // must call this.
    m_font = QFont(m_fontName);
    m_font.setPointSizeF(m_fontSize);
    m_font.setBold(m_isBoldFont);
    m_font.setItalic(m_isItalicFont);
    m_font.setUnderline(m_haveUnderLine);
}

void QMAVTextLayerItem::setFontName(const QString &fontName)
{
    m_fontName = fontName;
    rebuildFont();
    bumpRevision();
}

void QMAVTextLayerItem::setFontSize(double fontSize)
{
    if (!isUsableFontSize(fontSize))
        return;
    m_fontSize = fontSize;
    rebuildFont();
    bumpRevision();
}

void QMAVTextLayerItem::setColor(const QColor &color)
{
    // An invalid colour is ignored and the current one kept.
    if (color.isValid()) {
        m_color = color;
        bumpRevision();
    }
}

void QMAVTextLayerItem::setIsBoldFont(bool bold)
{
    m_isBoldFont = bold;
    rebuildFont();
    bumpRevision();
}

void QMAVTextLayerItem::setIsItalicFont(bool italic)
{
    m_isItalicFont = italic;
    rebuildFont();
    bumpRevision();
}

void QMAVTextLayerItem::setHaveUnderLine(bool underline)
{
    m_haveUnderLine = underline;
    rebuildFont();
    bumpRevision();
}

bool QMAVTextLayerItem::isAlignmentMode(const QString &mode)
{
    return parseTextAlignment(mode).has_value();
}

void QMAVTextLayerItem::setAlignmentMode(const QString &mode)
{
    if (isAlignmentMode(mode)) {
        m_alignmentMode = mode;
        bumpRevision();
    }
}

void QMAVTextLayerItem::setBgRadius(double radius)
{
    if (std::isfinite(radius) && radius >= 0) {
        m_bgRadius = radius;
        bumpRevision();
    }
}

QTextCharFormat QMAVTextLayerItem::attributes() const
{
    QTextCharFormat format;
    format.setFont(m_font);
    format.setForeground(m_color);
    // Underline is set on the format as well as in the font.
    format.setFontUnderline(m_font.underline());
    return format;
}

void QMAVTextLayerItem::encodeWithCoder(KeyedArchiver &coder) const
{
    namespace K = QMAVArchiveKeys;
    QMAVBaseStackItem::encodeWithCoder(coder);
    coder.encodeString(K::text, m_text);
    coder.encodeString(K::fontName, m_fontName);
    coder.encodeDouble(K::fontSize, m_fontSize);
    // Both the separate fields and the full font description are written. On reading, the
    // description takes precedence over the fields.
    coder.encodeString(K::font, m_font.toString());
    coder.encodeString(K::color, QMAVItemArchive::colorToString(m_color));
    coder.encodeBool(K::isBoldFont, m_isBoldFont);
    coder.encodeBool(K::isItalicFont, m_isItalicFont);
    coder.encodeBool(K::haveUnderLine, m_haveUnderLine);
    coder.encodeString(K::alignmentMode, m_alignmentMode);
    coder.encodeBool(K::textShadow, m_textShadow);
    coder.encodeDouble(K::bgRadius, m_bgRadius);
}

void QMAVTextLayerItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    namespace K = QMAVArchiveKeys;
    using A = QMAVItemArchive;
    QMAVBaseStackItem::decodeWithCoder(coder);
    if (const auto value = A::readString(coder, K::text))
        m_text = *value;
    if (const auto value = A::readName(coder, K::fontName))
        m_fontName = *value;
    if (const auto value = A::readDouble(coder, K::fontSize); value && isUsableFontSize(*value))
        m_fontSize = *value;
    if (const auto value = A::readBool(coder, K::isBoldFont))
        m_isBoldFont = *value;
    if (const auto value = A::readBool(coder, K::isItalicFont))
        m_isItalicFont = *value;
    if (const auto value = A::readBool(coder, K::haveUnderLine))
        m_haveUnderLine = *value;
    // The font is rebuilt from the decoded fields first. A valid stored description read next then
    // replaces it.
    rebuildFont();
    // Only the full description that toString writes; a bare word would read as a family name.
    // Its family and style are names like the font name (a longer one keeps the named style's font).
    if (const auto value = A::readString(coder, K::font);
        value && value->size() <= kMaxFontDescriptionLength && value->count(QLatin1Char(',')) >= 9) {
        QFont font;
        if (font.fromString(*value) && font.family().size() <= A::kMaxNameLength
            && font.styleName().size() <= A::kMaxNameLength)
            m_font = font;
    }
    if (const auto value = A::readColor(coder, K::color))
        m_color = *value;
    // Read through the setter, so an unknown alignment name keeps the current mode.
    if (const auto value = A::readName(coder, K::alignmentMode))
        setAlignmentMode(*value);
    if (const auto value = A::readBool(coder, K::textShadow))
        m_textShadow = *value;
    if (const auto value = A::readDouble(coder, K::bgRadius))
        setBgRadius(*value);
}

bool QMAVTextLayerItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    // A null result means the snapshot is of another class and nothing is restored.
    const QMAVTextLayerItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // Self-assignment is skipped when the snapshot is this object.
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
