/*
 * Registers the engine item classes on an unarchiver and turns rectangles, sizes, colours and
 * numbers into text and back. The writers produce "{{x, y}, {w, h}}", "{w, h}" and "#AARRGGBB",
 * and the parsers read the same forms back, allowing whitespace. The typed readers fetch a key
 * with decodeValue and answer nullopt unless the value has the expected type, is finite and fits
 * the length limits. The rectangle, size and colour readers first read a string with readString
 * and then hand it to the matching parser. An item's decode step can therefore keep its default
 * whenever a reader answers nullopt.
 */
#include "Engine/AVEditor/QMAVItemArchive.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// T must provide a static kArchiveClassName and a static initWithCoder; the factory lambda
// forwards the unarchiver to initWithCoder.
template <typename T>
void allow(KeyedUnarchiver &unarchiver)
{
    unarchiver.registerClass(T::kArchiveClassName,
                             [](KeyedUnarchiver &coder) -> ArchivablePtr { return T::initWithCoder(coder); });
}

// Captures one signed decimal with optional fraction and exponent, trimming surrounding spaces.
// For example " -1.5e3 " captures "-1.5e3", and ".5" and "3." are also accepted. Each %1 in a
// pattern adds one capture group, so the groups are numbered in the order the numbers appear.
const QString kNumber = QStringLiteral(R"(\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*)");

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble always uses the C locale
    // The finiteness check refuses an infinite or NaN result even when the conversion reports
    // success, so callers only ever receive finite numbers.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Registers nine classes, the same ones, in the same order, that itemClassNames lists; a new item
// class needs adding to both.
void QMAVItemArchive::registerItemClasses(KeyedUnarchiver &unarchiver)
{
    allow<QMAVVideoItem>(unarchiver);
    allow<QMAVPhotoItem>(unarchiver);
    allow<QMAVVideoStackItem>(unarchiver);
    allow<QMAVPhotoLayerItem>(unarchiver);
    allow<QMAVTextLayerItem>(unarchiver);
    allow<QMAVAudioItem>(unarchiver);
    allow<QMAVRichTextItem>(unarchiver);
    allow<QMAVFilterItem>(unarchiver);
    allow<QMAVOverLayerItem>(unarchiver);
}

// Must stay in step with registerItemClasses.
QStringList QMAVItemArchive::itemClassNames()
{
    return {QMAVVideoItem::kArchiveClassName,    QMAVPhotoItem::kArchiveClassName,
            QMAVVideoStackItem::kArchiveClassName, QMAVPhotoLayerItem::kArchiveClassName,
            QMAVTextLayerItem::kArchiveClassName,  QMAVAudioItem::kArchiveClassName,
            QMAVRichTextItem::kArchiveClassName,   QMAVFilterItem::kArchiveClassName,
            QMAVOverLayerItem::kArchiveClassName};
}

QString QMAVItemArchive::numberToString(double value)
{
    // The shortest form that reads back to the same double, with no group separators: 0.1 gives
    // "0.1" and 1920 gives "1920".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString QMAVItemArchive::rectToString(const QRectF &rect)
{
    // For example QRectF(0, 0, 1920, 1080) gives "{{0, 0}, {1920, 1080}}", which rectFromString
    // accepts.
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(numberToString(rect.x()), numberToString(rect.y()), numberToString(rect.width()),
             numberToString(rect.height()));
}

std::optional<QRectF> QMAVItemArchive::rectFromString(const QString &text)
{
    // The length cap is checked before the regular expression runs, so an over-long text is
    // refused without being matched.
    if (text.size() > kMaxNameLength)
        return std::nullopt;
    // Built once and then reused. The anchors require the whole text to match, and spaces around
    // the commas are taken up by kNumber itself.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{\s*\{%1,%1\}\s*,\s*\{%1,%1\}\s*\}\s*$)").arg(kNumber));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Captures 1 to 4 are x, y, width and height. A number that fails to parse rejects the whole
    // rectangle, while negative sizes are kept as written.
    double values[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = parseNumber(match.captured(i + 1));
        if (!number)
            return std::nullopt;
        values[i] = *number;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

QString QMAVItemArchive::sizeToString(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(numberToString(size.width()), numberToString(size.height()));
}

std::optional<QSizeF> QMAVItemArchive::sizeFromString(const QString &text)
{
    if (text.size() > kMaxNameLength)
        return std::nullopt;
    // Same scheme as the rectangle pattern, with captures 1 and 2 being width and height.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{%1,%1\}\s*$)").arg(kNumber));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto width = parseNumber(match.captured(1));
    const auto height = parseNumber(match.captured(2));
    if (!width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

QString QMAVItemArchive::colorToString(const QColor &color)
{
    // Alpha comes first, so opaque red is "#ffff0000".
    return color.name(QColor::HexArgb);
}

std::optional<QColor> QMAVItemArchive::colorFromString(const QString &text)
{
    if (text.size() > kMaxNameLength)
        return std::nullopt;
    // Only 6 or 8 hex digits pass. Colour names and other digit counts that QColor::fromString
    // would take are refused here.
    static const QRegularExpression pattern(QStringLiteral("^#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<bool> QMAVItemArchive::readBool(const KeyedUnarchiver &coder, const QString &key)
{
    const QVariant value = coder.decodeValue(key);
    // The type must be exactly bool, so neither the integer 1 nor the text "true" reads as true.
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> QMAVItemArchive::readInt(const KeyedUnarchiver &coder, const QString &key)
{
    const QVariant value = coder.decodeValue(key);
    // Any type that PropertyList counts as an integer is accepted.
    if (!PropertyList::isIntegerType(value.metaType().id()))
        return std::nullopt;
    // An unsigned value above the qint64 maximum, such as 2^63, would turn negative as a signed
    // value, so it is refused.
    if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    return value.toLongLong();
}

std::optional<double> QMAVItemArchive::readDouble(const KeyedUnarchiver &coder, const QString &key)
{
    const QVariant value = coder.decodeValue(key);
    double number = 0.0;
    // An integer is accepted and widened, so a stored 3 reads as 3.0.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        number = value.toDouble();
    else if (PropertyList::isIntegerType(value.metaType().id()))
        number = double(value.toLongLong());
    else
        return std::nullopt;
    // NaN and infinities are refused, so callers such as the item setters never see them.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QString> QMAVItemArchive::readString(const KeyedUnarchiver &coder, const QString &key)
{
    const QVariant value = coder.decodeValue(key);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QString> QMAVItemArchive::readName(const KeyedUnarchiver &coder, const QString &key)
{
    std::optional<QString> text = readString(coder, key);
    // An over-long name reads as missing rather than being cut short.
    if (text && text->size() > kMaxNameLength)
        return std::nullopt;
    return text;
}

std::optional<QString> QMAVItemArchive::readPath(const KeyedUnarchiver &coder, const QString &key)
{
    // For example, 2000 characters that each encode to three bytes pass the character check but
    // come to 6000 bytes, so they are refused.
    std::optional<QString> text = readString(coder, key);
    // Each character is at least one byte: a text of more characters is too long without encoding it.
    if (text && (text->size() > kMaxPathBytes || QFile::encodeName(*text).size() > kMaxPathBytes))
        return std::nullopt;
    return text;
}

std::optional<QRectF> QMAVItemArchive::readRect(const KeyedUnarchiver &coder, const QString &key)
{
    const auto text = readString(coder, key);
    // A missing key, a value of another type and a text that does not parse all give nullopt.
    return text ? rectFromString(*text) : std::nullopt;
}

std::optional<QSizeF> QMAVItemArchive::readSize(const KeyedUnarchiver &coder, const QString &key)
{
    const auto text = readString(coder, key);
    return text ? sizeFromString(*text) : std::nullopt;
}

std::optional<QColor> QMAVItemArchive::readColor(const KeyedUnarchiver &coder, const QString &key)
{
    const auto text = readString(coder, key);
    return text ? colorFromString(*text) : std::nullopt;
}

std::optional<QList<QRectF>> QMAVItemArchive::readRectList(const KeyedUnarchiver &coder, const QString &key)
{
    const QVariant value = coder.decodeValue(key);
    QVariantList list;
    // Takes either a list of variants or a list of strings (the form QMAVMainItem writes). A
    // string list is copied into variants so one loop can check both.
    if (value.metaType().id() == QMetaType::QVariantList)
        list = value.toList();
    else if (value.metaType().id() == QMetaType::QStringList)
        for (const QString &text : value.toStringList())
            list.append(text);
    else
        return std::nullopt;
    QList<QRectF> rects;
    rects.reserve(list.size());
    // All or nothing: one element that is not a string or does not parse rejects the whole list.
    // An empty list reads as an empty list, not as missing.
    for (const QVariant &element : list) {
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        const auto rect = rectFromString(element.toString());
        if (!rect)
            return std::nullopt;
        rects.append(*rect);
    }
    return rects;
}
