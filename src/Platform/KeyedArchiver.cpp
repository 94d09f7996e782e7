#include "Platform/KeyedArchiver.h"

#include "Platform/PropertyList.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>

Q_LOGGING_CATEGORY(lcKeyedArchive, "ovrin.platform.keyedarchive")

namespace {

const char *const kArchiverName = "NSKeyedArchiver";
constexpr quint64 kArchiveVersion = 100000;

// Field keys of the caller that begin with "$" get one more "$", so that
// "$class" and the like stay the archive's own.
QByteArray escapedKey(const QString &key)
{
    QByteArray bytes = key.toUtf8();
    if (bytes.startsWith('$'))
        bytes.prepend('$');
    return bytes;
}

bool isArchivable(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<ArchivablePtr>();
}

QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

QByteArray dataOf(plist_t node)
{
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(node, &length);
    return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
}

plist_t dictItem(plist_t dict, const char *key)
{
    if (!dict || plist_get_node_type(dict) != PLIST_DICT)
        return nullptr;
    return plist_dict_get_item(dict, key);
}

QVariant nullObject()
{
    return QVariant::fromValue(ArchivablePtr());
}

} // namespace

// ---- Writing ----------------------------------------------------------------

struct KeyedArchiver::State
{
    PlistPtr top{plist_new_dict()};
    PlistPtr objects{plist_new_array()};
    quint64 objectCount = 0;
    QHash<QString, quint64> strings;
    QHash<QString, quint64> classes;
    QHash<const Archivable *, quint64> archived;
    std::vector<plist_t> current; // field dictionaries of the objects being written
    int depth = 0;
    bool failed = false;
    QString error;
    KeyedArchiver *owner = nullptr;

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

    plist_t fieldTarget() { return current.empty() ? top.get() : current.back(); }

    void setField(const QString &key, plist_t node)
    {
        if (!node)
            return;
        plist_dict_set_item(fieldTarget(), escapedKey(key).constData(), node);
    }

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
        if (failed)
            return 0;
        if (!value.isValid())
            return 0;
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
        if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
            const QVariantList items = value.toList();
            ++depth;
            PlistPtr refs(plist_new_array());
            for (const QVariant &item : items)
                plist_array_append_item(refs.get(), plist_new_uid(objectReference(item)));
            --depth;
            if (failed)
                return 0;
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.objects", refs.release());
            plist_dict_set_item(dict, "$class",
                                plist_new_uid(classReference(QStringLiteral("NSArray"),
                                                             {QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
            return append(dict);
        }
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
            if ((id == QMetaType::ULongLong || id == QMetaType::ULong)
                && value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
                fail(QStringLiteral("unsigned number beyond the 64-bit signed range"));
                return nullptr;
            }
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
    current.push_back(dict);
    object->encodeWithCoder(*owner);
    current.pop_back();
    --depth;
    plist_dict_set_item(dict, "$class",
                        plist_new_uid(classReference(className, {className, QStringLiteral("NSObject")})));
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
    if (id == QMetaType::Bool || PropertyList::isIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float) {
        d->setField(key, d->inlineValue(value));
        return;
    }
    d->setField(key, plist_new_uid(d->objectReference(value)));
}

QByteArray KeyedArchiver::encodedData() const
{
    if (d->failed)
        return {};
    PlistPtr archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string(kArchiverName));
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

// ---- Reading ----------------------------------------------------------------

namespace {

// The long texts of "$objects" (a title of hundreds of kilobytes), turned into
// strings on a thread of their own while the reader makes the objects around
// them; the reader turns a text itself that the thread has not taken yet, so
// it never waits for one that is not being made. Each text is made once,
// however often it is referenced. The thread only reads the texts' nodes,
// which nothing changes while it runs; stop() ends and joins it.
class LongTexts
{
public:
    // A text is long from this many bytes; a thread is started for this many in all.
    static constexpr uint64_t kLongTextBytes = 64 * 1024;
    static constexpr uint64_t kThreadBytes = 1024 * 1024;

    LongTexts() = default;
    LongTexts(const LongTexts &) = delete;
    LongTexts &operator=(const LongTexts &) = delete;
    ~LongTexts() { clear(); }

    void start(const std::vector<plist_t> &objects)
    {
        clear();
        uint64_t total = 0;
        std::vector<quint32> uids;
        for (size_t uid = 0; uid < objects.size(); ++uid) {
            if (plist_get_node_type(objects[uid]) != PLIST_STRING)
                continue;
            uint64_t length = 0;
            plist_get_string_ptr(objects[uid], &length);
            if (length >= kLongTextBytes) {
                uids.push_back(quint32(uid));
                total += length;
            }
        }
        if (total < kThreadBytes)
            return;
        m_count = uids.size();
        m_slots = std::make_unique<Slot[]>(m_count);
        for (size_t i = 0; i < m_count; ++i) {
            Slot &slot = m_slots[i];
            slot.node = objects[uids[i]];
            slot.bytes = plist_get_string_ptr(slot.node, &slot.length);
            // Room for the worst case (a character a byte), taken here so the
            // strings come from the reader's own memory, not the thread's.
            slot.text = QString(qsizetype(slot.length), Qt::Uninitialized);
            m_index.insert(uids[i], qsizetype(i));
        }
        m_stopping.store(false);
        try {
            m_thread = std::thread([this] {
                for (size_t i = 0; i < m_count && !m_stopping.load(std::memory_order_relaxed); ++i)
                    take(m_slots[i]);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the reader makes every text itself.
        }
    }

    // The string of entry @p uid when it is one of the long texts, else null.
    const QString *text(quint32 uid)
    {
        if (m_count == 0)
            return nullptr;
        const auto found = m_index.constFind(uid);
        if (found == m_index.constEnd())
            return nullptr;
        Slot &slot = m_slots[size_t(*found)];
        if (!take(slot)) {
            for (int state = slot.state.load(std::memory_order_acquire); state != Done;
                 state = slot.state.load(std::memory_order_acquire))
                slot.state.wait(state, std::memory_order_acquire);
        }
        return &slot.text;
    }

    // Ends the thread; texts made stay, the others are made when asked for.
    void stop()
    {
        m_stopping.store(true, std::memory_order_relaxed);
        if (m_thread.joinable())
            m_thread.join();
    }

    void clear()
    {
        stop();
        m_index.clear();
        m_slots.reset();
        m_count = 0;
    }

private:
    enum : int { Waiting, Taken, Done };
    struct Slot
    {
        plist_t node = nullptr;
        const char *bytes = nullptr;
        uint64_t length = 0;
        QString text;
        std::atomic<int> state{Waiting};
    };

    // Makes the slot's text unless another thread took it; false when one did.
    static bool take(Slot &slot)
    {
        int expected = Waiting;
        if (!slot.state.compare_exchange_strong(expected, Taken, std::memory_order_acquire))
            return false;
        if (slot.bytes) {
            // As QString::fromUtf8: a leading byte order mark is a letter of the text.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            const QChar *end = utf8.appendToBuffer(slot.text.data(), QByteArrayView(slot.bytes, qsizetype(slot.length)));
            slot.text.truncate(qsizetype(end - slot.text.constData()));
            // Letters of several bytes leave room unused.
            if (slot.text.size() < qsizetype(slot.length) / 4 * 3)
                slot.text.squeeze();
        } else {
            slot.text.clear();
        }
        slot.state.store(Done, std::memory_order_release);
        slot.state.notify_all();
        return true;
    }

    std::unique_ptr<Slot[]> m_slots;
    size_t m_count = 0;
    QHash<quint32, qsizetype> m_index;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace

struct KeyedUnarchiver::State
{
    // Where an entry of "$objects" is in decoding.
    enum Mark : uchar { Unread, Reading, Read };

    QHash<QString, Factory> factories;
    PlistPtr tree;
    // "$objects" by UID, indexed once: libplist finds an array element by
    // walking its list, which would make every reference cost the UID.
    std::vector<plist_t> objects;
    // Values of object dictionaries only: plain entries are made again at
    // each use, which costs no more than finding them.
    std::vector<uchar> marks;
    QHash<quint32, QVariant> decoded;
    // Declared after the tree, so it ends before the tree goes.
    LongTexts longTexts;
    plist_t top = nullptr;
    std::vector<plist_t> current;
    int depth = 0;
    bool failed = false;
    QString error;

    void fail(const QString &why)
    {
        if (!failed) {
            failed = true;
            error = why;
        }
    }

    quint64 objectCount() const { return objects.size(); }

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

    plist_t fields() const { return current.empty() ? top : current.back(); }

    plist_t field(const QString &key) const
    {
        plist_t dict = fields();
        if (!dict)
            return nullptr;
        return plist_dict_get_item(dict, escapedKey(key).constData());
    }

    // "$classname" of the object dictionary @p node, empty (and a failure) when broken.
    QString className(plist_t node)
    {
        plist_t classRef = plist_dict_get_item(node, "$class");
        if (!classRef || plist_get_node_type(classRef) != PLIST_UID) {
            fail(QStringLiteral("an object has no class reference"));
            return {};
        }
        uint64_t uid = 0;
        plist_get_uid_val(classRef, &uid);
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
        if (chain && plist_get_node_type(chain) != PLIST_ARRAY) {
            fail(QStringLiteral("class entry %1 is broken").arg(uid));
            return {};
        }
        uint64_t bytes = 0;
        plist_get_string_ptr(name, &bytes);
        if (bytes > uint64_t(kMaxClassNameBytes)) {
            fail(QStringLiteral("class entry %1 has a name longer than any class's").arg(uid));
            return {};
        }
        const QString text = stringOf(name);
        if (text.isEmpty())
            fail(QStringLiteral("class entry %1 has an empty name").arg(uid));
        return text;
    }

    // The UIDs of the array under @p key of an object dictionary.
    bool references(plist_t node, const char *key, std::vector<quint64> &out)
    {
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
        default:
            return {};
        }
    }
};

QVariant KeyedUnarchiver::State::resolve(quint64 uid, KeyedUnarchiver &coder)
{
    if (failed)
        return {};
    if (uid >= objectCount()) {
        fail(QStringLiteral("reference %1 out of range (%2 objects)").arg(uid).arg(objectCount()));
        return {};
    }
    if (uid == 0)
        return nullObject();
    const size_t index = size_t(uid);
    plist_t node = objects[index];
    if (marks[index] == Read) // read before, so neither too deep nor of a wrong kind
        return plist_get_node_type(node) == PLIST_DICT ? decoded.value(quint32(uid)) : plainEntry(quint32(uid), node);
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
        if (const QString *text = longTexts.text(uid))
            return *text;
        const QString text = stringOf(node);
        return text == QLatin1String("$null") ? nullObject() : QVariant(text);
    }
    return PropertyList::fromTree(node);
}

QVariant KeyedUnarchiver::State::decodeObjectDict(plist_t node, KeyedUnarchiver &coder)
{
    const QString name = className(node);
    if (failed)
        return {};
    if (name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray")
        || name == QLatin1String("NSSet") || name == QLatin1String("NSMutableSet")) {
        std::vector<quint64> refs;
        if (!references(node, "NS.objects", refs))
            return {};
        QVariantList list;
        list.reserve(qsizetype(refs.size()));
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
        qCWarning(lcKeyedArchive) << "class" << name << "is not allowed here; the object reads as null";
        return nullObject();
    }
    current.push_back(node);
    ArchivablePtr object;
    try {
        object = (*factory)(coder);
    } catch (...) {
        fail(QStringLiteral("reading an object of class %1 failed").arg(name));
    }
    current.pop_back();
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
    if (className.isEmpty() || !factory)
        return;
    d->factories.insert(className, std::move(factory));
}

QVariant KeyedUnarchiver::decodeRoot(const QByteArray &data)
{
    d->reset();
    d->failed = false;
    d->error.clear();

    auto bad = [this](const QString &why) {
        d->fail(why);
        qCWarning(lcKeyedArchive) << "archive not read:" << d->error;
        d->reset();
        return QVariant();
    };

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
        || stringOf(archiver) != QLatin1String(kArchiverName))
        return bad(QStringLiteral("\"$archiver\" is missing or unknown"));
    plist_t version = plist_dict_get_item(archive, "$version");
    if (!version || plist_get_node_type(version) != PLIST_UINT)
        return bad(QStringLiteral("\"$version\" is missing"));
    plist_t objects = plist_dict_get_item(archive, "$objects");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return bad(QStringLiteral("\"$objects\" is missing or not a list"));
    const uint32_t count = plist_array_get_size(objects);
    if (count == 0)
        return bad(QStringLiteral("\"$objects\" is empty"));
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
    d->top = top;
    d->longTexts.start(d->objects);
    uint64_t rootUid = 0;
    plist_get_uid_val(root, &rootUid);
    QVariant result = d->resolve(rootUid, *this);
    d->longTexts.stop();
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
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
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
        return value.toBool() ? 1.0 : 0.0;
    default:
        return defaultValue;
    }
}

QString KeyedUnarchiver::decodeString(const QString &key, const QString &defaultValue) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    return value.typeId() == QMetaType::QString ? value.toString() : defaultValue;
}

QByteArray KeyedUnarchiver::decodeData(const QString &key) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

ArchivablePtr KeyedUnarchiver::decodeObject(const QString &key) const
{
    const QVariant value = d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
    return isArchivable(value) ? value.value<ArchivablePtr>() : ArchivablePtr();
}

QVariant KeyedUnarchiver::decodeValue(const QString &key) const
{
    return d->valueOf(d->field(key), const_cast<KeyedUnarchiver &>(*this));
}
