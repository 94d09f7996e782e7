#pragma once

#include <QString>
#include <QVariant>

#include <optional>

/**
 * @brief Typed reading of values from catalogue dictionaries.
 *
 * Catalogues are files we ship, but they are read like any outside input: a
 * value of the wrong kind is refused (nullopt), never converted into
 * something it did not say. An invalid QVariant is the absent value.
 */
class QMCatalogueValue
{
public:
    QMCatalogueValue() = delete;

    /** @brief A text; nothing for any other kind. */
    static std::optional<QString> text(const QVariant &value);
    /** @brief A whole number: an integer, or a double without fraction within ±2^53; nothing otherwise. */
    static std::optional<qint64> integer(const QVariant &value);
    /** @brief A flag: a bool, or the integers 0 and 1; nothing otherwise. */
    static std::optional<bool> flag(const QVariant &value);
};
