/*
 * Tests a keyed archiver and unarchiver that store values and Archivable objects in a binary
 * property list laid out as the platform's keyed archive: a $objects array with "$null" at entry
 * 0, UID references to objects and class entries, and the root under $top. TestClip has one field
 * of each kind and a decode factory. RawArchive and handWrittenBinaryPlist build broken archives
 * entry by entry or byte by byte, and ShapeWriter prints decoded values with object identity.
 * Tests cover round trips, sharing, cycles and unknown classes reading as null, refusals and their
 * messages, the kMaxDepth limit and random mutation.
 */
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"

#include "TestSupport/TestEnvironment.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// An object with one field of every kind, and a child.
class TestClip : public Archivable
{
public:
    QString name;
    double duration = 0;
    // makeClip sets this to -2^40 (-1099511627776), a value no 32-bit integer holds, so any
    // narrowing on the way through the archive would change it.
    qint64 count = 0;
    bool enabled = false;
    // makeClip puts a NUL byte first, so the data must travel by its length rather than as a
    // terminated string.
    QByteArray payload;
    // May hold another TestClip, an OtherThing, the clip itself or nothing. decode reads it back
    // through decodeObject, which the tests expect to yield null for unregistered classes and for
    // references back into an object still being read.
    ArchivablePtr child;
    QVariantList tags;
    QVariantMap extra;
    // Kept under the key "$class", the key the archive's object entries use for their class
    // reference; makeClip fills it with "dollar".
    QString dollar;

    // The text stored as $classname in this object's class entry. registerTestClasses registers
    // decode under the same text, so the two must stay equal or clips read back as null.
    QString archiveClassName() const override { return QStringLiteral("TestClip"); }

    // Writes each field under a fixed key that decode reads with the getter of the same kind; a
    // key renamed on one side only is not found on the other.
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeString(QStringLiteral("name"), name);
        coder.encodeDouble(QStringLiteral("duration"), duration);
        coder.encodeInt(QStringLiteral("count"), count);
        coder.encodeBool(QStringLiteral("enabled"), enabled);
        coder.encodeData(QStringLiteral("payload"), payload);
        coder.encodeObject(QStringLiteral("child"), child);
        coder.encodeValue(QStringLiteral("tags"), tags);
        coder.encodeValue(QStringLiteral("extra"), extra);
        // Must not clash with the archive's own "$class" entry.
        coder.encodeString(QStringLiteral("$class"), dollar);
    }

    // The factory the unarchiver calls for a "TestClip" entry. While it runs, each getter reads
    // the fields of that entry rather than the archive's top level, so decode needs no reference
    // to its own position.
    static ArchivablePtr decode(KeyedUnarchiver &coder)
    {
        auto clip = std::make_shared<TestClip>();
        clip->name = coder.decodeString(QStringLiteral("name"));
        clip->duration = coder.decodeDouble(QStringLiteral("duration"));
        clip->count = coder.decodeInt(QStringLiteral("count"));
        clip->enabled = coder.decodeBool(QStringLiteral("enabled"));
        clip->payload = coder.decodeData(QStringLiteral("payload"));
        clip->child = coder.decodeObject(QStringLiteral("child"));
        // decodeValue hands back a QVariant, and toList and toMap turn a missing or mismatched
        // field into an empty list or map rather than failing.
        clip->tags = coder.decodeValue(QStringLiteral("tags")).toList();
        clip->extra = coder.decodeValue(QStringLiteral("extra")).toMap();
        // Must come back as the stored text "dollar", not as the class reference kept under the
        // same key in the raw entry.
        clip->dollar = coder.decodeString(QStringLiteral("$class"));
        return clip;
    }
};

// Has no decode function of its own, so it reads back as a null ArchivablePtr unless a test
// registers a factory for "OtherThing", as typedObjectLookUp does.
class OtherThing : public Archivable
{
public:
    QString archiveClassName() const override { return QStringLiteral("OtherThing"); }
    // The single field x = 1 is what typedObjectLookUp's factory checks before building an
    // OtherThing.
    void encodeWithCoder(KeyedArchiver &coder) const override { coder.encodeInt(QStringLiteral("x"), 1); }
};

// Fills every field with a fixed value so round trips can be checked field by field. The child
// stays empty for the caller to set, which lets tests build chains, shared children and cycles.
std::shared_ptr<TestClip> makeClip(const QString &name)
{
    auto clip = std::make_shared<TestClip>();
    clip->name = name;
    clip->duration = 2.5;
    clip->count = -(qint64(1) << 40);
    clip->enabled = true;
    // The explicit length keeps the leading NUL byte, where the plain string constructor would
    // stop.
    clip->payload = QByteArray("\x00\x01\x02", 3);
    // Mixed kinds inside tags and extra check that nested plain values keep their kinds inside an
    // object's fields.
    clip->tags = {1, QStringLiteral("t"), false};
    clip->extra = {{QStringLiteral("k"), 0.5}};
    clip->dollar = QStringLiteral("dollar");
    return clip;
}

// Stores the clip as an ArchivablePtr. A variant of std::shared_ptr<TestClip> has another meta
// type, which ShapeWriter::describe would not treat as an object.
QVariant wrap(const std::shared_ptr<TestClip> &clip)
{
    return QVariant::fromValue<ArchivablePtr>(clip);
}

// Yields null when the variant holds no ArchivablePtr, holds a null one, or holds an object of
// another class, so tests can QVERIFY the result directly.
std::shared_ptr<TestClip> clipOf(const QVariant &value)
{
    return std::dynamic_pointer_cast<TestClip>(value.value<ArchivablePtr>());
}

// Registers only TestClip; leaving OtherThing out lets tests see how an unregistered class reads.
void registerTestClasses(KeyedUnarchiver &unarchiver)
{
    unarchiver.registerClass(QStringLiteral("TestClip"), &TestClip::decode);
}

// Builds archives entry by entry, for the faults an honest writer never makes.
class RawArchive
{
public:
    // Entry 0 is the "$null" string that UID 0 refers to, so the first entry a test adds gets UID
    // 1; addClass right after construction, for example, returns 1.
    RawArchive() { add(plist_new_string("$null")); }

    // Appends @p node, which the objects array then owns, and returns its index, the UID other
    // entries use to refer to it. m_count mirrors the array length, so the index needs no lookup.
    quint64 add(plist_t node)
    {
        plist_array_append_item(m_objects.get(), node);
        return m_count++;
    }
    // A class entry with $classname and a $classes chain listing only the name itself; the
    // returned UID is what RawArchive::object takes.
    quint64 addClass(const char *name)
    {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(name));
        plist_t chain = plist_new_array();
        plist_array_append_item(chain, plist_new_string(name));
        plist_dict_set_item(dict, "$classes", chain);
        return add(dict);
    }
    // A plain array of UID nodes, the form NS.objects and NS.keys take; the caller owns it until
    // it is set into a dictionary. Reference values are not checked here, so tests can point them
    // out of range.
    static plist_t uids(std::initializer_list<quint64> refs)
    {
        plist_t list = plist_new_array();
        for (quint64 ref : refs)
            plist_array_append_item(list, plist_new_uid(ref));
        return list;
    }
    // An object entry holding only its $class reference; callers add the fields, and @p classUid
    // may point anywhere, including at the entry itself.
    static plist_t object(quint64 classUid)
    {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$class", plist_new_uid(classUid));
        return dict;
    }
    // Borrows the entry at @p index; the node stays owned by the objects array.
    plist_t at(quint64 index) { return plist_array_get_item(m_objects.get(), uint32_t(index)); }

    // Takes ownership of @p node, which need not be a UID, so tests can give the root a wrong
    // kind; bytes copies it and the destructor frees it.
    void setRoot(plist_t node) { m_root = node; }
    void setRootUid(quint64 uid) { m_root = plist_new_uid(uid); }

    // Builds a fresh top-level dictionary on each call and copies the root and the objects into
    // it, so one RawArchive can yield several archives, as the two archiver-name rows do. A null
    // @p archiver leaves $archiver out, and no root leaves "root" out of $top.
    QByteArray bytes(const char *archiver = "NSKeyedArchiver") const
    {
        PlistPtr archive(plist_new_dict());
        // 100000 is the $version that archiveHasThePlatformLayout expects from KeyedArchiver's own
        // output.
        plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
        if (archiver)
            plist_dict_set_item(archive.get(), "$archiver", plist_new_string(archiver));
        plist_t top = plist_new_dict();
        if (m_root)
            plist_dict_set_item(top, "root", plist_copy(m_root));
        plist_dict_set_item(archive.get(), "$top", top);
        plist_dict_set_item(archive.get(), "$objects", plist_copy(m_objects.get()));
        return PropertyList::writeTree(archive.get(), PropertyList::Format::Binary);
    }

    // m_root is not part of m_objects and bytes only copies it, so it is freed here.
    ~RawArchive()
    {
        if (m_root)
            plist_free(m_root);
    }

private:
    PlistPtr m_objects{plist_new_array()};
    // Equals the number of entries in m_objects; it is 1 once the constructor has added "$null".
    quint64 m_count = 0;
    // Null until a test sets a root; bytes then writes $top without a "root" key.
    plist_t m_root = nullptr;
};

// A binary property list written by hand: @p objects are the encoded objects,
// references one byte wide, offsets two bytes wide.
QByteArray handWrittenBinaryPlist(const QList<QByteArray> &objects, quint64 topObject)
{
    // The 8-byte magic. Offsets below count from the start of the data, so the first object sits
    // at offset 8.
    QByteArray out("bplist00");
    QList<quint16> offsets;
    for (const QByteArray &object : objects) {
        // Offsets are two bytes wide, so the objects must end within the first 64 KiB; the rows
        // using this write a few hundred bytes at most.
        offsets.append(quint16(out.size()));
        out += object;
    }
    const quint64 tableOffset = quint64(out.size());
    // The offset table: one big-endian two-byte offset per object, in object order, starting right
    // after the last object.
    for (quint16 offset : offsets) {
        out += char(offset >> 8);
        out += char(offset & 0xFF);
    }
    // The 32-byte trailer. Bytes 6 and 7 give the offset width (2) and the reference width (1).
    // Then three big-endian 8-byte fields, at 8, 16 and 24, hold the object count, the top
    // object's index and the offset table's position.
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 1;
    // Writes @p v big-endian into trailer[at..at+7], lowest byte last: put64(8, 61) leaves 0x3D in
    // trailer[15] and zeros before it.
    auto put64 = [&trailer](int at, quint64 v) {
        for (int i = 7; i >= 0; --i, v >>= 8)
            trailer[at + i] = char(v & 0xFF);
    };
    put64(8, quint64(objects.size()));
    put64(16, topObject);
    put64(24, tableOffset);
    return out + trailer;
}

// A known-good archive used as the base for truncation, the independent reader check and random
// mutation. Its root is a dictionary with an integer, a list holding a clip whose child is also
// listed on its own, a text, and a nested list of double, bool and data.
QByteArray validRichArchive()
{
    auto shared = makeClip(QStringLiteral("shared"));
    auto parent = makeClip(QStringLiteral("parent"));
    // The shared clip appears both as parent's child and directly in the list, so the archive
    // carries a repeated object reference.
    parent->child = shared;
    const QVariantMap root{
        {QStringLiteral("archiveRatio"), 2},
        {QStringLiteral("archiveList"), QVariantList{wrap(parent), wrap(shared), QStringLiteral("text")}},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("l"), QVariantList{1.5, true, QByteArray("d")}}}},
    };
    return KeyedArchiver::archivedDataWithRootObject(root);
}

// A decoded value as text, with the identity of objects shown: the first
// sighting of an object is "clip(NAME)#N{...}", later ones "@N".
class ShapeWriter
{
public:
    // Prints @p value recursively. Labels are handed out in depth-first order of first sighting
    // and kept in m_labels across calls, so numbering starts at 1 only in a fresh ShapeWriter.
    QString describe(const QVariant &value)
    {
        if (!value.isValid())
            return QStringLiteral("invalid");
        // Objects are recognised only by the ArchivablePtr meta type; a null one prints as "null"
        // and takes no label.
        if (value.metaType() == QMetaType::fromType<ArchivablePtr>()) {
            const ArchivablePtr object = value.value<ArchivablePtr>();
            if (!object)
                return QStringLiteral("null");
            // Identity is the raw object address, so two decoded references share a label only
            // when they point to the same instance.
            const auto seen = m_labels.constFind(object.get());
            if (seen != m_labels.constEnd())
                return QStringLiteral("@%1").arg(*seen);
            // Labels count from 1. The label is stored before the fields are printed, so a child
            // that leads back to this object prints "@N" instead of recursing without end.
            const int label = int(m_labels.size()) + 1;
            m_labels.insert(object.get(), label);
            const auto clip = std::dynamic_pointer_cast<TestClip>(object);
            // Objects of other classes still take a label, which later numbers count, but print no
            // fields.
            if (!clip)
                return QStringLiteral("object#%1").arg(label);
            // The child is wrapped as an ArchivablePtr variant and goes back through the object
            // branch, so a missing child prints "null" and a repeated one "@N".
            QString text = QStringLiteral("clip(%1)#%2{child:%3").arg(clip->name).arg(label).arg(describe(QVariant::fromValue(clip->child)));
            // Tags are printed only when present, which keeps most expected strings down to name
            // and child.
            if (!clip->tags.isEmpty())
                text += QStringLiteral(",tags:") + describe(clip->tags);
            return text + QLatin1Char('}');
        }
        if (value.metaType() == QMetaType::fromType<QVariantList>()) {
            QStringList parts;
            for (const QVariant &item : value.toList())
                parts.append(describe(item));
            return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
            QStringList parts;
            const QVariantMap map = value.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                parts.append(it.key() + QLatin1Char(':') + describe(it.value()));
            return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        // Texts are quoted to tell them apart from numbers and booleans, which fall through to
        // QVariant::toString: 7 prints 7 and true prints true.
        if (value.metaType() == QMetaType::fromType<QString>())
            return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
        return value.toString();
    }

private:
    // Maps object address to label and grows for the writer's whole lifetime.
    QHash<const void *, int> m_labels;
};

// A TestClip entry whose "name" and "child" refer to @p name and @p child (no child when negative).
plist_t rawClip(quint64 cls, quint64 name, qint64 child = -1)
{
    // Name and child are UID references, so a test can point them at any entry. Child 0 refers to
    // the "$null" entry, and a negative child leaves the key out.
    plist_t clip = RawArchive::object(cls);
    plist_dict_set_item(clip, "name", plist_new_uid(name));
    if (child >= 0)
        plist_dict_set_item(clip, "child", plist_new_uid(quint64(child)));
    return clip;
}

// A chain of @p levels lists, each holding the next, around the text "leaf".
QByteArray nestedLists(int levels)
{
    // Layout for levels = 2: class at 1, placeholder at 2, lists at 3 and 4 (3 holds 4, and 4
    // holds 5), the leaf at 5 and the root at 3. The placeholder only takes up index 2.
    RawArchive a;
    const quint64 cls = a.addClass("NSArray");
    const quint64 first = a.add(plist_new_string("placeholder"));
    for (int i = 0; i < levels; ++i) {
        plist_t array = RawArchive::object(cls);
        // List i sits at first + 1 + i and refers to the index after it, so the last list refers
        // to first + levels + 1, where the leaf is added after the loop.
        plist_dict_set_item(array, "NS.objects", RawArchive::uids({first + quint64(i) + 2}));
        a.add(array);
    }
    a.add(plist_new_string("leaf"));
    // The root is the outermost list, the first one added.
    a.setRootUid(first + 1);
    return a.bytes();
}

} // namespace

class KeyedArchiverTest : public QObject
{
    Q_OBJECT

private slots:
    // Rows pair a value with what must come back. Only the string list differs: it returns as a
    // QVariantList of texts.
    void plainValuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        auto same = [](const char *tag, const QVariant &v) { QTest::newRow(tag) << v << v; };
        same("text", QStringLiteral("hello"));
        same("empty text", QString(""));
        // Includes a character outside the Basic Multilingual Plane, which QString holds as a
        // surrogate pair.
        same("unicode text", QStringLiteral("été 日本 \U0001F600"));
        same("data", QByteArray("\x00\xff\x10", 3));
        same("empty data", QByteArray(""));
        same("integer", 42);
        // -2^50 held as qlonglong. Because typeId is compared too, this must come back as
        // qlonglong while the integer row's 42 must come back as int.
        same("negative 64-bit", qlonglong(-(qint64(1) << 50)));
        same("double", 0.1);
        same("bool", true);
        same("empty list", QVariantList());
        same("empty map", QVariantMap());
        same("mixed list", QVariantList{1, QStringLiteral("two"), 3.5, false, QByteArray("x")});
        same("nested list", QVariantList{QVariantList{QVariantList{1}}, QVariantList{}});
        same("map", (QVariantMap{{QStringLiteral("archiveRatio"), 0}, {QStringLiteral("b"), QStringLiteral("c")}}));
        same("nested map", (QVariantMap{{QStringLiteral("m"), QVariantMap{{QStringLiteral("x"), QVariantList{true}}}}}));
        same("repeated texts", (QVariantList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}));
        // Keys that look like the archive's own "$class" keys must stay plain map keys.
        same("keys beginning with $", (QVariantMap{{QStringLiteral("$class"), 1}, {QStringLiteral("$$x"), 2}}));
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("/a.ve"), QStringLiteral("/b.ve")})
                                     << QVariant(QVariantList{QStringLiteral("/a.ve"), QStringLiteral("/b.ve")});
    }

    // Each row is written with the static helper and read with a fresh unarchiver. Comparing
    // typeId as well as value catches a number that returns with another width or kind.
    void plainValuesRoundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(value);
        QVERIFY(archive.startsWith("bplist00"));
        KeyedUnarchiver unarchiver;
        const QVariant decoded = unarchiver.decodeRoot(archive);
        QVERIFY2(decoded.isValid(), qPrintable(unarchiver.errorString()));
        QCOMPARE(decoded, expected);
        QCOMPARE(decoded.typeId(), expected.typeId());
    }

    // Reads the archive with the generic PropertyList parser, apart from KeyedUnarchiver, and
    // walks from $top's root through the root object to its class entry.
    void archiveHasThePlatformLayout()
    {
        const QByteArray archive =
            KeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("x"), wrap(makeClip("c"))});
        const QVariantMap tree = PropertyList::parse(archive).toMap();
        QCOMPARE(tree.value(QStringLiteral("$archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
        QCOMPARE(tree.value(QStringLiteral("$version")).toInt(), 100000);
        const QVariantList objects = tree.value(QStringLiteral("$objects")).toList();
        QCOMPARE(objects.value(0).toString(), QStringLiteral("$null"));
        // UIDs read as {"CF$UID": n} through the generic reader.
        const QVariantMap rootRef = tree.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")).toMap();
        QVERIFY(rootRef.contains(QStringLiteral("CF$UID")));
        // The UID number indexes $objects directly, so the root entry is objects[n].
        const QVariantMap root = objects.value(rootRef.value(QStringLiteral("CF$UID")).toInt()).toMap();
        QVERIFY(root.contains(QStringLiteral("NS.objects")));
        // A list root is stored as an object whose $class refers to an NSArray class entry.
        const int classIndex = root.value(QStringLiteral("$class")).toMap().value(QStringLiteral("CF$UID")).toInt();
        const QVariantMap classEntry = objects.value(classIndex).toMap();
        QCOMPARE(classEntry.value(QStringLiteral("$classname")).toString(), QStringLiteral("NSArray"));
        QVERIFY(classEntry.value(QStringLiteral("$classes")).toList().contains(QStringLiteral("NSArray")));
        QStringList classNames;
        for (const QVariant &entry : objects)
            classNames << entry.toMap().value(QStringLiteral("$classname")).toString();
        // The clip inside the list must have left its own class entry among the objects.
        QVERIFY(classNames.contains(QStringLiteral("TestClip")));
        // The texts are entries of their own, found once.
        QCOMPARE(objects.count(QStringLiteral("x")), 1);
    }

    // Hands validRichArchive to Python's plistlib as a second, unrelated reader. The test is
    // skipped rather than failed when python3 or plistlib is missing.
    void independentReaderAcceptsTheArchive()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import plistlib")});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            QSKIP("python3 has no plistlib");
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(validRichArchive());
        // The temporary file stays open, so the bytes are flushed for the Python process to read
        // them from disk.
        file.flush();
        // The root is a QVariantMap, hence the NSDictionary class; every key and value reference
        // must be a UID below the object count.
        const QString script = QStringLiteral(
            "import plistlib, sys\n"
            "d = plistlib.load(open(sys.argv[1], 'rb'), fmt=plistlib.FMT_BINARY)\n"
            "o = d['$objects']\n"
            "assert d['$archiver'] == 'NSKeyedArchiver' and d['$version'] == 100000\n"
            "assert o[0] == '$null' and isinstance(d['$top']['root'], plistlib.UID)\n"
            "r = o[d['$top']['root'].data]\n"
            "assert o[r['$class'].data]['$classname'] == 'NSDictionary'\n"
            "assert all(isinstance(u, plistlib.UID) and u.data < len(o) for u in r['NS.keys'] + r['NS.objects'])\n"
            "print('ok')\n");
        QProcess check;
        // With -c the script comes first and the file name becomes sys.argv[1]; a failed assert
        // exits non-zero with its message on stderr.
        check.start(python, {QStringLiteral("-c"), script, file.fileName()});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        QCOMPARE(check.readAllStandardOutput().trimmed(), QByteArray("ok"));
    }

    // Nests one clip in another so fields are checked both on the root object and on a child
    // reached through decodeObject. The inner clip's own child was never set and must stay null.
    void objectsRoundTripWithEveryFieldKind()
    {
        auto clip = makeClip(QStringLiteral("outer"));
        clip->child = makeClip(QStringLiteral("inner"));
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const QVariant decoded = unarchiver.decodeRoot(KeyedArchiver::archivedDataWithRootObject(wrap(clip)));
        QVERIFY2(decoded.isValid(), qPrintable(unarchiver.errorString()));
        const auto outer = clipOf(decoded);
        QVERIFY(outer);
        QCOMPARE(outer->name, QStringLiteral("outer"));
        QCOMPARE(outer->duration, 2.5);
        QCOMPARE(outer->count, -(qint64(1) << 40));
        QCOMPARE(outer->enabled, true);
        QCOMPARE(outer->payload, QByteArray("\x00\x01\x02", 3));
        QCOMPARE(outer->tags, (QVariantList{1, QStringLiteral("t"), false}));
        QCOMPARE(outer->extra, (QVariantMap{{QStringLiteral("k"), 0.5}}));
        QCOMPARE(outer->dollar, QStringLiteral("dollar"));
        const auto inner = std::dynamic_pointer_cast<TestClip>(outer->child);
        QVERIFY(inner);
        QCOMPARE(inner->name, QStringLiteral("inner"));
        QVERIFY(!inner->child);
    }

    // Four references to one child object, from two parents and twice in the list, check that the
    // archiver writes it once and the unarchiver hands back one instance for all of them.
    void sharedObjectsAreWrittenOnceAndKeepTheirIdentity()
    {
        auto shared = makeClip(QStringLiteral("shared"));
        auto a = makeClip(QStringLiteral("a"));
        auto b = makeClip(QStringLiteral("b"));
        a->child = shared;
        b->child = shared;
        const QByteArray archive =
            KeyedArchiver::archivedDataWithRootObject(QVariantList{wrap(a), wrap(b), wrap(shared), wrap(shared)});
        const QVariantList objects = PropertyList::parse(archive).toMap().value(QStringLiteral("$objects")).toList();
        QCOMPARE(objects.count(QStringLiteral("shared")), 1);

        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const QVariantList list = unarchiver.decodeRoot(archive).toList();
        QCOMPARE(list.size(), 4);
        const auto da = clipOf(list[0]);
        const auto db = clipOf(list[1]);
        QVERIFY(da && db && da != db);
        QVERIFY(da->child);
        // Identity is compared by raw pointer, so equal contents in two separate instances would
        // fail.
        QCOMPARE(da->child.get(), db->child.get());
        QCOMPARE(list[2].value<ArchivablePtr>().get(), da->child.get());
        QCOMPARE(list[3].value<ArchivablePtr>().get(), da->child.get());
    }

    // A clip that is its own child must still archive. On reading, the reference back to the clip
    // being read comes back null instead of rebuilding the loop.
    void objectContainingItselfReadsWithANullInnerReference()
    {
        auto loop = makeClip(QStringLiteral("loop"));
        loop->child = loop;
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(wrap(loop));
        loop->child.reset(); // break the cycle so the test does not leak
        QVERIFY(!archive.isEmpty());
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const auto decoded = clipOf(unarchiver.decodeRoot(archive));
        QVERIFY(decoded);
        QCOMPARE(decoded->name, QStringLiteral("loop"));
        // The null inner reference also keeps the decoded clip free of a shared_ptr cycle.
        QVERIFY(!decoded->child);
    }

    // An OtherThing with no registered factory takes its slot as a null ArchivablePtr, so the list
    // keeps three entries and the integer after it is read as usual.
    void unregisteredClassesReadAsNull()
    {
        const QVariantList root{wrap(makeClip(QStringLiteral("c"))),
                                QVariant::fromValue<ArchivablePtr>(std::make_shared<OtherThing>()), 5};
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(root);
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const QVariantList list = unarchiver.decodeRoot(archive).toList();
        QCOMPARE(list.size(), 3);
        QVERIFY(clipOf(list[0]));
        // The slot keeps the object meta type even though it is empty.
        QVERIFY(list[1].canConvert<ArchivablePtr>());
        QVERIFY(!list[1].value<ArchivablePtr>());
        QCOMPARE(list[2], QVariant(5));

        // With no factories at all, even the TestClip entry reads as null.
        KeyedUnarchiver nothingRegistered;
        QVERIFY(!nothingRegistered.decodeRoot(archive).toList().value(0).value<ArchivablePtr>());
    }

    // Uses a KeyedArchiver directly as a top-level coder with three keys. decodeRoot returns the
    // value under "root" and leaves the archive loaded, so the typed getters below read its other
    // top-level keys.
    void typedObjectLookUp()
    {
        auto clip = makeClip(QStringLiteral("outer"));
        clip->child = std::make_shared<OtherThing>();
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        // The factory builds nothing unless field x is 1, which OtherThing::encodeWithCoder
        // writes.
        unarchiver.registerClass(QStringLiteral("OtherThing"), [](KeyedUnarchiver &coder) -> ArchivablePtr {
            return coder.decodeInt(QStringLiteral("x")) == 1 ? std::make_shared<OtherThing>() : nullptr;
        });
        KeyedArchiver archiver;
        archiver.encodeObject(QStringLiteral("clip"), clip);
        archiver.encodeObject(QStringLiteral("root"), clip->child);
        archiver.encodeInt(QStringLiteral("version"), 3);
        const QVariant root = unarchiver.decodeRoot(archiver.encodedData());
        QVERIFY(root.value<ArchivablePtr>());
        // Outside a factory the getters read the archive's top level.
        QCOMPARE(unarchiver.decodeInt(QStringLiteral("version")), 3);
        QVERIFY(unarchiver.decodeObjectOfClass<TestClip>(QStringLiteral("clip")));
        // decodeObjectOfClass returns null when the stored object is of another class, as well as
        // when the key is absent.
        QVERIFY(!unarchiver.decodeObjectOfClass<OtherThing>(QStringLiteral("clip")));
        QVERIFY(!unarchiver.decodeObjectOfClass<TestClip>(QStringLiteral("absent")));
        QVERIFY(!unarchiver.containsValueForKey(QStringLiteral("absent")));
        QCOMPARE(unarchiver.decodeInt(QStringLiteral("absent"), 9), 9);
    }

    // Every getter here is asked for a key holding another kind. Only an integer read as a double
    // converts; text is not parsed as a number, and numbers are not read as text, data or objects.
    void fieldsOfTheWrongKindReadAsDefaults()
    {
        KeyedArchiver archiver;
        archiver.encodeString(QStringLiteral("text"), QStringLiteral("5"));
        archiver.encodeInt(QStringLiteral("number"), 7);
        archiver.encodeDouble(QStringLiteral("big"), 1e300);
        archiver.encodeValue(QStringLiteral("root"), QVariantList());
        KeyedUnarchiver unarchiver;
        // decodeRoot must run first, because it loads the archive whose top-level keys the getters
        // below read.
        QVERIFY(unarchiver.decodeRoot(archiver.encodedData()).isValid());
        QCOMPARE(unarchiver.decodeInt(QStringLiteral("text"), -1), -1);
        QCOMPARE(unarchiver.decodeString(QStringLiteral("number"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(unarchiver.decodeData(QStringLiteral("number")), QByteArray());
        // 1e300 is far beyond qint64, so decodeInt returns its default instead of a clamped or
        // wrapped value.
        QCOMPARE(unarchiver.decodeInt(QStringLiteral("big"), -2), -2);
        QCOMPARE(unarchiver.decodeDouble(QStringLiteral("number")), 7.0);
        QVERIFY(!unarchiver.decodeObject(QStringLiteral("text")));
    }

    void valuesThatCannotBeArchivedGiveNoData_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown kind") << QVariant::fromValue(QPointF(1, 2));
        QTest::newRow("unknown kind in a list") << QVariant(QVariantList{1, QVariant::fromValue(QPointF(1, 2))});
        // ~quint64(0) is 2^64 - 1, which no signed 64-bit integer holds.
        QTest::newRow("unsigned beyond range") << QVariant(QVariantList{QVariant(~quint64(0))});
        // kMaxDepth + 10 list wrappers around a list of one integer exceed the archiver's nesting
        // limit.
        QVariant deep = QVariantList{1};
        for (int i = 0; i < KeyedArchiver::kMaxDepth + 10; ++i)
            deep = QVariantList{deep};
        QTest::newRow("too deep") << deep;
    }

    // A failed encode leaves encodedData empty with errorString set, and the static helper returns
    // empty data for the same value.
    void valuesThatCannotBeArchivedGiveNoData()
    {
        QFETCH(QVariant, value);
        KeyedArchiver archiver;
        archiver.encodeValue(QStringLiteral("root"), value);
        QVERIFY(archiver.encodedData().isEmpty());
        QVERIFY(!archiver.errorString().isEmpty());
        QVERIFY(KeyedArchiver::archivedDataWithRootObject(value).isEmpty());
    }

    void objectsNestedTooDeeplyGiveNoData()
    {
        auto head = makeClip(QStringLiteral("0"));
        auto node = head;
        // Builds a chain of kMaxDepth + 10 clips, each the child of the one before it, deeper than
        // the archiver allows.
        for (int i = 1; i < KeyedArchiver::kMaxDepth + 10; ++i) {
            auto next = makeClip(QString::number(i));
            node->child = next;
            node = next;
        }
        QVERIFY(KeyedArchiver::archivedDataWithRootObject(wrap(head)).isEmpty());
        // Just inside the limit it works.
        auto shallow = makeClip(QStringLiteral("a"));
        shallow->child = makeClip(QStringLiteral("b"));
        QVERIFY(!KeyedArchiver::archivedDataWithRootObject(wrap(shallow)).isEmpty());
    }

    // Each row pairs bytes with a fragment the refusal message must contain. The rows range from
    // input that is no property list at all to archives broken in a single entry.
    void malformedArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        const QByteArray valid = validRichArchive();
        QTest::newRow("empty") << QByteArray() << QStringLiteral("empty input");
        // Half an archive loses its trailer, which the binary format keeps at the end, so the
        // refusal names the trailer.
        QTest::newRow("truncated") << valid.left(valid.size() / 2) << QStringLiteral("trailer");
        QTest::newRow("trailer cut off") << valid.left(valid.size() - 1) << QStringLiteral("trailer");
        QByteArray random(2048, '\0');
        // A fixed seed makes the random bytes the same on every run.
        QRandomGenerator generator(99);
        for (char &c : random)
            c = char(generator.bounded(256));
        QTest::newRow("random bytes") << random << QStringLiteral("not a property list");
        // Behind the binary magic, the random bytes fail at the trailer.
        QTest::newRow("random bytes after the magic") << QByteArray("bplist00") + random << QStringLiteral("trailer");
        // A valid XML property list that lacks the $archiver key.
        QTest::newRow("XML that is not an archive") << PropertyList::serialize(QVariantMap{{QStringLiteral("a"), 1}}, PropertyList::Format::Xml) << QStringLiteral("$archiver");
        // A valid binary property list whose top level is a list, not a dictionary.
        QTest::newRow("list at the top") << PropertyList::serialize(QVariantList{1}, PropertyList::Format::Binary) << QStringLiteral("not a dictionary");

        {
            RawArchive a;
            a.setRootUid(a.add(plist_new_string("x")));
            // bytes copies the entries, so one RawArchive gives both rows: one with no $archiver
            // and one with another archiver's name.
            QTest::newRow("no archiver name") << a.bytes(nullptr) << QStringLiteral("$archiver");
            QTest::newRow("wrong archiver name") << a.bytes("NSArchiver") << QStringLiteral("$archiver");
        }
        {
            RawArchive a;
            a.add(plist_new_string("x"));
            // An entry but no "root" under $top is refused with the same message as a root of the
            // wrong kind.
            QTest::newRow("no root") << a.bytes() << QStringLiteral("root is not a reference");
        }
        {
            RawArchive a;
            a.add(plist_new_string("x"));
            a.setRoot(plist_new_uint(1));
            QTest::newRow("root not a reference") << a.bytes() << QStringLiteral("root is not a reference");
        }
        {
            RawArchive a;
            a.add(plist_new_string("x"));
            // Only entries 0 and 1 exist, so UID 2 is one past the end.
            a.setRootUid(2);
            QTest::newRow("root out of range") << a.bytes() << QStringLiteral("out of range");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("NSArray");
            plist_t array = RawArchive::object(cls);
            // Reference 0 is the valid null entry; the refusal comes from 99 and names it.
            plist_dict_set_item(array, "NS.objects", RawArchive::uids({0, 99}));
            a.setRootUid(a.add(array));
            QTest::newRow("list entry out of range") << a.bytes() << QStringLiteral("reference 99 out of range");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("NSArray");
            plist_t array = RawArchive::object(cls);
            plist_t items = plist_new_array();
            plist_array_append_item(items, plist_new_uint(1));
            plist_dict_set_item(array, "NS.objects", items);
            a.setRootUid(a.add(array));
            QTest::newRow("list entry not a reference") << a.bytes() << QStringLiteral("other than references");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("NSArray");
            plist_t array = RawArchive::object(cls);
            plist_dict_set_item(array, "NS.objects", plist_new_string("no list"));
            a.setRootUid(a.add(array));
            QTest::newRow("list entries not a list") << a.bytes() << QStringLiteral("not a list");
        }
        {
            RawArchive a;
            // No entry 77 exists; the archive holds just "$null" and this object.
            plist_t array = RawArchive::object(77);
            plist_dict_set_item(array, "NS.objects", RawArchive::uids({}));
            a.setRootUid(a.add(array));
            QTest::newRow("class out of range") << a.bytes() << QStringLiteral("class reference 77");
        }
        {
            RawArchive a;
            // "NSArray" repeated 153600 times is 1075200 bytes.
            const QByteArray name = QByteArray("NSArray").repeated(150 * 1024);
            const quint64 cls = a.addClass(name.constData());
            plist_t array = RawArchive::object(cls);
            plist_dict_set_item(array, "NS.objects", RawArchive::uids({}));
            a.setRootUid(a.add(array));
            QTest::newRow("class name of a megabyte") << a.bytes() << QStringLiteral("longer than any class's");
        }
        {
            RawArchive a;
            // The $class reference points at a text entry instead of a class dictionary.
            const quint64 notAClass = a.add(plist_new_string("NSArray"));
            plist_t array = RawArchive::object(notAClass);
            plist_dict_set_item(array, "NS.objects", RawArchive::uids({}));
            a.setRootUid(a.add(array));
            QTest::newRow("class entry is a text") << a.bytes() << QStringLiteral("class entry");
        }
        {
            RawArchive a;
            // The entry at UID 1 names UID 1 as its class, so its class entry is a dictionary
            // without $classname.
            plist_t selfClass = RawArchive::object(1);
            a.setRootUid(a.add(selfClass));
            QTest::newRow("object is its own class") << a.bytes() << QStringLiteral("class entry");
        }
        {
            RawArchive a;
            plist_t noClass = plist_new_dict();
            plist_dict_set_item(noClass, "NS.objects", RawArchive::uids({}));
            a.setRootUid(a.add(noClass));
            QTest::newRow("object without a class") << a.bytes() << QStringLiteral("no class reference");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("NSDictionary");
            const quint64 key = a.add(plist_new_string("k"));
            plist_t dict = RawArchive::object(cls);
            // Two keys with one value; the refusal reports both counts.
            plist_dict_set_item(dict, "NS.keys", RawArchive::uids({key, key}));
            plist_dict_set_item(dict, "NS.objects", RawArchive::uids({key}));
            a.setRootUid(a.add(dict));
            QTest::newRow("more keys than values") << a.bytes() << QStringLiteral("2 keys and 1 values");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("NSDictionary");
            // The same number entry serves as key and value, but keys must be texts.
            const quint64 number = a.add(plist_new_uint(3));
            plist_t dict = RawArchive::object(cls);
            plist_dict_set_item(dict, "NS.keys", RawArchive::uids({number}));
            plist_dict_set_item(dict, "NS.objects", RawArchive::uids({number}));
            a.setRootUid(a.add(dict));
            QTest::newRow("key not a text") << a.bytes() << QStringLiteral("key is not a text");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("NSString");
            plist_t text = RawArchive::object(cls);
            // NS.string holds an integer where the text should be.
            plist_dict_set_item(text, "NS.string", plist_new_uint(1));
            a.setRootUid(a.add(text));
            QTest::newRow("text object without text") << a.bytes() << QStringLiteral("no text");
        }
        {
            RawArchive a;
            // A bare plist array as an entry; lists in an archive are objects with a class and
            // NS.objects.
            plist_t bare = plist_new_array();
            plist_array_append_item(bare, plist_new_uint(1));
            a.setRootUid(a.add(bare));
            QTest::newRow("plain list as an entry") << a.bytes() << QStringLiteral("kind that an archive does not hold");
        }
        {
            // A chain of lists, each holding the next, deeper than allowed.
            RawArchive a;
            const quint64 cls = a.addClass("NSArray");
            // Same layout as nestedLists, with five lists beyond kMaxDepth.
            const int levels = KeyedArchiver::kMaxDepth + 5;
            const quint64 first = a.add(plist_new_string("placeholder"));
            for (int i = 0; i < levels; ++i) {
                plist_t array = RawArchive::object(cls);
                plist_dict_set_item(array, "NS.objects", RawArchive::uids({first + quint64(i) + 2}));
                a.add(array);
            }
            a.add(plist_new_string("leaf"));
            a.setRootUid(first + 1);
            QTest::newRow("nesting too deep") << a.bytes() << QStringLiteral("nest deeper");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            plist_t clip = RawArchive::object(cls);
            // Object fields are checked too: a child reference past the end refuses the whole
            // archive.
            plist_dict_set_item(clip, "child", plist_new_uid(1000));
            a.setRootUid(a.add(clip));
            QTest::newRow("object field out of range") << a.bytes() << QStringLiteral("reference 1000 out of range");
        }
        {
            // Two references to the next list at every level: 2^60 copies
            // for whoever expands the shared objects.
            QList<QByteArray> objects;
            // Object i is a two-item binary list whose references both point to object i + 1, so
            // expanding every reference down to the last object would yield 2^60 leaves.
            const int levels = 60;
            for (int i = 0; i < levels; ++i) {
                QByteArray array;
                array += char(0xA2);
                array += char(i + 1);
                array += char(i + 1);
                objects.append(array);
            }
            objects.append(QByteArray(1, char(0x10)).append(char(1)));
            // Top object 0 is the outermost list; the file holds 61 objects in all.
            QTest::newRow("shared-object bomb") << handWrittenBinaryPlist(objects, 0) << QStringLiteral("too many objects");
        }
        {
            // One list at index 0 whose only reference is 0 itself.
            QList<QByteArray> objects{QByteArray("\xA1\x00", 2)};
            QTest::newRow("binary list containing itself") << handWrittenBinaryPlist(objects, 0) << QStringLiteral("contains itself");
        }
        {
            // A one-object file whose list claims far more items than the file could hold.
            QList<QByteArray> objects{QByteArray("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)};
            QTest::newRow("binary list claiming a huge count") << handWrittenBinaryPlist(objects, 0) << QStringLiteral("outside its data");
        }
        {
            // The only object refers to index 5, while the file holds one object.
            QList<QByteArray> objects{QByteArray("\xA1\x05", 2)};
            QTest::newRow("binary reference out of range") << handWrittenBinaryPlist(objects, 0) << QStringLiteral("outside its data");
        }
        {
            QByteArray deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
            // 300000 opening tags, each nesting one array deeper, far beyond any depth limit.
            deepXml += QByteArray("<array>").repeated(300000) + QByteArray("</array>").repeated(300000) + "</plist>";
            QTest::newRow("XML nesting deep enough to exhaust the stack") << deepXml << QStringLiteral("nests too deeply");
        }
    }

    // After each refusal the same unarchiver decodes a good archive. This shows a failed read
    // leaves nothing behind and that success clears errorString.
    void malformedArchivesAreRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const QVariant decoded = unarchiver.decodeRoot(data);
        QVERIFY2(!decoded.isValid(), qPrintable(decoded.typeName() ? QString::fromLatin1(decoded.typeName()) : QString()));
        QVERIFY2(unarchiver.errorString().contains(reason), qPrintable(unarchiver.errorString()));
        // The unarchiver is usable again afterwards.
        QVERIFY(unarchiver.decodeRoot(KeyedArchiver::archivedDataWithRootObject(QStringLiteral("ok"))).isValid());
        QVERIFY(unarchiver.errorString().isEmpty());
    }

    // The list at UID 2 refers to itself and to "$null". Both items read as null, so the list
    // keeps its length without a loop.
    void listContainingItselfReadsWithANullEntry()
    {
        RawArchive a;
        const quint64 cls = a.addClass("NSArray");
        // "$null" is entry 0 and the class entry 1, so the list lands at 2; the QCOMPARE below
        // checks that arithmetic.
        const quint64 self = 2;
        plist_t array = RawArchive::object(cls);
        plist_dict_set_item(array, "NS.objects", RawArchive::uids({self, 0}));
        QCOMPARE(a.add(array), self);
        a.setRootUid(self);
        KeyedUnarchiver unarchiver;
        const QVariantList list = unarchiver.decodeRoot(a.bytes()).toList();
        QCOMPARE(list.size(), 2);
        QVERIFY(!list[0].value<ArchivablePtr>());
        QVERIFY(!list[1].value<ArchivablePtr>());
    }

    // Mutable class names read as their plain counterparts: text, data and list.
    void platformTextAndDataObjectsAreUnderstood()
    {
        RawArchive a;
        const quint64 stringClass = a.addClass("NSMutableString");
        const quint64 dataClass = a.addClass("NSMutableData");
        const quint64 arrayClass = a.addClass("NSMutableArray");
        plist_t text = RawArchive::object(stringClass);
        plist_dict_set_item(text, "NS.string", plist_new_string("hi"));
        const quint64 textUid = a.add(text);
        plist_t data = RawArchive::object(dataClass);
        plist_dict_set_item(data, "NS.data", plist_new_data("ab", 2));
        const quint64 dataUid = a.add(data);
        plist_t array = RawArchive::object(arrayClass);
        plist_dict_set_item(array, "NS.objects", RawArchive::uids({textUid, dataUid}));
        a.setRootUid(a.add(array));
        KeyedUnarchiver unarchiver;
        QCOMPARE(unarchiver.decodeRoot(a.bytes()), QVariant(QVariantList{QStringLiteral("hi"), QByteArray("ab")}));
    }

    // Shapes of references, each with the answer the reader gives: the decoded
    // value as ShapeWriter text, or "refused: " and a part of the reason.
    void referenceShapesDecodeAsBefore_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 list = a.addClass("NSArray");
            // The root list refers to one clip three times around a "$null". Labels show all three
            // end at one instance: #1 first, then @1, and UID 0 prints as null.
            const quint64 clip = a.add(rawClip(cls, a.add(plist_new_string("a"))));
            plist_t root = RawArchive::object(list);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({clip, clip, 0, clip}));
            a.setRootUid(a.add(root));
            QTest::newRow("one object referenced three times") << a.bytes() << QStringLiteral("[clip(a)#1{child:null},@1,null,@1]");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 list = a.addClass("NSArray");
            const quint64 shared = a.add(rawClip(cls, a.add(plist_new_string("s"))));
            // Both parents refer to one child, and labels follow reading order: p1 is 1, its child
            // s is 2, p2 is 3.
            const quint64 p1 = a.add(rawClip(cls, a.add(plist_new_string("p1")), qint64(shared)));
            const quint64 p2 = a.add(rawClip(cls, a.add(plist_new_string("p2")), qint64(shared)));
            plist_t root = RawArchive::object(list);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({p1, p2}));
            a.setRootUid(a.add(root));
            QTest::newRow("two parents share a child") << a.bytes()
                                                       << QStringLiteral("[clip(p1)#1{child:clip(s)#2{child:null}},clip(p2)#3{child:@2}]");
        }
        {
            RawArchive a;
            const quint64 list = a.addClass("NSArray");
            // Texts and numbers have no identity in ShapeWriter output, so the shared list prints
            // in full each time.
            const quint64 text = a.add(plist_new_string("t"));
            const quint64 number = a.add(plist_new_uint(7));
            plist_t inner = RawArchive::object(list);
            plist_dict_set_item(inner, "NS.objects", RawArchive::uids({text, number}));
            const quint64 shared = a.add(inner);
            plist_t root = RawArchive::object(list);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({shared, text, shared, number}));
            a.setRootUid(a.add(root));
            QTest::newRow("shared list, text and number") << a.bytes() << QStringLiteral("[['t',7],'t',['t',7],7]");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 name = a.add(plist_new_string("a"));
            // The clip's index is computed before it is added so its child can name it; QCOMPARE
            // checks the arithmetic.
            const quint64 self = name + 1;
            QCOMPARE(a.add(rawClip(cls, name, qint64(self))), self);
            a.setRootUid(self);
            QTest::newRow("object is its own child") << a.bytes() << QStringLiteral("clip(a)#1{child:null}");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 list = a.addClass("NSArray");
            const quint64 nameA = a.add(plist_new_string("a"));
            const quint64 nameB = a.add(plist_new_string("b"));
            // Both indices are fixed before either clip is added, since each clip refers to the
            // other.
            const quint64 clipA = nameB + 1;
            const quint64 clipB = nameB + 2;
            a.add(rawClip(cls, nameA, qint64(clipB)));
            a.add(rawClip(cls, nameB, qint64(clipA)));
            a.setRootUid(clipA);
            QTest::newRow("two objects in a cycle") << a.bytes() << QStringLiteral("clip(a)#1{child:clip(b)#2{child:null}}");
            // The same RawArchive gets a new root list. bytes copies everything, so the row above
            // keeps its own root.
            plist_t root = RawArchive::object(list);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({clipA, clipB, clipA}));
            a.setRootUid(a.add(root));
            QTest::newRow("a cycle reached from both ends") << a.bytes()
                                                           << QStringLiteral("[clip(a)#1{child:clip(b)#2{child:null}},@2,@1]");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 list = a.addClass("NSArray");
            const quint64 name = a.add(plist_new_string("a"));
            // outer is the root list's future index, since the clip takes name + 1.
            const quint64 outer = name + 2;
            plist_t clip = rawClip(cls, name);
            // The clip's tags refer back to the list that contains it. That reference reads as
            // null, so the tags stay empty and are not printed, and the list's own reference to
            // itself also prints null.
            plist_dict_set_item(clip, "tags", plist_new_uid(outer));
            const quint64 clipUid = a.add(clip);
            plist_t root = RawArchive::object(list);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({clipUid, outer}));
            QCOMPARE(a.add(root), outer);
            a.setRootUid(outer);
            QTest::newRow("list reached again through an object inside it") << a.bytes() << QStringLiteral("[clip(a)#1{child:null},null]");
        }
        {
            RawArchive a;
            const quint64 dictClass = a.addClass("NSDictionary");
            const quint64 key = a.add(plist_new_string("k"));
            // The dictionary's only value is itself, which reads as null.
            const quint64 self = key + 1;
            plist_t dict = RawArchive::object(dictClass);
            plist_dict_set_item(dict, "NS.keys", RawArchive::uids({key}));
            plist_dict_set_item(dict, "NS.objects", RawArchive::uids({self}));
            QCOMPARE(a.add(dict), self);
            a.setRootUid(self);
            QTest::newRow("dictionary holding itself") << a.bytes() << QStringLiteral("{k:null}");
        }
        {
            // The leaf counts as a level of its own.
            QString deepest = QStringLiteral("'leaf'");
            // kMaxDepth - 1 lists plus the leaf make kMaxDepth levels, the most accepted. One more
            // list exceeds the limit, and the message then names 256.
            for (int i = 0; i < KeyedArchiver::kMaxDepth - 1; ++i)
                deepest = QLatin1Char('[') + deepest + QLatin1Char(']');
            QTest::newRow("lists nested to the depth limit") << nestedLists(KeyedArchiver::kMaxDepth - 1) << deepest;
            QTest::newRow("lists nested one deeper") << nestedLists(KeyedArchiver::kMaxDepth)
                                                     << QStringLiteral("refused: nest deeper than 256");
        }
        {
            // The text at the bottom of the deepest chain was read near the top first.
            RawArchive a;
            const quint64 cls = a.addClass("NSArray");
            const quint64 leaf = a.add(plist_new_string("leaf"));
            const quint64 chain = leaf + 1;
            // The root, kMaxDepth - 1 lists and the leaf make kMaxDepth + 1 levels, one more than
            // nestedLists is allowed. The read still succeeds, because the leaf was already read
            // as the root's first entry.
            const int levels = KeyedArchiver::kMaxDepth - 1;
            for (int i = 0; i < levels; ++i) {
                plist_t array = RawArchive::object(cls);
                // The last list in the chain refers to the leaf instead of to a further list.
                plist_dict_set_item(array, "NS.objects", RawArchive::uids({i + 1 < levels ? chain + quint64(i) + 1 : leaf}));
                a.add(array);
            }
            plist_t root = RawArchive::object(cls);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({leaf, chain}));
            a.setRootUid(a.add(root));
            QString deepest = QStringLiteral("'leaf'");
            for (int i = 0; i < levels; ++i)
                deepest = QLatin1Char('[') + deepest + QLatin1Char(']');
            QTest::newRow("a text read again below the depth limit") << a.bytes()
                                                                   << QStringLiteral("['leaf',") + deepest + QLatin1Char(']');
        }
        {
            // Each object is the child of the one after it; the root is the last.
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 name = a.add(plist_new_string("c"));
            quint64 previous = a.add(rawClip(cls, name));
            // kMaxDepth + 10 clips in all, each holding the previous one as its child, so the root
            // is the outermost.
            for (int i = 1; i < KeyedArchiver::kMaxDepth + 10; ++i)
                previous = a.add(rawClip(cls, name, qint64(previous)));
            a.setRootUid(previous);
            QTest::newRow("objects nested deeper than the limit") << a.bytes() << QStringLiteral("refused: nest deeper");
        }
        {
            RawArchive a;
            // The root reference may be UID 0; it reads as a valid value that prints as null, not
            // as a refusal.
            a.setRootUid(0);
            QTest::newRow("root is the null entry") << a.bytes() << QStringLiteral("null");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 other = a.addClass("OtherThing");
            const quint64 list = a.addClass("NSArray");
            const quint64 number = a.add(plist_new_uint(5));
            const quint64 stranger = a.add(RawArchive::object(other));
            const quint64 name = a.add(plist_new_string("a"));
            // Children pointing at "$null", at a number and at an unregistered class all read as
            // null without refusing the archive. Each clip still gets its own label.
            const quint64 toNull = a.add(rawClip(cls, name, 0));
            const quint64 toNumber = a.add(rawClip(cls, name, qint64(number)));
            const quint64 toStranger = a.add(rawClip(cls, name, qint64(stranger)));
            plist_t root = RawArchive::object(list);
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({toNull, toNumber, toStranger, stranger}));
            a.setRootUid(a.add(root));
            QTest::newRow("children that are null, a number and an unknown class") << a.bytes()
                << QStringLiteral("[clip(a)#1{child:null},clip(a)#2{child:null},clip(a)#3{child:null},null]");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            // A class entry is a dictionary without $class, so reading it as an object is refused.
            a.setRootUid(a.add(rawClip(cls, a.add(plist_new_string("a")), qint64(cls))));
            QTest::newRow("child refers to a class entry") << a.bytes() << QStringLiteral("refused: no class reference");
        }
        {
            RawArchive a;
            const quint64 cls = a.addClass("TestClip");
            const quint64 list = a.addClass("NSArray");
            const quint64 good = a.add(rawClip(cls, a.add(plist_new_string("a"))));
            const quint64 bad = a.add(rawClip(cls, a.add(plist_new_string("b")), 999));
            plist_t root = RawArchive::object(list);
            // The clip with child 999 comes after good was read twice, and the whole archive is
            // still refused.
            plist_dict_set_item(root, "NS.objects", RawArchive::uids({good, good, bad}));
            a.setRootUid(a.add(root));
            QTest::newRow("dangling child after shared objects were read") << a.bytes()
                                                                            << QStringLiteral("refused: reference 999 out of range");
        }
        {
            RawArchive a;
            const quint64 list = a.addClass("NSArray");
            // With "$null" at 0 and the class at 1, the list is UID 2 and refers to 3, one past
            // the three entries.
            const quint64 root = list + 1;
            plist_t items = RawArchive::object(list);
            plist_dict_set_item(items, "NS.objects", RawArchive::uids({root + 1}));
            QCOMPARE(a.add(items), root);
            a.setRootUid(root);
            QTest::newRow("list entry one past the last object") << a.bytes() << QStringLiteral("refused: reference 3 out of range (3 objects)");
        }
        {
            RawArchive a;
            const quint64 dictClass = a.addClass("NSDictionary");
            const quint64 value = a.add(plist_new_string("v"));
            plist_t dict = RawArchive::object(dictClass);
            plist_dict_set_item(dict, "NS.keys", RawArchive::uids({50}));
            plist_dict_set_item(dict, "NS.objects", RawArchive::uids({value}));
            a.setRootUid(a.add(dict));
            QTest::newRow("dictionary key out of range") << a.bytes() << QStringLiteral("refused: reference 50 out of range");
        }
        {
            RawArchive a;
            const quint64 list = a.addClass("NSArray");
            // list + 1 is the object's own UID 2, so its class entry is itself and has no
            // $classname.
            plist_t items = RawArchive::object(list + 1);
            plist_dict_set_item(items, "NS.objects", RawArchive::uids({}));
            a.setRootUid(a.add(items));
            QTest::newRow("class reference to the object itself") << a.bytes() << QStringLiteral("refused: class entry 2 is broken");
            RawArchive b;
            b.addClass("NSArray");
            // b holds "$null", the class and this object, so class UID 3 is just past the end; b's
            // class entry is never referred to.
            plist_t past = RawArchive::object(3);
            plist_dict_set_item(past, "NS.objects", RawArchive::uids({}));
            b.setRootUid(b.add(past));
            QTest::newRow("class reference one past the last object") << b.bytes() << QStringLiteral("refused: class reference 3 out of range");
        }
    }

    void referenceShapesDecodeAsBefore()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const QVariant decoded = unarchiver.decodeRoot(data);
        const QString refused = QStringLiteral("refused: ");
        if (expected.startsWith(refused)) {
            QVERIFY2(!decoded.isValid(), qPrintable(ShapeWriter().describe(decoded)));
            QVERIFY2(unarchiver.errorString().contains(expected.mid(refused.size())), qPrintable(unarchiver.errorString()));
        } else {
            QVERIFY2(decoded.isValid(), qPrintable(unarchiver.errorString()));
            QCOMPARE(ShapeWriter().describe(decoded), expected);
        }
    }

    // Checks that texts of hundreds of kilobytes, a long dictionary key and a text starting with a
    // byte order mark come back unchanged. Also checks that refusing an archive full of long texts
    // leaves the unarchiver able to read.
    void longTextsReadBackWhereverTheyAre()
    {
        // Over a megabyte of long texts: they are made beside the rest of the archive.
        auto longText = [](const QString &piece, qsizetype length) {
            // Repeats @p piece, then truncates to exactly @p length UTF-16 units.
            QString text;
            while (text.size() < length)
                text += piece;
            text.truncate(length);
            return text;
        };
        const QString plain = longText(QStringLiteral("words of a long title. "), 400 * 1024);
        // Beginning with a byte order mark, which is part of the text.
        const QString scripts = longText(QStringLiteral("\uFEFFGrüße – 川の光 – Ночь \U0001F600 "), 150 * 1024);
        // An 80K-character text, used both as a dictionary key and, in names, as a value.
        const QString key = longText(QStringLiteral("key "), 80 * 1024);
        auto clip = makeClip(scripts);
        const QVariantMap root{
            {key, plain},
            {QStringLiteral("list"), QVariantList{plain, scripts, QStringLiteral("short"), plain}},
            {QStringLiteral("clip"), wrap(clip)},
            {QStringLiteral("names"), QVariantList{plain + QStringLiteral("!"), key}},
        };
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(root);
        // More than 1 MiB of output confirms the texts were written at full length.
        QVERIFY(archive.size() > 1024 * 1024);
        KeyedUnarchiver unarchiver;
        registerTestClasses(unarchiver);
        const QVariantMap decoded = unarchiver.decodeRoot(archive).toMap();
        QVERIFY2(!decoded.isEmpty(), qPrintable(unarchiver.errorString()));
        QCOMPARE(decoded.value(key).toString(), plain);
        QCOMPARE(decoded.value(QStringLiteral("list")).toList(),
                 (QVariantList{plain, scripts, QStringLiteral("short"), plain}));
        const auto readClip = std::dynamic_pointer_cast<TestClip>(decoded.value(QStringLiteral("clip")).value<ArchivablePtr>());
        QVERIFY(readClip);
        QCOMPARE(readClip->name, scripts);
        const QVariantList names = decoded.value(QStringLiteral("names")).toList();
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.at(0).toString(), plain + QStringLiteral("!"));
        QCOMPARE(names.at(1).toString(), key);

        // Long texts before a reference out of range: the archive is refused
        // and the reader can read the next one.
        RawArchive raw;
        const quint64 arrayClass = raw.addClass("NSArray");
        QList<quint64> texts;
        for (int i = 0; i < 4; ++i)
            texts.append(raw.add(plist_new_string((QByteArray(300 * 1024, char('a' + i))).constData())));
        plist_t list = RawArchive::object(arrayClass);
        // The bad reference is the list's last item, behind four valid long texts.
        plist_dict_set_item(list, "NS.objects", RawArchive::uids({texts[0], texts[1], texts[2], texts[3], 999}));
        raw.setRootUid(raw.add(list));
        QVERIFY(!unarchiver.decodeRoot(raw.bytes()).isValid());
        QVERIFY2(unarchiver.errorString().contains(QStringLiteral("out of range")), qPrintable(unarchiver.errorString()));
        QCOMPARE(unarchiver.decodeRoot(archive).toMap().value(key).toString(), plain);
    }

    // Runs 4000 rounds of random byte mutations on validRichArchive. Every read must either
    // succeed, in which case the result is archived again, or fail with a message. The number of
    // readable results is only reported, not checked.
    void mutatedArchivesNeverCrash()
    {
        const QByteArray valid = validRichArchive();
        QVERIFY(!valid.isEmpty());
        // Thousands of refusals would bury the test output.
        QLoggingCategory::setFilterRules(QStringLiteral("ovrin.platform.*=false"));
        auto restoreLogging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        // A fixed seed, so a failing round can be reproduced.
        QRandomGenerator generator(20240611);
        const char interesting[] = {'\x00', '\x01', '\x0f', '\x10', '\x7f', '\x80', '\xa1', '\xaf', '\xd1', '\xff'};
        int readBack = 0;
        for (int round = 0; round < 4000; ++round) {
            QByteArray data = valid;
            // Each round applies 1 to 6 mutations to a fresh copy of the valid archive.
            const int mutations = 1 + int(generator.bounded(6));
            // Truncation can empty the data, which ends the round early since no position is left
            // to pick.
            for (int m = 0; m < mutations && !data.isEmpty(); ++m) {
                // Half of the changes hit the offset table and trailer, where
                // one byte redirects whole objects.
                const bool tail = generator.bounded(2) == 0;
                const qsizetype span = tail ? std::min<qsizetype>(data.size(), 64) : data.size();
                // at falls within the last span bytes. For a 1000-byte archive and a tail change,
                // span is 64 and at lies in 936..999.
                const qsizetype at = data.size() - span + qsizetype(generator.bounded(quint32(span)));
                switch (generator.bounded(6)) {
                case 0:
                    // Flips one randomly chosen bit.
                    data[at] = char(data[at] ^ char(1 << generator.bounded(8)));
                    break;
                case 1:
                    data[at] = char(generator.bounded(256));
                    break;
                case 2:
                    data[at] = interesting[generator.bounded(int(sizeof interesting))];
                    break;
                case 3:
                    // Drops everything from at onward.
                    data.truncate(at);
                    break;
                case 4:
                    data.insert(at, char(generator.bounded(256)));
                    break;
                case 5: {
                    const qsizetype length = 1 + qsizetype(generator.bounded(16));
                    // Copies 1 to 16 bytes from a random position (fewer near the end) and inserts
                    // them at at, repeating real structure.
                    data.insert(at, data.mid(qsizetype(generator.bounded(quint32(data.size()))), length));
                    break;
                }
                }
            }
            // A fresh unarchiver per round, so each round starts from the same state.
            KeyedUnarchiver unarchiver;
            registerTestClasses(unarchiver);
            const QVariant decoded = unarchiver.decodeRoot(data);
            // A valid result must survive re-archiving; its output is not checked, only that
            // writing it finishes.
            if (decoded.isValid()) {
                ++readBack;
                // Whatever was read can be written again.
                KeyedArchiver::archivedDataWithRootObject(decoded);
            } else {
                // A refusal must carry a reason.
                QVERIFY(!unarchiver.errorString().isEmpty());
            }
        }
        // Reported only, since the number depends on the seed and on the archive's bytes.
        qInfo("%d of 4000 mutated archives were still readable", readBack);
    }
};

OVRIN_TEST_MAIN(KeyedArchiverTest)
#include "tst_KeyedArchiver.moc"
