#pragma once

#include <QString>
#include <QVariant>

/**
 * @brief The text form of a stored value and the lenient number readings of a
 * text, as the settings getters with a default use them.
 *
 * description() gives a bool as "1" or "0", numbers in decimal (doubles in
 * their shortest exact form, C locale), texts unchanged. The readings take the
 * longest valid prefix after leading white space and give 0 (or NO) when there
 * is none, so "12abc" reads as 12 and "abc" as 0; out-of-range integers are
 * clamped to the type's limits. Pure functions, any thread.
 */
class TextValue
{
public:
    /** @brief The text of @p value; the empty text for an invalid value. */
    static QString description(const QVariant &value);

    static double doubleValue(const QString &text);
    /** @brief 32-bit reading, clamped to the int range. */
    static int intValue(const QString &text);
    /** @brief 64-bit reading, clamped to the qint64 range. */
    static qint64 longLongValue(const QString &text);
    /**
     * @brief YES when the first character after white space, an optional sign
     * and leading zeros is one of "Y", "y", "T", "t" or a digit 1 to 9.
     */
    static bool boolValue(const QString &text);
};
