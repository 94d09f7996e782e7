#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <plist/plist.h>

#include <memory>

/** @brief Frees a libplist tree. */
struct PlistDeleter
{
    void operator()(plist_t node) const
    {
        if (node)
            plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

/**
 * @brief Property lists (XML or binary) to and from QVariant, through libplist.
 *
 * Kinds kept: bool, integers (read back as int when they fit 32 bits, else as
 * qlonglong), double, QString, QByteArray, QDateTime, lists (QVariantList,
 * QStringList; read back as QVariantList) and maps with text keys (QVariantMap,
 * QVariantHash; read back as QVariantMap). A UID reads as the map
 * {"CF$UID": number}. Dates keep whole seconds in XML (the XML form has no
 * fraction) and milliseconds in binary. A text or key holding a NUL is
 * refused (an error, nothing written): libplist would end it at the NUL.
 *
 * Input is hostile: its size, nesting depth and the number of nodes it
 * expands to are capped before libplist builds a tree, and binary input whose
 * objects refer to themselves is refused. Numbers are written and read in the
 * C locale whatever the process locale is. Any thread.
 */
class PropertyList
{
public:
    enum class Format { Xml, Binary };

    static constexpr qsizetype kMaxInputBytes = qsizetype(256) * 1024 * 1024;
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxNodes = 4'000'000;

    /** @brief Whether @p value (with everything inside it) has a property-list form. */
    static bool canRepresent(const QVariant &value);
    /** @brief Whether a QVariant of this meta type id holds a whole number (any width or sign). */
    static bool isIntegerType(int metaTypeId);

    /** @brief @p value in @p format; empty with @p error set when it has no property-list form. */
    static QByteArray serialize(const QVariant &value, Format format, QString *error = nullptr);
    /**
     * @brief What is left of @p device to read, at most kMaxInputBytes, read at
     * its size (no buffer of the limit); empty with @p error set (as parse()
     * sets it) when there is more. What a failing read ends is what came before.
     */
    static QByteArray readInput(QIODevice &device, QString *error = nullptr);
    /** @brief XML or binary input to a value; invalid with @p error set when the input is bad. */
    static QVariant parse(const QByteArray &data, QString *error = nullptr);

    /** @brief XML or binary input to a libplist tree, checked as above; null when bad. */
    static PlistPtr parseTree(const QByteArray &data, QString *error = nullptr);
    static PlistPtr toTree(const QVariant &value, QString *error = nullptr);
    static QVariant fromTree(plist_t node, QString *error = nullptr);
    static QByteArray writeTree(plist_t node, Format format);
};
