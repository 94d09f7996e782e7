#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class KeyedUnarchiver;

/**
 * @brief Reading and writing engine items in keyed archives.
 *
 * registerItemClasses allows every item class on an unarchiver; the project
 * file reader calls it before decoding. The typed readers answer a value only
 * when the key holds one of the expected kind (a number that is finite, a
 * text that parses), so a field whose archived value is missing or of another
 * type keeps the item's default. Text forms use the C locale whatever the
 * user's locale.
 */
class QMAVItemArchive
{
public:
    /** @brief Allows every engine item class on @p unarchiver (and only those). */
    static void registerItemClasses(KeyedUnarchiver &unarchiver);
    /** @brief The archive class names of the engine items, as registerItemClasses allows them. */
    static QStringList itemClassNames();

    static QString rectToString(const QRectF &rect);
    static std::optional<QRectF> rectFromString(const QString &text);
    static QString sizeToString(const QSizeF &size);
    static std::optional<QSizeF> sizeFromString(const QString &text);
    static QString colorToString(const QColor &color);
    static std::optional<QColor> colorFromString(const QString &text);
    static QString numberToString(double value);

    static std::optional<bool> readBool(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<qint64> readInt(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<double> readDouble(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<QString> readString(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<QRectF> readRect(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<QSizeF> readSize(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<QColor> readColor(const KeyedUnarchiver &coder, const QString &key);
    /** @brief A list of rectangle texts; an element that does not parse makes the whole value unusable. */
    static std::optional<QList<QRectF>> readRectList(const KeyedUnarchiver &coder, const QString &key);
};
