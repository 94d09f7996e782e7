/*
 * Converts between QVariant values and libplist trees, and between those trees and XML or binary
 * property-list bytes. Reading goes through readInput, which caps the size, then parseTree, which
 * screens binary data with checkBinaryStructure or XML with checkXmlNesting before libplist parses
 * it, then fromTree. Writing goes through toTree, then writeTree. Each libplist parse or write
 * runs under CNumericLocale. Trees travel as PlistPtr, which frees them. The recursive converters
 * stop at kMaxDepth and report failures through an optional error string.
 */
#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <vector>

namespace {

// libplist formats and parses reals with the C library, which follows the
// process locale; a decimal comma would corrupt the XML.
class CNumericLocale
{
public:
    // The C locale object is created once per process and kept. uselocale switches only the
    // calling thread, and the thread's previous locale is saved for the destructor. If newlocale
    // fails, nothing is switched and m_previous stays null, so the destructor does nothing.
    CNumericLocale()
    {
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CNumericLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    // Copying is deleted so that the saved locale is restored only once.
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kPlistEpochOffset = 978307200;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString tooLargeError()
{
    return QStringLiteral("input larger than %1 bytes").arg(PropertyList::kMaxInputBytes);
}

// ---- Checks of binary input before libplist expands it ----------------------

quint64 readBigEndian(const uchar *p, int size)
{
    // Reads size bytes, most significant first, so bytes 01 02 give 258. Every caller passes a
    // size from 1 to 8, so the result fits.
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Binary property lists share objects by reference; libplist copies a shared
// object at every reference, so a few hundred bytes can ask for billions of
// nodes. Count the expanded tree (and its depth) before parsing.
bool checkBinaryStructure(const QByteArray &data, QString *error)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint64 length = quint64(data.size());
    // The eight bytes of the bplist00 header plus the fixed 32-byte trailer are the least a binary
    // list can hold.
    if (length < 8 + 32) {
        setError(error, QStringLiteral("binary property list too short"));
        return false;
    }
    const uchar *trailer = bytes + length - 32;
    // In the trailer, byte 6 is the width of each offset-table entry and byte 7 the width of each
    // object reference. Three 8-byte big-endian fields follow: the object count, the top object
    // index and the offset table's position.
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 topObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    // Every later read relies on these bounds. The offset table must lie between the header and
    // the trailer and hold objectCount entries. objectCount ≤ length keeps the three per-object
    // vectors below in proportion to the input size.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0
        || objectCount > length || topObject >= objectCount || tableOffset < 8 || tableOffset >= length - 32
        || objectCount > (length - 32 - tableOffset) / quint64(offsetSize)) {
        setError(error, QStringLiteral("binary property list trailer is damaged"));
        return false;
    }
    // Objects lie between the header and the offset table, so every object offset, and every byte
    // read while decoding, must stay below this.
    const quint64 objectAreaEnd = tableOffset;

    // Reads table entry index. Index < objectCount always fits in the table, by the trailer
    // checks. It is false when the offset points into the header or past the object area.
    auto objectOffset = [&](quint64 index, quint64 &offset) {
        offset = readBigEndian(bytes + tableOffset + index * quint64(offsetSize), offsetSize);
        return offset >= 8 && offset < objectAreaEnd;
    };

    // The references of a container object; false when they lie outside the data.
    auto childrenOf = [&](quint64 index, std::vector<quint64> &children) {
        children.clear();
        quint64 offset = 0;
        if (!objectOffset(index, offset))
            return false;
        const uchar marker = bytes[offset];
        const int type = marker >> 4;
        // Only arrays (0xA), sets (0xC) and dictionaries (0xD) hold references. Any other object
        // is a leaf with no children.
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        // The low nibble is the count, except 0xF, which means an integer object follows and holds
        // the count. Its marker 0x11 means 2 count bytes, so 0xAF 0x11 0x01 0x2C is an array of
        // 300.
        quint64 count = marker & 0x0F;
        quint64 pos = offset + 1;
        if (count == 0x0F) {
            if (pos >= objectAreaEnd || (bytes[pos] >> 4) != 0x1)
                return false;
            const int countSize = 1 << (bytes[pos] & 0x0F);
            if (countSize > 8 || pos + 1 + quint64(countSize) > objectAreaEnd)
                return false;
            count = readBigEndian(bytes + pos + 1, countSize);
            pos += 1 + quint64(countSize);
        }
        // A dictionary entry takes two references, so a dict of 3 entries reads 6.
        const quint64 refs = type == 0xD ? count * 2 : count;
        // Both bounds are checked before reserving. With count no larger than the data, count * 2
        // cannot overflow, and a forged count cannot ask for more references than the remaining
        // bytes hold.
        if (count > objectAreaEnd || refs > (objectAreaEnd - pos) / quint64(refSize))
            return false;
        children.reserve(size_t(refs));
        for (quint64 i = 0; i < refs; ++i) {
            const quint64 child = readBigEndian(bytes + pos + i * quint64(refSize), refSize);
            // Each reference must name an existing object, because the index later addresses the
            // per-object vectors.
            if (child >= objectCount)
                return false;
            children.push_back(child);
        }
        return true;
    };

    // Iterative depth-first walk with memoised subtree sizes; a reference back
    // to an object on the current path is a cycle.
    enum : uchar { Unseen, OnPath, Done };
    // Parallel arrays indexed by object number: walk state, expanded node count of the subtree,
    // and its height.
    std::vector<uchar> state(size_t(objectCount), Unseen);
    std::vector<qint64> expanded(size_t(objectCount), 0);
    std::vector<int> depth(size_t(objectCount), 0);
    struct Frame
    {
        quint64 index;
        std::vector<quint64> children;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    std::vector<quint64> children;
    // Children are collected before the object is marked, so an object whose data is out of bounds
    // never goes on the path. The shared children vector is copied into the frame.
    auto push = [&](quint64 index) {
        if (!childrenOf(index, children))
            return false;
        state[size_t(index)] = OnPath;
        stack.push_back(Frame{index, children, 0});
        return true;
    };
    if (!push(topObject)) {
        setError(error, QStringLiteral("binary property list refers outside its data"));
        return false;
    }
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.children.size()) {
            const quint64 child = frame.children[frame.next++];
            // A child still on the path would contain itself, so copying it at every reference
            // would never end.
            if (state[size_t(child)] == OnPath) {
                setError(error, QStringLiteral("binary property list contains itself"));
                return false;
            }
            // A Done child is not walked again. Its memoised size is added when this frame
            // finishes, once per reference.
            if (state[size_t(child)] == Unseen) {
                // The stack holds the current path, so its size is the depth the child would
                // reach.
                if (int(stack.size()) >= PropertyList::kMaxDepth) {
                    setError(error, QStringLiteral("binary property list nests too deeply"));
                    return false;
                }
                if (!push(child)) {
                    setError(error, QStringLiteral("binary property list refers outside its data"));
                    return false;
                }
            }
            continue;
        }
        // All children are finished. The node counts itself plus each child's expanded size, once
        // per reference. If A refers to B twice and B refers to leaf C twice, B expands to 3 and A
        // to 1 + 3 + 3 = 7. The sum is checked after each addition, and each addend is at most
        // kMaxNodes, so it cannot overflow.
        qint64 total = 1;
        int deepest = 0;
        for (quint64 child : frame.children) {
            total += expanded[size_t(child)];
            deepest = std::max(deepest, depth[size_t(child)]);
            if (total > PropertyList::kMaxNodes) {
                setError(error, QStringLiteral("binary property list expands to too many objects"));
                return false;
            }
        }
        // This catches heights reached through subtrees already Done, which the stack-size check
        // before a push cannot see.
        if (deepest + 1 > PropertyList::kMaxDepth) {
            setError(error, QStringLiteral("binary property list nests too deeply"));
            return false;
        }
        expanded[size_t(frame.index)] = total;
        depth[size_t(frame.index)] = deepest + 1;
        state[size_t(frame.index)] = Done;
        stack.pop_back();
    }
    return true;
}

// libplist's XML reader recurses once per open container, so a file of
// nothing but "<array>" tags would exhaust the stack. Count the nesting first;
// text that merely looks like a tag (inside comments) only makes this stricter.
bool checkXmlNesting(const QByteArray &data, QString *error)
{
    // Scans from '<' to '<' with memchr. Only array and dict tags change the count; other tags and
    // text are skipped.
    int depth = 0;
    const char *p = data.constData();
    const char *end = p + data.size();
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        ++p;
        if (p >= end)
            break;
        const bool closing = *p == '/';
        const char *name = closing ? p + 1 : p;
        const auto startsWith = [&](const char *word) {
            const size_t n = std::strlen(word);
            if (size_t(end - name) < n || std::memcmp(name, word, n) != 0)
                return false;
            // The name must end at a delimiter, so <dictionary> or <arrays> is not counted. A name
            // that runs to the end of the data counts as ended.
            const char next = name + n < end ? name[n] : '>';
            return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
        };
        if (!startsWith("array") && !startsWith("dict"))
            continue;
        // Without a closing '>' the tag is unfinished. The scan stops and accepts what it has
        // counted.
        const char *close = static_cast<const char *>(std::memchr(name, '>', size_t(end - name)));
        if (!close)
            break;
        if (closing) {
            --depth;
        } else if (close[-1] != '/') {
            if (++depth > PropertyList::kMaxDepth) {
                setError(error, QStringLiteral("property list nests too deeply"));
                return false;
            }
        }
        // The scan resumes at the tag's '>', so a '<' inside its attributes is not read as a new
        // tag.
        p = close;
    }
    return true;
}

// ---- QVariant to tree -------------------------------------------------------

plist_t toNode(const QVariant &value, int depth, QString *error)
{
    // Refusing past kMaxDepth bounds the recursion for values built in memory, just as the input
    // checks do for parsed data.
    if (depth > PropertyList::kMaxDepth) {
        setError(error, QStringLiteral("value nests too deeply"));
        return nullptr;
    }
    const int id = value.typeId();
    if (id == QMetaType::Bool)
        return plist_new_bool(value.toBool() ? 1 : 0);
    if (PropertyList::isIntegerType(id)) {
        if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
            // Unsigned values above the qint64 maximum are refused, because they would come back
            // negative.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
                setError(error, QStringLiteral("unsigned number beyond the 64-bit signed range"));
                return nullptr;
            }
        }
        // The value is stored as the 64-bit pattern of its signed value. So -1 becomes
        // 0xFFFFFFFFFFFFFFFF, and fromNode, reading it as qint64, returns -1.
        return plist_new_uint(quint64(value.toLongLong()));
    }
    if (id == QMetaType::Double || id == QMetaType::Float)
        return plist_new_real(value.toDouble());
    if (id == QMetaType::QString) {
        // The library takes texts as C strings: a NUL would end the text there.
        const QByteArray text = value.toString().toUtf8();
        if (text.contains('\0')) {
            setError(error, QStringLiteral("a text holds a NUL character"));
            return nullptr;
        }
        return plist_new_string(text.constData());
    }
    if (id == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), quint64(bytes.size()));
    }
    if (id == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        if (!when.isValid()) {
            setError(error, QStringLiteral("invalid date"));
            return nullptr;
        }
        // Shifts to the 2001 epoch in milliseconds, then splits into seconds rounded toward minus
        // infinity and a non-negative remainder. ms = -1500 gives sec = -2 and usec = 500000.
        const qint64 ms = when.toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const qint64 usec = (ms - sec * 1000) * 1000;
        // The library keeps seconds as int32_t, so dates more than about 68 years from 2001 are
        // refused rather than wrapped.
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) {
            setError(error, QStringLiteral("date out of range"));
            return nullptr;
        }
        return plist_new_date(int32_t(sec), int32_t(usec));
    }
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
        plist_t array = plist_new_array();
        // A QStringList converts to a list of string variants, so it takes the same path as a
        // QVariantList.
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            plist_t child = toNode(item, depth + 1, error);
            if (!child) {
                // Freeing the container also frees the children already appended to it.
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    if (id == QMetaType::QVariantMap || id == QMetaType::QVariantHash) {
        plist_t dict = plist_new_dict();
        // A QVariantHash is converted to a map here, so its keys are written in sorted order.
        const QVariantMap items = value.toMap();
        for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
            const QByteArray key = it.key().toUtf8();
            if (key.contains('\0')) {
                setError(error, QStringLiteral("a key holds a NUL character"));
                plist_free(dict);
                return nullptr;
            }
            plist_t child = toNode(it.value(), depth + 1, error);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, key.constData(), child);
        }
        return dict;
    }
    // Any other type, including an invalid variant, has no form; the type name goes into the
    // message.
    setError(error, QStringLiteral("no property-list form for a value of type %1")
                        .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid")));
    return nullptr;
}

// ---- Tree to QVariant -------------------------------------------------------

QVariant fromNode(plist_t node, int depth, QString *error)
{
    // An invalid QVariant signals failure throughout. Every successful branch returns a valid one,
    // even an empty list or map.
    if (!node) {
        setError(error, QStringLiteral("missing node"));
        return {};
    }
    if (depth > PropertyList::kMaxDepth) {
        setError(error, QStringLiteral("property list nests too deeply"));
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        // The unsigned value is read as signed, which undoes toNode's storage of negatives. Values
        // within 32 bits come back as int.
        const auto v = qint64(raw);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        // The length is passed explicitly, and a null pointer yields an empty text.
        return QVariant(QString::fromUtf8(text ? text : "", text ? qsizetype(length) : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes ? bytes : "", bytes ? qsizetype(length) : 0));
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Microseconds are truncated to milliseconds. sec 0 and usec 500000 give 978307200500 ms,
        // that is 2001-01-01 00:00:00.500 UTC.
        const qint64 ms = (qint64(sec) + kPlistEpochOffset) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return QVariantMap{{QStringLiteral("CF$UID"), QVariant(qulonglong(uid))}};
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(qsizetype(count));
        for (uint32_t i = 0; i < count; ++i) {
            QVariant item = fromNode(plist_array_get_item(node, i), depth + 1, error);
            // One failing item fails the whole list; the failing call has already set the error.
            if (!item.isValid())
                return {};
            list.append(item);
        }
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return map;
        for (;;) {
            char *key = nullptr;
            plist_t child = nullptr;
            // Iteration ends when no child comes back. The key the library allocates is freed on
            // every step, including the last.
            plist_dict_next_item(node, iter, &key, &child);
            if (!child) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key ? key : "");
            std::free(key);
            QVariant item = fromNode(child, depth + 1, error);
            if (!item.isValid()) {
                // The iterator is freed on this failure exit as well as after the loop.
                std::free(iter);
                return {};
            }
            map.insert(name, item);
        }
        std::free(iter);
        return map;
    }
    default:
        setError(error, QStringLiteral("unknown property-list node"));
        return {};
    }
}

} // namespace

bool PropertyList::canRepresent(const QVariant &value)
{
    // Builds the whole tree and throws it away, so this costs as much as toTree.
    PlistPtr tree(toNode(value, 0, nullptr));
    return tree != nullptr;
}

PlistPtr PropertyList::toTree(const QVariant &value, QString *error)
{
    return PlistPtr(toNode(value, 0, error));
}

QVariant PropertyList::fromTree(plist_t node, QString *error)
{
    return fromNode(node, 0, error);
}

QByteArray PropertyList::writeTree(plist_t node, Format format)
{
    if (!node)
        return {};
    // Held through the write so that reals are written with a decimal point; restored when the
    // function returns.
    CNumericLocale cLocale;
    char *out = nullptr;
    uint32_t length = 0;
    QByteArray result;
    if (format == Format::Xml) {
        plist_to_xml(node, &out, &length);
        // The library's buffer is copied, then freed with the matching libplist call. A failed
        // write leaves out null and the result empty.
        if (out)
            result = QByteArray(out, qsizetype(length));
        plist_to_xml_free(out);
    } else {
        plist_to_bin(node, &out, &length);
        if (out)
            result = QByteArray(out, qsizetype(length));
        plist_to_bin_free(out);
    }
    return result;
}

QByteArray PropertyList::serialize(const QVariant &value, Format format, QString *error)
{
    PlistPtr tree = toTree(value, error);
    if (!tree)
        return {};
    QByteArray bytes = writeTree(tree.get(), format);
    // writeTree returns empty when libplist produced nothing, so an empty result counts as a write
    // failure.
    if (bytes.isEmpty())
        setError(error, QStringLiteral("property list could not be written"));
    return bytes;
}

QByteArray PropertyList::readInput(QIODevice &device, QString *error)
{
    // A file says its size: it is read in one go at that size. What a device
    // of unknown size (or a file that grew meanwhile) gives beyond it comes in
    // small pieces, counted against the limit before they are kept.
    const qint64 expected = device.isSequential() ? 0 : std::max<qint64>(0, device.size() - device.pos());
    if (expected > kMaxInputBytes) {
        setError(error, tooLargeError());
        return {};
    }
    QByteArray bytes;
    if (expected > 0) {
        bytes.resize(qsizetype(expected));
        const qint64 read = device.read(bytes.data(), expected);
        bytes.resize(qsizetype(std::max<qint64>(0, read)));
        // A short read means end of data or failure. What came so far is returned with no error.
        if (read < expected)
            return bytes;
    }
    // Each 16 KiB piece is counted against the limit before it is appended, so the array never
    // exceeds kMaxInputBytes.
    char piece[16 * 1024];
    for (;;) {
        const qint64 read = device.read(piece, qint64(sizeof piece));
        // Zero means end of data and a negative value a read error; both return what was read.
        if (read <= 0)
            return bytes;
        if (bytes.size() + read > kMaxInputBytes) {
            setError(error, tooLargeError());
            return {};
        }
        bytes.append(piece, qsizetype(read));
    }
}

PlistPtr PropertyList::parseTree(const QByteArray &data, QString *error)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("empty input"));
        return nullptr;
    }
    if (data.size() > kMaxInputBytes) {
        setError(error, tooLargeError());
        return nullptr;
    }
    // The bplist00 magic selects binary. Anything else must start with '<' after leading
    // whitespace.
    const bool binary = data.startsWith("bplist00");
    if (binary && !checkBinaryStructure(data, error))
        return nullptr;
    if (!binary && !data.trimmed().startsWith('<')) {
        setError(error, QStringLiteral("not a property list"));
        return nullptr;
    }
    if (!binary && !checkXmlNesting(data, error))
        return nullptr;
    CNumericLocale cLocale;
    plist_t root = nullptr;
    // Both casts to uint32_t keep the size, because data is at most kMaxInputBytes (256 MiB).
    if (binary)
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    // A null root means libplist rejected the data.
    if (!root) {
        setError(error, QStringLiteral("malformed property list"));
        return nullptr;
    }
    return PlistPtr(root);
}

QVariant PropertyList::parse(const QByteArray &data, QString *error)
{
    PlistPtr tree = parseTree(data, error);
    if (!tree)
        return {};
    // Either step may set the error; the tree is freed when this returns.
    return fromTree(tree.get(), error);
}

bool PropertyList::isIntegerType(int metaTypeId)
{
    // Char, SChar and UChar count as integers, so a char variant is written as a number.
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
