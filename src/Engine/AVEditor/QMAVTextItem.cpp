/*
 * Builds a QMAVTextItem from a catalogue dictionary. Each key goes through a typed reader that
 * gives nullopt when the value is missing, of another type or not usable. A key is then checked
 * against its own range, so any value that fails keeps the default from the class.
 */
#include "Engine/AVEditor/QMAVTextItem.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"

#include <cmath>

namespace {

// Only numeric variant types count. A numeric string such as "40" is rejected, and so are NaN and
// infinities.
std::optional<double> numberAt(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> textAt(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Only a real bool counts; an integer 1 is not taken as true.
std::optional<bool> flagAt(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

QMAVTextItemPtr QMAVTextItem::initWithDictionary(const QVariantMap &dictionary)
{
    auto item = std::make_shared<QMAVTextItem>();
    if (const auto value = textAt(dictionary, QMAVCatalogueKeys::text))
        item->text = *value;
    // An empty font name keeps the default family.
    if (const auto value = textAt(dictionary, QMAVCatalogueKeys::fontName); value && !value->isEmpty())
        item->fontName = *value;
    if (const auto value = numberAt(dictionary, QMAVCatalogueKeys::fontSize); value && *value > 0)
        item->fontSize = *value;
    // A colour text that does not parse keeps the default colour.
    if (const auto value = textAt(dictionary, QMAVCatalogueKeys::color))
        if (const auto color = QMAVItemArchive::colorFromString(*value))
            item->color = *color;
    if (const auto value = flagAt(dictionary, QMAVCatalogueKeys::isBoldFont))
        item->isBoldFont = *value;
    if (const auto value = flagAt(dictionary, QMAVCatalogueKeys::isItalicFont))
        item->isItalicFont = *value;
    if (const auto value = flagAt(dictionary, QMAVCatalogueKeys::haveUnderLine))
        item->haveUnderLine = *value;
    // The name must be one that parseTextAlignment accepts, such as "center"; any other spelling
    // is ignored.
    if (const auto value = textAt(dictionary, QMAVCatalogueKeys::alignmentMode);
        value && QMAVTextLayerItem::isAlignmentMode(*value))
        item->alignmentMode = *value;
    if (const auto value = flagAt(dictionary, QMAVCatalogueKeys::textShadow))
        item->textShadow = *value;
    if (const auto value = numberAt(dictionary, QMAVCatalogueKeys::bgRadius); value && *value >= 0)
        item->bgRadius = *value;
    // Whole numbers under 1e9 in size are cast to int, which keeps the cast in range. For example,
    // 3.0 becomes 3, while 2.5 or 1e12 keep the default 0.
    if (const auto value = numberAt(dictionary, QMAVCatalogueKeys::animationType);
        value && *value == std::trunc(*value) && std::abs(*value) < 1e9)
        item->animationType = int(*value);
    // The frame stays in fractions here; QMAVTextLayerItem scales it to pixels.
    if (const auto value = textAt(dictionary, QMAVCatalogueKeys::frame))
        if (const auto frame = QMAVItemArchive::rectFromString(*value))
            item->frame = *frame;
    return item;
}
