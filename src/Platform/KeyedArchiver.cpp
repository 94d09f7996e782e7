/*
 * Writes values into the keyed-archive layout: a State holds the "$top" dictionary, the "$objects"
 * array and tables that share texts, class descriptions and objects by identity. Each encode call
 * stores a bool or number inline or asks objectReference for a UID, which appends texts, data,
 * lists, maps and Archivable objects recursively. An object's encodeWithCoder calls back into this
 * archiver, and a stack of open field dictionaries steers those fields into its entry. The first
 * failure sticks, and encodedData() then yields nothing.
 */
#include "Platform/KeyedArchiver.h"

#include "Platform/PropertyList.h"

#include <QLoggingCategory>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <limits>

Q_LOGGING_CATEGORY(lcKeyedArchive, "ovrin.platform.keyedarchive")

namespace {

constexpr quint64 kArchiveVersion = 100000;
} // namespace

// ---- Writing ----------------------------------------------------------------

struct KeyedArchiver::State
{
    PlistPtr top{plist_new_dict()};
    PlistPtr objects{plist_new_array()};
    quint64 objectCount = 0;
    QHash<QString, quint64> strings;
    QHash<QString, quint64> classes;
    // Written objects by address, so two pointers to one object share a uid and an object that
    // reaches itself finds its reserved entry.
    QHash<const Archivable *, quint64> archived;
    std::vector<plist_t> current; // field dictionaries of the objects being written
    int depth = 0;
    // Once set, failed stays set and error keeps the first reason only.
    bool failed = false;
    QString error;
    KeyedArchiver *owner = nullptr;

    // "$null" takes uid 0, so every reference 0 reads as null and the first real entry gets 1, the
    // index append() returns.
    State()
    {
        append(plist_new_string("$null"));
    }

    quint64 append(plist_t node)
    {
        plist_array_append_item(objects.get(), node);
        return objectCount++;
    }

    void fail(const QString &why)
    {
        if (!failed) {
            failed = true;
            error = why;
            qCWarning(lcKeyedArchive) << "archive not written:" << why;
        }
    }

    // With no object open, fields go to "$top"; otherwise to the innermost object being encoded,
    // so nested encodeWithCoder calls land in the right dictionary.
    plist_t fieldTarget() { return current.empty() ? top.get() : current.back(); }

    void setField(const QString &key, plist_t node)
    {
        if (!node)
            return;
        plist_dict_set_item(fieldTarget(), escapedKey(key).constData(), node);
    }

    // The first call for a name writes its description and decides its "$classes" chain; later
    // calls reuse that uid whatever chain they pass.
    quint64 classReference(const QString &className, const QStringList &chain)
    {
        auto found = classes.constFind(className);
        if (found != classes.constEnd())
            return *found;
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(className.toUtf8().constData()));
        plist_t list = plist_new_array();
        for (const QString &name : chain)
            plist_array_append_item(list, plist_new_string(name.toUtf8().constData()));
        plist_dict_set_item(dict, "$classes", list);
        const quint64 uid = append(dict);
        classes.insert(className, uid);
        return uid;
    }

    // Equal texts share one entry: encoding "a" twice gives the same uid.
    quint64 stringReference(const QString &text)
    {
        auto found = strings.constFind(text);
        if (found != strings.constEnd())
            return *found;
        const quint64 uid = append(plist_new_string(text.toUtf8().constData()));
        strings.insert(text, uid);
        return uid;
    }

    // A reference to @p value as an entry of "$objects"; 0 ("$null") on failure.
    quint64 objectReference(const QVariant &value)
    {
        // After a failure, 0 is returned for every later value and nothing more is appended.
        if (failed)
            return 0;
        if (!value.isValid())
            return 0;
        // depth counts the lists, maps and objects open around this value; with kMaxDepth 256 a
        // value at depth 256 fails the archive instead of recursing further.
        if (depth >= KeyedArchiver::kMaxDepth) {
            fail(QStringLiteral("values nest deeper than %1 levels").arg(KeyedArchiver::kMaxDepth));
            return 0;
        }
        const int id = value.typeId();
        if (isArchivable(value))
            return archivableReference(value.value<ArchivablePtr>());
        if (id == QMetaType::QString)
            return stringReference(value.toString());
        if (id == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            return append(plist_new_data(bytes.constData(), quint64(bytes.size())));
        }
        // Items are appended before the list's own entry, so a list follows its contents in
        // "$objects"; a QStringList is read through toList().
        if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
            const QVariantList items = value.toList();
            ++depth;
            PlistPtr refs(plist_new_array());
            for (const QVariant &item : items)
                plist_array_append_item(refs.get(), plist_new_uid(objectReference(item)));
            --depth;
            // A failed item leaves refs unattached and appends no entry for the list.
            if (failed)
                return 0;
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.objects", refs.release());
            plist_dict_set_item(dict, "$class",
                                plist_new_uid(classReference(QStringLiteral("NSArray"),
                                                             {QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
            return append(dict);
        }
        // A QVariantHash becomes a QVariantMap, so keys are written in sorted order, each through
        // the shared string table.
        if (id == QMetaType::QVariantMap || id == QMetaType::QVariantHash) {
            const QVariantMap items = value.toMap();
            ++depth;
            PlistPtr keys(plist_new_array());
            PlistPtr values(plist_new_array());
            for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
                plist_array_append_item(keys.get(), plist_new_uid(stringReference(it.key())));
                plist_array_append_item(values.get(), plist_new_uid(objectReference(it.value())));
            }
            --depth;
            if (failed)
                return 0;
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.keys", keys.release());
            plist_dict_set_item(dict, "NS.objects", values.release());
            plist_dict_set_item(dict, "$class",
                                plist_new_uid(classReference(QStringLiteral("NSDictionary"),
                                                             {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})));
            return append(dict);
        }
        // Numbers inside lists and maps, and as the root, are plain entries.
        if (plist_t plain = inlineValue(value))
            return append(plain);
        return 0;
    }

    // Bools and numbers as their property-list kinds; null (and a failure) for
    // kinds that are not plain.
    plist_t inlineValue(const QVariant &value)
    {
        const int id = value.typeId();
        if (id == QMetaType::Bool)
            return plist_new_bool(value.toBool() ? 1 : 0);
        if (PropertyList::isIntegerType(id)) {
            // Only unsigned kinds can pass the signed maximum: 2^63 fails, 2^63-1 is written, so
            // every stored integer fits in a signed 64 bits.
            if ((id == QMetaType::ULongLong || id == QMetaType::ULong)
                && value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
                fail(QStringLiteral("unsigned number beyond the 64-bit signed range"));
                return nullptr;
            }
            // A negative number goes in as its 64-bit pattern: -1 becomes 0xFFFFFFFFFFFFFFFF.
            return plist_new_uint(quint64(value.toLongLong()));
        }
        if (id == QMetaType::Double || id == QMetaType::Float)
            return plist_new_real(value.toDouble());
        fail(QStringLiteral("a value of type %1 cannot be archived")
                 .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid")));
        return nullptr;
    }

    quint64 archivableReference(const ArchivablePtr &object);
};

KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<State>())
{
    // archivableReference hands this archiver to encodeWithCoder, so an object's fields return
    // through the public encode methods into this same State.
    d->owner = this;
}

KeyedArchiver::~KeyedArchiver() = default;

quint64 KeyedArchiver::State::archivableReference(const ArchivablePtr &object)
{
    if (!object)
        return 0;
    auto found = archived.constFind(object.get());
    if (found != archived.constEnd())
        return *found;
    const QString className = object->archiveClassName();
    if (className.isEmpty() || className.startsWith(QLatin1Char('$'))) {
        fail(QStringLiteral("an object has no usable class name"));
        return 0;
    }
    // The entry is reserved before the fields are written, so an object that
    // reaches itself refers back to this entry instead of recursing forever.
    plist_t dict = plist_new_dict();
    const quint64 uid = append(dict);
    archived.insert(object.get(), uid);
    ++depth;
    // Pushing the dictionary routes the object's fields into it through fieldTarget(); the pop
    // restores the enclosing object or "$top".
    current.push_back(dict);
    object->encodeWithCoder(*owner);
    current.pop_back();
    --depth;
    // "$class" is set after the fields, so the class entry's uid follows the entries those fields
    // appended.
    plist_dict_set_item(dict, "$class",
                        plist_new_uid(classReference(className, {className, QStringLiteral("NSObject")})));
    // A failure inside the fields gives 0, and encodedData() then yields nothing, so the
    // half-written entry never leaves the archiver.
    return failed ? 0 : uid;
}

void KeyedArchiver::encodeBool(const QString &key, bool value)
{
    d->setField(key, plist_new_bool(value ? 1 : 0));
}

void KeyedArchiver::encodeInt(const QString &key, qint64 value)
{
    d->setField(key, plist_new_uint(quint64(value)));
}

void KeyedArchiver::encodeDouble(const QString &key, double value)
{
    d->setField(key, plist_new_real(value));
}

void KeyedArchiver::encodeString(const QString &key, const QString &value)
{
    d->setField(key, plist_new_uid(d->stringReference(value)));
}

void KeyedArchiver::encodeData(const QString &key, const QByteArray &value)
{
    // Each call appends a new data entry; data, unlike texts, is not shared.
    d->setField(key, plist_new_uid(d->objectReference(value)));
}

void KeyedArchiver::encodeObject(const QString &key, const ArchivablePtr &object)
{
    encodeValue(key, QVariant::fromValue(object));
}

void KeyedArchiver::encodeValue(const QString &key, const QVariant &value)
{
    if (d->failed)
        return;
    const int id = value.typeId();
    // These kinds stay inline in the field dictionary; all others become a UID reference into
    // "$objects".
    if (id == QMetaType::Bool || PropertyList::isIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float) {
        d->setField(key, d->inlineValue(value));
        return;
    }
    d->setField(key, plist_new_uid(d->objectReference(value)));
}

QByteArray KeyedArchiver::encodedData() const
{
    // A failure in any field, even one that was skipped, empties the whole archive.
    if (d->failed)
        return {};
    PlistPtr archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string(kArchiverName));
    // Copies leave the State's trees intact, so encodedData() can be called again and more values
    // encoded afterwards.
    plist_dict_set_item(archive.get(), "$top", plist_copy(d->top.get()));
    plist_dict_set_item(archive.get(), "$objects", plist_copy(d->objects.get()));
    return PropertyList::writeTree(archive.get(), PropertyList::Format::Binary);
}

QString KeyedArchiver::errorString() const
{
    return d->error;
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant &root)
{
    KeyedArchiver archiver;
    // These kinds already become references through encodeValue; a bool or number would be stored
    // inline there, so it takes the branch below to become an entry.
    if (isArchivable(root) || root.typeId() == QMetaType::QString || root.typeId() == QMetaType::QByteArray
        || root.typeId() == QMetaType::QVariantList || root.typeId() == QMetaType::QStringList
        || root.typeId() == QMetaType::QVariantMap || root.typeId() == QMetaType::QVariantHash) {
        archiver.encodeValue(QStringLiteral("root"), root);
    } else if (root.isValid()) {
        // A plain number as the root is still an entry of "$objects".
        archiver.d->setField(QStringLiteral("root"), plist_new_uid(archiver.d->objectReference(root)));
    } else {
        archiver.d->setField(QStringLiteral("root"), plist_new_uid(0));
    }
    return archiver.encodedData();
}

QByteArray KeyedArchiver::escapedKey(const QString &key)
{
    QByteArray bytes = key.toUtf8();
    // Example: "$class" becomes "$$class" and "$$x" becomes "$$$x"; a "$" later in the key stays
    // as it is.
    if (bytes.startsWith('$'))
        bytes.prepend('$');
    return bytes;
}

bool KeyedArchiver::isArchivable(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<ArchivablePtr>();
}
