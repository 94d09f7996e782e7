/*
 * Reads catalogue values by their exact QVariant type instead of Qt's lenient conversions: text
 * only from a string, whole numbers from integer kinds or from doubles without a fraction, and
 * flags from a bool or the integers 0 and 1.
 */
#include "Model/QMCatalogueValue.h"

#include <cmath>
#include <limits>

std::optional<QString> QMCatalogueValue::text(const QVariant &value)
{
    // An invalid QVariant or a number is not a QString type, so it yields nullopt instead of text.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> QMCatalogueValue::integer(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const qulonglong number = value.toULongLong();
        // An unsigned value above the qint64 maximum is refused; for example 2^64-1 gives nullopt.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        constexpr double kLimit = 9007199254740992.0; // 2^53: every whole double up to here is exact
        // For example 3.0 gives 3, while 3.5, NaN and 1e300 are refused.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > kLimit)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> QMCatalogueValue::flag(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // For example 1.0 gives true, 0 gives false, and 2 gives nullopt.
    if (const auto number = integer(value); number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}
