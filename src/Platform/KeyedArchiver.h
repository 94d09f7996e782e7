#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class KeyedArchiver;

/**
 * @brief An object that writes itself into a keyed archive.
 *
 * The class name is stored in the archive's "$class" entry and chooses the
 * factory on reading (see KeyedUnarchiver::registerClass).
 */
class Archivable
{
public:
    virtual ~Archivable() = default;
    virtual QString archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
};

using ArchivablePtr = std::shared_ptr<Archivable>;

Q_DECLARE_METATYPE(ArchivablePtr)

/**
 * @brief Writes the platform's keyed-archive layout as a binary property list.
 *
 * The archive is a dictionary {"$version": 100000, "$archiver": "NSKeyedArchiver",
 * "$top": {"root": UID}, "$objects": [...]} whose object 0 is "$null". Plain
 * values are written as their property-list kinds; texts, lists, maps and
 * Archivable objects become entries of "$objects" referenced by UID, lists as
 * "NSArray" ("NS.objects"), maps as "NSDictionary" ("NS.keys", "NS.objects"),
 * each with a "$class" entry naming "$classname" and "$classes".
 *
 * Values a coder accepts (QVariant): bool, any integer, double, QString,
 * QByteArray, QVariantList, QVariantMap, QStringList, and ArchivablePtr (the
 * exact type ArchivablePtr: wrap subclasses with QVariant::fromValue<ArchivablePtr>).
 * An Archivable reached twice through the same pointer is written once and
 * referenced again, so it keeps its identity on reading; an object that
 * contains itself reads back with the inner reference null. Keys beginning
 * with "$" are escaped so they cannot clash with the archive's own entries.
 * Numbers and bools of an object's fields are stored inline, texts and data
 * as entries of "$objects".
 */
class KeyedArchiver
{
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;

    void encodeBool(const QString &key, bool value);
    void encodeInt(const QString &key, qint64 value);
    void encodeDouble(const QString &key, double value);
    void encodeString(const QString &key, const QString &value);
    void encodeData(const QString &key, const QByteArray &value);
    void encodeObject(const QString &key, const ArchivablePtr &object);
    /** @brief Any accepted value, nested lists and maps included. */
    void encodeValue(const QString &key, const QVariant &value);

    /**
     * @brief The archive of everything encoded on this archiver outside an
     * object (the keys of "$top"); empty when a value could not be written.
     */
    QByteArray encodedData() const;
    /** @brief Why encodedData() is empty, for the log. */
    QString errorString() const;

    /** @brief The archive of @p root (any accepted value) under "root"; empty when it cannot be written. */
    static QByteArray archivedDataWithRootObject(const QVariant &root);

    /** @brief Deepest nesting of objects, lists and maps that is written or read. */
    static constexpr int kMaxDepth = 256;

    // The layout the writer and KeyedUnarchiver share.
    /** @brief The archive's "$archiver". */
    static constexpr const char *kArchiverName = "NSKeyedArchiver";
    /** @brief @p key as an object's field is named: one more "$" before a leading "$", so "$class" and the like stay the archive's own. */
    static QByteArray escapedKey(const QString &key);
    /** @brief @p value holds an Archivable object (exactly the type ArchivablePtr). */
    static bool isArchivable(const QVariant &value);

private:
    struct State;
    std::unique_ptr<State> d;
};
