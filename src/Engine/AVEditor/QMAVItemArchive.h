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
 *
 * Texts that name something (fonts, pictures, templates, alignments; readName)
 * are at most kMaxNameLength characters, paths (readPath) at most
 * kMaxPathBytes bytes in the file system's encoding, rectangles, sizes and
 * colours at most kMaxNameLength characters: a longer one is longer than any
 * real one and reads as missing, so the field keeps its default (a font name
 * falls back as an unknown font does).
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
    /** @brief A text of at most kMaxNameLength characters. */
    static std::optional<QString> readName(const KeyedUnarchiver &coder, const QString &key);
    /** @brief A text of at most kMaxPathBytes bytes in the file system's encoding. */
    static std::optional<QString> readPath(const KeyedUnarchiver &coder, const QString &key);

    /** @brief Longest name (of a font, a picture, a template) and text form (of a rectangle, a size, a colour). */
    static constexpr qsizetype kMaxNameLength = 256;
    /** @brief Longest path the file system takes (PATH_MAX less its end). */
    static constexpr qsizetype kMaxPathBytes = 4095;
    static std::optional<QRectF> readRect(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<QSizeF> readSize(const KeyedUnarchiver &coder, const QString &key);
    static std::optional<QColor> readColor(const KeyedUnarchiver &coder, const QString &key);
    /** @brief A list of rectangle texts; an element that does not parse makes the whole value unusable. */
    static std::optional<QList<QRectF>> readRectList(const KeyedUnarchiver &coder, const QString &key);
};
