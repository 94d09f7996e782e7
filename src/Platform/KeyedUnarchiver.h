#pragma once

#include "Platform/KeyedArchiver.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

/**
 * @brief Reads a keyed archive. Its input is hostile: every UID, type, size,
 * depth and reference cycle is checked, and a bad archive gives an empty result.
 *
 * Only classes registered on the unarchiver are made; an object of another
 * class reads as null. "NSArray"/"NSMutableArray", "NSDictionary"/
 * "NSMutableDictionary", "NSString"/"NSMutableString" and "NSData"/
 * "NSMutableData" are always understood. Objects shared in the archive are
 * made once and shared in the result. "$null" reads as a null ArchivablePtr.
 * Structural faults (a UID out of range, wrong kinds in a list or map, a
 * broken class entry or one whose name is longer than any class's, too deep
 * nesting, too many objects, a root that is not a reference) make the whole
 * archive bad; a field of the wrong kind reads as the getter's default.
 *
 * Texts of 64 KB and more, when they add up to a megabyte, are turned into
 * strings on a thread of decodeRoot's own while the objects around them are
 * made (the thread ends before decodeRoot returns); each such text is made
 * once and shared by every reference to it.
 */
class KeyedUnarchiver
{
public:
    using Factory = std::function<ArchivablePtr(KeyedUnarchiver &coder)>;

    KeyedUnarchiver();
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

    /** @brief Allows class @p className; @p factory reads one object of it from the coder. */
    void registerClass(const QString &className, Factory factory);

    /**
     * @brief Decodes @p data. Returns an invalid QVariant for a bad archive.
     * Objects of unregistered classes become a null ArchivablePtr inside it.
     */
    QVariant decodeRoot(const QByteArray &data);
    /** @brief Why the last decodeRoot failed, for the log. */
    QString errorString() const;

    /** @brief Largest accepted archive and largest number of entries in "$objects". */
    static constexpr qsizetype kMaxArchiveBytes = qsizetype(256) * 1024 * 1024;
    static constexpr quint32 kMaxObjects = 2'000'000;
    /** @brief Longest class name (UTF-8 bytes); an archive naming a longer one is bad. */
    static constexpr qsizetype kMaxClassNameBytes = 256;

    // Inside a factory: the fields of the object being read. Outside one,
    // after decodeRoot: the keys of the archive's "$top".
    bool containsValueForKey(const QString &key) const;
    bool decodeBool(const QString &key, bool defaultValue = false) const;
    qint64 decodeInt(const QString &key, qint64 defaultValue = 0) const;
    double decodeDouble(const QString &key, double defaultValue = 0.0) const;
    QString decodeString(const QString &key, const QString &defaultValue = QString()) const;
    QByteArray decodeData(const QString &key) const;
    ArchivablePtr decodeObject(const QString &key) const;
    /** @brief The value under @p key with lists and maps resolved; invalid when absent or bad. */
    QVariant decodeValue(const QString &key) const;

    /** @brief A typed object or null when absent, of another class or bad. */
    template <typename T>
    std::shared_ptr<T> decodeObjectOfClass(const QString &key) const
    {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }

private:
    struct State;
    std::unique_ptr<State> d;
};
