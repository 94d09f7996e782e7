/*
 * Turns a keyed-archive property list into QVariant values and registered objects. decodeRoot
 * checks the archive's outer dictionary, indexes "$objects" into State and then resolves the root
 * UID. resolve follows references recursively, using a mark per entry to catch cycles, a depth
 * counter and a cache of finished object dictionaries. Built-in collection, text and data classes
 * are decoded here; any other class goes to a factory from registerClass, which reads its fields
 * through the decode getters while State::current points at its dictionary. Any structural fault
 * sets a sticky failure flag that each later step checks, and decodeRoot then drops everything and
 * returns an invalid QVariant.
 */
#include "Platform/KeyedUnarchiver.h"

#include "Platform/KeyedArchiveLongTexts.h"
#include "Platform/PropertyList.h"

#include <QLoggingCategory>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcKeyedArchive)

namespace {

// Reads the string through its stored length rather than a terminator. A null pointer gives an
// empty QString.
QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

// The QByteArray constructor copies the bytes, so the result stays usable after the tree is
// released by reset.
QByteArray dataOf(plist_t node)
{
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(node, &length);
    return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
}

// Guards against a null or non-dictionary node. A class reference that lands on a plain entry
// therefore gives null instead of a lookup on the wrong kind of node.
plist_t dictItem(plist_t dict, const char *key)
{
    if (!dict || plist_get_node_type(dict) != PLIST_DICT)
        return nullptr;
    return plist_dict_get_item(dict, key);
}

// A valid QVariant holding a null ArchivablePtr. It stands for "$null", for a reference back into
// an object still being read and for an unregistered class. An invalid QVariant is kept for
// absence and failure.
QVariant nullObject()
{
    return QVariant::fromValue(ArchivablePtr());
}

} // namespace

// All decoding state, kept behind the pointer so the const getters can still update marks, the
// cache and the failure flag.
struct KeyedUnarchiver::State
{
    // Where an entry of "$objects" is in decoding.
    enum Mark : uchar { Unread, Reading, Read };

    // Keyed by class name; registerClass fills it and it survives reset, so registrations carry
    // over from one decodeRoot call to the next.
    QHash<QString, Factory> factories;
    // Owns the parsed tree. objects, top and current hold pointers into it, so reset clears them
    // as well.
    PlistPtr tree;
    // "$objects" by UID, indexed once: libplist finds an array element by
    // walking its list, which would make every reference cost the UID.
    std::vector<plist_t> objects;
    // Values of object dictionaries only: plain entries are made again at
    // each use, which costs no more than finding them.
    std::vector<uchar> marks;
    // Finished object dictionaries by UID, so a second reference returns the same QVariant and
    // shares its ArchivablePtr objects.
    QHash<quint32, QVariant> decoded;
    // Declared after the tree, so it ends before the tree goes.
    KeyedArchiveLongTexts longTexts;
    // The "$top" dictionary. fields() falls back to it when no factory is running.
    plist_t top = nullptr;
    // Stack of the object dictionaries whose factories are running; the innermost is at the back.
    std::vector<plist_t> current;
    // Number of object dictionaries being decoded right now, compared against
    // KeyedArchiver::kMaxDepth before each new one.
    int depth = 0;
    bool failed = false;
    QString error;

    // Keeps only the first reason. Later failures are usually consequences of the first, and each
    // caller checks failed and unwinds.
    void fail(const QString &why)
    {
        if (!failed) {
            failed = true;
            error = why;
        }
    }

    quint64 objectCount() const { return objects.size(); }

    // Swapping with empty vectors frees their capacity. longTexts is cleared before the tree is
    // released, the same order as destruction. failed, error and factories are left alone;
    // decodeRoot resets the first two itself.
    void reset()
    {
        longTexts.clear();
        tree.reset();
        std::vector<plist_t>().swap(objects);
        std::vector<uchar>().swap(marks);
        decoded = {};
        top = nullptr;
        current.clear();
        depth = 0;
    }

    // The elements of the array @p list, in order, in one walk.
    static std::vector<plist_t> elementsOf(plist_t list)
    {
        std::vector<plist_t> out;
        out.reserve(plist_array_get_size(list));
        plist_array_iter iter = nullptr;
        plist_array_new_iter(list, &iter);
        // Returns an empty vector when no iterator is made; decodeRoot's count comparison then
        // reports the list as unreadable.
        if (!iter)
            return out;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(list, iter, &item);
            if (!item)
                break;
            out.push_back(item);
        }
        free(iter);
        return out;
    }

    // Inside a factory this is the object being read; after decodeRoot it is "$top"; before any
    // decodeRoot, or after a failed one, it is null.
    plist_t fields() const { return current.empty() ? top : current.back(); }

    plist_t field(const QString &key) const
    {
        plist_t dict = fields();
        if (!dict)
            return nullptr;
        // The lookup uses the form that KeyedArchiver::escapedKey gives, not the key as passed.
        return plist_dict_get_item(dict, KeyedArchiver::escapedKey(key).constData());
    }

    // "$classname" of the object dictionary @p node, empty (and a failure) when broken.
    QString className(plist_t node)
    {
        // The checks run in order: reference kind, range, "$classname", "$classes" kind and name
        // length. Each one stops at the first fault.
        plist_t classRef = plist_dict_get_item(node, "$class");
        if (!classRef || plist_get_node_type(classRef) != PLIST_UID) {
            fail(QStringLiteral("an object has no class reference"));
            return {};
        }
        uint64_t uid = 0;
        plist_get_uid_val(classRef, &uid);
        // UID 0 is rejected because resolve reads entry 0 as null, so it can never name a class.
        if (uid == 0 || uid >= objectCount()) {
            fail(QStringLiteral("class reference %1 out of range").arg(uid));
            return {};
        }
        plist_t classDict = objects[size_t(uid)];
        plist_t name = dictItem(classDict, "$classname");
        if (!name || plist_get_node_type(name) != PLIST_STRING) {
            fail(QStringLiteral("class entry %1 is broken").arg(uid));
            return {};
        }
        plist_t chain = plist_dict_get_item(classDict, "$classes");
        // "$classes" may be absent, but when it is present it has to be a list.
        if (chain && plist_get_node_type(chain) != PLIST_ARRAY) {
            fail(QStringLiteral("class entry %1 is broken").arg(uid));
            return {};
        }
        uint64_t bytes = 0;
        // Measures the name in bytes before any UTF-8 conversion, so an oversized name is rejected
        // without being decoded.
        plist_get_string_ptr(name, &bytes);
        if (bytes > uint64_t(kMaxClassNameBytes)) {
            fail(QStringLiteral("class entry %1 has a name longer than any class's").arg(uid));
            return {};
        }
        const QString text = stringOf(name);
        // The empty string is still returned; callers tell it apart through failed.
        if (text.isEmpty())
            fail(QStringLiteral("class entry %1 has an empty name").arg(uid));
        return text;
    }

    // The UIDs of the array under @p key of an object dictionary.
    bool references(plist_t node, const char *key, std::vector<quint64> &out)
    {
        // Only the kind of each element is checked here; resolve range-checks every UID later.
        out.clear();
        plist_t list = plist_dict_get_item(node, key);
        if (!list || plist_get_node_type(list) != PLIST_ARRAY) {
            fail(QStringLiteral("\"%1\" is missing or not a list").arg(QLatin1String(key)));
            return false;
        }
        const std::vector<plist_t> items = elementsOf(list);
        out.reserve(items.size());
        for (plist_t item : items) {
            if (plist_get_node_type(item) != PLIST_UID) {
                fail(QStringLiteral("\"%1\" holds something other than references").arg(QLatin1String(key)));
                return false;
            }
            uint64_t uid = 0;
            plist_get_uid_val(item, &uid);
            out.push_back(uid);
        }
        return true;
    }

    QVariant resolve(quint64 uid, KeyedUnarchiver &coder);
    // Entry @p uid of "$objects", not an object dictionary, as a value.
    QVariant plainEntry(quint32 uid, plist_t node);
    QVariant decodeObjectDict(plist_t node, KeyedUnarchiver &coder);

    // A field or plain entry: inline kinds as themselves, references resolved.
    QVariant valueOf(plist_t node, KeyedUnarchiver &coder)
    {
        // An absent field gives an invalid QVariant, which each getter turns into its default.
        if (!node)
            return {};
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return resolve(uid, coder);
        }
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
        case PLIST_STRING:
        case PLIST_DATA:
        case PLIST_DATE:
            return PropertyList::fromTree(node);
        // Arrays and dictionaries written inline in a field are not read; they come back invalid.
        default:
            return {};
        }
    }
};

QVariant KeyedUnarchiver::State::resolve(quint64 uid, KeyedUnarchiver &coder)
{
    // Checked first, so once anything has failed the rest of the walk does no more work.
    if (failed)
        return {};
    if (uid >= objectCount()) {
        fail(QStringLiteral("reference %1 out of range (%2 objects)").arg(uid).arg(objectCount()));
        return {};
    }
    // Reached only after the range check, which always admits 0 because decodeRoot rejects an
    // empty "$objects".
    if (uid == 0)
        return nullObject();
    const size_t index = size_t(uid);
    plist_t node = objects[index];
    // A finished dictionary comes from the cache. A plain entry is built again from its node,
    // since marks records plain entries without storing their values.
    if (marks[index] == Read) // read before, so neither too deep nor of a wrong kind
        return plist_get_node_type(node) == PLIST_DICT ? decoded.value(quint32(uid)) : plainEntry(quint32(uid), node);
    // A cycle such as array 3 listing reference 3 decodes as a list whose element is a null
    // object, rather than recursing without end.
    if (marks[index] == Reading) {
        qCDebug(lcKeyedArchive) << "object" << uid << "contains itself; the inner reference reads as null";
        return nullObject();
    }
    if (depth >= KeyedArchiver::kMaxDepth) {
        fail(QStringLiteral("objects nest deeper than %1 levels").arg(KeyedArchiver::kMaxDepth));
        return {};
    }
    QVariant result;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        // The mark goes back to Unread straight after decoding and becomes Read only on success. A
        // failed entry is therefore never served from the cache.
        marks[index] = Reading;
        ++depth;
        result = decodeObjectDict(node, coder);
        --depth;
        marks[index] = Unread;
        break;
    case PLIST_STRING:
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
    case PLIST_DATA:
    case PLIST_DATE:
        result = plainEntry(quint32(uid), node);
        break;
    default:
        fail(QStringLiteral("entry %1 is of a kind that an archive does not hold").arg(uid));
        return {};
    }
    if (failed)
        return {};
    marks[index] = Read;
    if (plist_get_node_type(node) == PLIST_DICT)
        decoded.insert(quint32(uid), result);
    return result;
}

QVariant KeyedUnarchiver::State::plainEntry(quint32 uid, plist_t node)
{
    if (plist_get_node_type(node) == PLIST_STRING) {
        // A text prepared by longTexts for this UID wins over converting the node again.
        if (const QString *text = longTexts.text(uid))
            return *text;
        const QString text = stringOf(node);
        // The literal string "$null" reads as the null object, not as text.
        return text == QLatin1String("$null") ? nullObject() : QVariant(text);
    }
    return PropertyList::fromTree(node);
}

QVariant KeyedUnarchiver::State::decodeObjectDict(plist_t node, KeyedUnarchiver &coder)
{
    const QString name = className(node);
    if (failed)
        return {};
    // The built-in names are matched before the factory table, so a factory registered under one
    // of these names is never called.
    if (name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray")
        || name == QLatin1String("NSSet") || name == QLatin1String("NSMutableSet")) {
        std::vector<quint64> refs;
        if (!references(node, "NS.objects", refs))
            return {};
        QVariantList list;
        list.reserve(qsizetype(refs.size()));
        // Order and duplicates are kept; a set comes back as a list, just like an array.
        for (quint64 ref : refs) {
            QVariant item = resolve(ref, coder);
            if (failed)
                return {};
            list.append(item);
        }
        return list;
    }
    if (name == QLatin1String("NSDictionary") || name == QLatin1String("NSMutableDictionary")) {
        std::vector<quint64> keyRefs;
        std::vector<quint64> valueRefs;
        if (!references(node, "NS.keys", keyRefs) || !references(node, "NS.objects", valueRefs))
            return {};
        if (keyRefs.size() != valueRefs.size()) {
            fail(QStringLiteral("a dictionary has %1 keys and %2 values").arg(keyRefs.size()).arg(valueRefs.size()));
            return {};
        }
        QVariantMap map;
        for (size_t i = 0; i < keyRefs.size(); ++i) {
            const QVariant key = resolve(keyRefs[i], coder);
            if (failed)
                return {};
            // Keys must resolve to text. A repeated key overwrites the earlier entry through
            // QVariantMap::insert, so the last pair wins.
            if (key.typeId() != QMetaType::QString) {
                fail(QStringLiteral("a dictionary key is not a text"));
                return {};
            }
            QVariant value = resolve(valueRefs[i], coder);
            if (failed)
                return {};
            map.insert(key.toString(), value);
        }
        return map;
    }
    if (name == QLatin1String("NSString") || name == QLatin1String("NSMutableString")) {
        plist_t text = plist_dict_get_item(node, "NS.string");
        // "NS.string" is preferred; "NS.bytes" is used only when it is absent, and is read as
        // UTF-8.
        if (text && plist_get_node_type(text) == PLIST_STRING)
            return stringOf(text);
        plist_t bytes = plist_dict_get_item(node, "NS.bytes");
        if (bytes && plist_get_node_type(bytes) == PLIST_DATA)
            return QString::fromUtf8(dataOf(bytes));
        fail(QStringLiteral("a text object holds no text"));
        return {};
    }
    if (name == QLatin1String("NSData") || name == QLatin1String("NSMutableData")) {
        plist_t bytes = plist_dict_get_item(node, "NS.data");
        if (bytes && plist_get_node_type(bytes) == PLIST_DATA)
            return dataOf(bytes);
        fail(QStringLiteral("a data object holds no data"));
        return {};
    }
    auto factory = factories.constFind(name);
    if (factory == factories.constEnd()) {
        // An unknown class is not a structural fault: it reads as null, and the rest of the
        // archive still decodes.
        qCWarning(lcKeyedArchive) << "class" << name << "is not allowed here; the object reads as null";
        return nullObject();
    }
    // Pushed so the decode getters called by the factory read this dictionary's fields. The pop
    // below runs whether or not the factory throws, because every exception is caught.
    current.push_back(node);
    ArchivablePtr object;
    try {
        object = (*factory)(coder);
    } catch (...) {
        fail(QStringLiteral("reading an object of class %1 failed").arg(name));
    }
    current.pop_back();
    // A nested failure inside the factory makes the whole result invalid, even when the factory
    // returned an object.
    if (failed)
        return {};
    return QVariant::fromValue(object);
}

KeyedUnarchiver::KeyedUnarchiver()
    : d(std::make_unique<State>())
{
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

void KeyedUnarchiver::registerClass(const QString &className, Factory factory)
{
    // An empty name or an empty function is ignored. Registering the same name again replaces the
    // earlier factory.
    if (className.isEmpty() || !factory)
        return;
    d->factories.insert(className, std::move(factory));
}

QVariant KeyedUnarchiver::decodeRoot(const QByteArray &data)
{
    d->reset();
    d->failed = false;
    d->error.clear();

    // Logs the reason and resets, so no partial tree stays behind and the getters find no "$top"
    // afterwards.
    auto bad = [this](const QString &why) {
        d->fail(why);
        qCWarning(lcKeyedArchive) << "archive not read:" << d->error;
        d->reset();
        return QVariant();
    };

    // The size is checked before parsing, so oversized input is never parsed.
    if (data.size() > kMaxArchiveBytes)
        return bad(QStringLiteral("archive larger than %1 bytes").arg(kMaxArchiveBytes));
    QString parseError;
    d->tree = PropertyList::parseTree(data, &parseError);
    if (!d->tree)
        return bad(QStringLiteral("not a property list: %1").arg(parseError));
    plist_t archive = d->tree.get();
    if (plist_get_node_type(archive) != PLIST_DICT)
        return bad(QStringLiteral("the archive is not a dictionary"));
    plist_t archiver = plist_dict_get_item(archive, "$archiver");
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING
        || stringOf(archiver) != QLatin1String(KeyedArchiver::kArchiverName))
        return bad(QStringLiteral("\"$archiver\" is missing or unknown"));
    plist_t version = plist_dict_get_item(archive, "$version");
    // Only the kind of "$version" is checked, not its value.
    if (!version || plist_get_node_type(version) != PLIST_UINT)
        return bad(QStringLiteral("\"$version\" is missing"));
    plist_t objects = plist_dict_get_item(archive, "$objects");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return bad(QStringLiteral("\"$objects\" is missing or not a list"));
    const uint32_t count = plist_array_get_size(objects);
    if (count == 0)
        return bad(QStringLiteral("\"$objects\" is empty"));
    // The count is checked before elementsOf allocates anything for the entries.
    if (count > kMaxObjects)
        return bad(QStringLiteral("more than %1 objects").arg(kMaxObjects));
    plist_t top = plist_dict_get_item(archive, "$top");
    if (!top || plist_get_node_type(top) != PLIST_DICT)
        return bad(QStringLiteral("\"$top\" is missing or not a dictionary"));
    plist_t root = plist_dict_get_item(top, "root");
    if (!root || plist_get_node_type(root) != PLIST_UID)
        return bad(QStringLiteral("the root is not a reference"));

    d->objects = State::elementsOf(objects);
    if (d->objects.size() != count)
        return bad(QStringLiteral("\"$objects\" could not be read"));
    d->marks.assign(d->objects.size(), State::Unread);
    // Set before resolving so the getters can read "$top" once decodeRoot returns; on success the
    // tree is kept for exactly that.
    d->top = top;
    // start and stop bracket the whole walk; stop runs before the result is checked, whether or
    // not decoding failed.
    d->longTexts.start(d->objects);
    uint64_t rootUid = 0;
    plist_get_uid_val(root, &rootUid);
    QVariant result = d->resolve(rootUid, *this);
    d->longTexts.stop();
    // A root of UID 0 gives the valid null object and succeeds. An invalid result with no recorded
    // error still counts as bad.
    if (d->failed || !result.isValid())
        return bad(d->error.isEmpty() ? QStringLiteral("the root could not be read") : d->error);
    return result;
}

QString KeyedUnarchiver::errorString() const
{
    return d->error;
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    return d->field(key) != nullptr;
}

bool KeyedUnarchiver::decodeBool(const QString &key, bool defaultValue) const
{
    // The const_cast only supplies the coder reference that resolve passes on to factories. The
    // State that d points to can already be changed from a const method.
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Any non-zero integer is true. A Double is not accepted and gives the default.
        return value.toLongLong() != 0;
    default:
        return defaultValue;
    }
}

qint64 KeyedUnarchiver::decodeInt(const QString &key, qint64 defaultValue) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3. 1e19 lies outside the range and
        // NaN is not finite, so both give the default.
        const double real = std::trunc(value.toDouble());
        // Only values inside the range reach the conversion.
        if (std::isfinite(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0)
            return qint64(real);
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

double KeyedUnarchiver::decodeDouble(const QString &key, double defaultValue) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble();
    case QMetaType::Bool:
        // true gives 1.0 and false gives 0.0.
        return value.toBool() ? 1.0 : 0.0;
    default:
        return defaultValue;
    }
}

QString KeyedUnarchiver::decodeString(const QString &key, const QString &defaultValue) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    // A reference to "$null" resolves to an ArchivablePtr, not a QString, so it yields the
    // default.
    return value.typeId() == QMetaType::QString ? value.toString() : defaultValue;
}

QByteArray KeyedUnarchiver::decodeData(const QString &key) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    // Takes no default: any other kind gives an empty QByteArray.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

ArchivablePtr KeyedUnarchiver::decodeObject(const QString &key) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    // Only values that KeyedArchiver::isArchivable accepts are unwrapped; anything else gives a
    // null pointer.
    return KeyedArchiver::isArchivable(value) ? value.value<ArchivablePtr>() : ArchivablePtr();
}

QVariant KeyedUnarchiver::decodeValue(const QString &key) const
{
    // Unlike the typed getters, this returns lists and maps as they are, with their references
    // already resolved.
    return d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
}
