/*
 * Checks a track model's default state, its round trip through a keyed archive, and which item
 * classes each track type accepts. Tracks are encoded with KeyedArchiver and read back through
 * decodeTrack, which registers the track class and the item classes on a new KeyedUnarchiver
 * before decoding the root. ForeignObject writes any keys under any class name, so tests can hand
 * the decoder missing, mistyped or unexpected fields. initTestCase builds the media once in a
 * temporary folder, and cleanup resets the default settings after each test function.
 */
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMTrackModel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Stands in for a track written by another program: any class name, any
// values under any keys.
class ForeignObject : public Archivable
{
public:
    ForeignObject(QString className, QVariantMap fields)
        : m_className(std::move(className))
        , m_fields(std::move(fields))
    {
    }
    // Returning the stored name lets a ForeignObject pass as a track archive
    // (missingKeysReadAsDefaults) or as a class nobody registers, such as the stranger in
    // foreignFieldsReadAsDefaults_data.
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // Each map entry becomes one archive key with its QVariant written as it is, so nested
        // lists, maps and objects reach the decoder unchanged; an empty map writes an object with
        // no keys at all.
        for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
            coder.encodeValue(it.key(), it.value());
    }

private:
    QString m_className;
    QVariantMap m_fields;
};

// Wraps an archivable in a QVariant so it can sit among plain values in field maps and lists, or
// be handed over as an archive root.
QVariant object(const ArchivablePtr &archivable)
{
    return QVariant::fromValue(archivable);
}

QMTrackModelPtr decodeTrack(const QByteArray &data)
{
    KeyedUnarchiver unarchiver;
    // The track class and the item classes are registered before decodeRoot; the "unknown class
    // among the items" row expects any class left out here to be dropped from the items.
    unarchiver.registerClass(QMTrackModel::kArchiveClassName,
                             [](KeyedUnarchiver &coder) -> ArchivablePtr { return QMTrackModel::initWithCoder(coder); });
    QMAVItemArchive::registerItemClasses(unarchiver);
    // The tests treat a null result from fromVariant as a failed decode.
    return QMTrackModel::fromVariant(unarchiver.decodeRoot(data));
}

QMTrackModelPtr roundTrip(const QMTrackModelPtr &track)
{
    // Encodes and decodes in one step, so the result is a newly decoded track rather than the
    // pointer passed in.
    return decodeTrack(KeyedArchiver::archivedDataWithRootObject(object(track)));
}

} // namespace

class tst_QMTrackModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void newTrackIsEmpty();
    void archiveKeepsFieldsAndItems();
    void numbersAreArchivedAsLow32Bits_data();
    void numbersAreArchivedAsLow32Bits();
    void filePathIsNotArchived();
    void missingKeysReadAsDefaults();
    void foreignFieldsReadAsDefaults_data();
    void foreignFieldsReadAsDefaults();
    void itemFitsTrack_data();
    void itemFitsTrack();

private:
    // The generated media live in this folder for the whole run, and the fixtures' items point at
    // files inside it.
    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
};

void tst_QMTrackModel::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());
}

void tst_QMTrackModel::cleanup()
{
    // Runs after each test function so that settings one test changes do not carry into the next.
    QMAVDefaultSettings::resetForTests();
}

void tst_QMTrackModel::newTrackIsEmpty()
{
    QMTrackModel track;
    QCOMPARE(track.trackType(), quint64(0));
    // A new track has row 0 and type 0, and type 0 is not a valid track type, as the last check
    // shows.
    QCOMPARE(track.indexItem(), qint64(0));
    QCOMPARE(track.Mute(), false);
    QVERIFY(track.filePath().isEmpty());
    QVERIFY(track.trackItems().isEmpty());
    QVERIFY(!track.hasValidTrackType());
}

void tst_QMTrackModel::archiveKeepsFieldsAndItems()
{
    // Each fixture track is archived and read back on its own, and its items are compared through
    // their own archive bytes.
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    for (const QMTrackModelPtr &original : tracks) {
        const QMTrackModelPtr copy = roundTrip(original);
        QVERIFY(copy);
        // Pointer inequality confirms the decode built a new track instead of handing back the
        // original.
        QVERIFY(copy != original);
        QCOMPARE(copy->trackType(), original->trackType());
        QCOMPARE(copy->indexItem(), original->indexItem());
        QCOMPARE(copy->Mute(), original->Mute());
        QCOMPARE(copy->trackItems().size(), original->trackItems().size());
        for (qsizetype i = 0; i < original->trackItems().size(); ++i) {
            const QMAVBaseItemPtr &item = original->trackItems().at(i);
            const QMAVBaseItemPtr &read = copy->trackItems().at(i);
            QCOMPARE(read->archiveClassName(), item->archiveClassName());
            // Comparing each item's archived form checks every field the item writes without
            // listing them here.
            QCOMPARE(ProjectFixtures::itemArchive(read), ProjectFixtures::itemArchive(item));
        }
    }
}

void tst_QMTrackModel::numbersAreArchivedAsLow32Bits_data()
{
    QTest::addColumn<qint64>("indexItem");
    QTest::addColumn<quint64>("trackType");
    QTest::addColumn<qint64>("readIndexItem");
    QTest::addColumn<quint64>("readTrackType");

    QTest::newRow("in range") << qint64(3) << quint64(4) << qint64(3) << quint64(4);
    QTest::newRow("negative row") << qint64(-2) << quint64(1) << qint64(-2) << quint64(1);
    // Worked example: 2^32 + 5 keeps only its low 32 bits and reads back as 5; 2^32 + 2 reads back
    // as 2.
    QTest::newRow("above 32 bits") << (qint64(1) << 32) + 5 << (quint64(1) << 32) + 2 << qint64(5) << quint64(2);
    // 0x80000000 has the top bit of the low half set, so the row reads back as qint32 min
    // (-2147483648); 0xffffffff reads back with every bit set, which is quint64 max, so the type's
    // low half is also read as signed and then widened.
    QTest::newRow("top bit of the low half")
        << qint64(0x80000000) << quint64(0xffffffff) << qint64(std::numeric_limits<qint32>::min())
        << std::numeric_limits<quint64>::max();
}

void tst_QMTrackModel::numbersAreArchivedAsLow32Bits()
{
    QFETCH(qint64, indexItem);
    QFETCH(quint64, trackType);
    // No items: only the two numbers are under test.
    auto track = ProjectFixtures::track(trackType, indexItem, {});
    const QMTrackModelPtr read = roundTrip(track);
    QVERIFY(read);
    QTEST(read->indexItem(), "readIndexItem");
    QTEST(read->trackType(), "readTrackType");
}

void tst_QMTrackModel::filePathIsNotArchived()
{
    // The trailing true mutes the track, so the same round trip shows that Mute is archived while
    // filePath is not.
    auto track = ProjectFixtures::track(3, 1, {}, true);
    track->setFilePath(QStringLiteral("/somewhere/a.mp3"));
    const QMTrackModelPtr read = roundTrip(track);
    QVERIFY(read);
    QVERIFY(read->filePath().isEmpty());
    QCOMPARE(read->Mute(), true);
}

void tst_QMTrackModel::missingKeysReadAsDefaults()
{
    // An object with the track's class name and no keys, so every field must fall back to its
    // default.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(
        object(std::make_shared<ForeignObject>(QMTrackModel::kArchiveClassName, QVariantMap{})));
    const QMTrackModelPtr read = decodeTrack(data);
    QVERIFY(read);
    QCOMPARE(read->indexItem(), qint64(0));
    QCOMPARE(read->trackType(), quint64(0));
    QCOMPARE(read->Mute(), false);
    QVERIFY(read->trackItems().isEmpty());
}

void tst_QMTrackModel::foreignFieldsReadAsDefaults_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<quint64>("trackType");
    QTest::addColumn<int>("itemCount");

    // A real audio item; in the rows that give trackItems as a list it is the only entry expected
    // to survive.
    const auto audio = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.audio), CMTimeMake(0, 600));
    const QVariant audioObject = QVariant::fromValue(ArchivablePtr(audio));
    const QVariant stranger = object(std::make_shared<ForeignObject>(QStringLiteral("NSWindow"), QVariantMap{}));

    QTest::newRow("items under a map")
        << QVariantMap{{"trackType", 3}, {"trackItems", QVariantMap{{"a", audioObject}}}} << quint64(3) << 0;
    QTest::newRow("items as a text") << QVariantMap{{"trackType", 3}, {"trackItems", "x"}} << quint64(3) << 0;
    // Plain values and a nested list are skipped while the audio item is kept, so itemCount is 1.
    QTest::newRow("plain values among the items")
        << QVariantMap{{"trackType", 3}, {"trackItems", QVariantList{1, "two", QVariantList{}, audioObject}}}
        << quint64(3) << 1;
    QTest::newRow("unknown class among the items")
        << QVariantMap{{"trackType", 3}, {"trackItems", QVariantList{stranger, audioObject, stranger}}} << quint64(3)
        << 1;
    // A text that looks like a number is not converted, so the track type reads as 0.
    QTest::newRow("track type as a text") << QVariantMap{{"trackType", "3"}} << quint64(0) << 0;
    // A track is not an item, so only the audio item is left.
    QTest::newRow("a track among the items")
        << QVariantMap{{"trackType", 3},
                       {"trackItems", QVariantList{object(ProjectFixtures::track(3, 0, {})), audioObject}}}
        << quint64(3) << 1;
}

void tst_QMTrackModel::foreignFieldsReadAsDefaults()
{
    QFETCH(QVariantMap, fields);
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(
        object(std::make_shared<ForeignObject>(QMTrackModel::kArchiveClassName, fields)));
    // An empty archive would leave the decode checks below testing nothing.
    QVERIFY(!data.isEmpty());
    const QMTrackModelPtr read = decodeTrack(data);
    QVERIFY(read);
    QTEST(read->trackType(), "trackType");
    QTEST(int(read->trackItems().size()), "itemCount");
    // A dropped entry must leave no null pointer behind in the list.
    for (const QMAVBaseItemPtr &item : read->trackItems())
        QVERIFY(item);
}

void tst_QMTrackModel::itemFitsTrack_data()
{
    QTest::addColumn<QString>("itemClass");
    QTest::addColumn<quint64>("fittingCode");

    QTest::newRow("video") << QMAVVideoItem::kArchiveClassName << quint64(1);
    QTest::newRow("photo") << QMAVPhotoItem::kArchiveClassName << quint64(1);
    QTest::newRow("video stack") << QMAVVideoStackItem::kArchiveClassName << quint64(2);
    QTest::newRow("photo layer") << QMAVPhotoLayerItem::kArchiveClassName << quint64(2);
    QTest::newRow("audio") << QMAVAudioItem::kArchiveClassName << quint64(3);
    QTest::newRow("title") << QMAVRichTextItem::kArchiveClassName << quint64(4);
    QTest::newRow("filter") << QMAVFilterItem::kArchiveClassName << quint64(5);
    QTest::newRow("overlay") << QMAVOverLayerItem::kArchiveClassName << quint64(6);
    // A fitting code of 0 means no type fits, because the loop below never expects code 0 to fit.
    QTest::newRow("text layer (only inside a title)") << QMAVTextLayerItem::kArchiveClassName << quint64(0);
}

void tst_QMTrackModel::itemFitsTrack()
{
    QFETCH(QString, itemClass);
    QFETCH(quint64, fittingCode);

    QMAVBaseItemPtr item;
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    for (const QMTrackModelPtr &track : tracks) {
        for (const QMAVBaseItemPtr &candidate : track->trackItems()) {
            // When a class appears on several tracks, the last match found is used.
            if (candidate->archiveClassName() == itemClass)
                item = candidate;
        }
    }
    // If the search finds no text layer among the tracks' items, a bare one is made.
    if (!item && itemClass == QMAVTextLayerItem::kArchiveClassName)
        item = std::make_shared<QMAVTextLayerItem>();
    QVERIFY(item);

    // Codes 0 to 8 go past the highest fitting code, 6, so each item must fit its one code and be
    // refused by every other, 0, 7 and 8 included.
    for (quint64 code = 0; code <= 8; ++code) {
        QMTrackModel track;
        track.setTrackType(code);
        QCOMPARE(track.itemFitsTrack(*item), code == fittingCode && code != 0);
    }
}

OVRIN_TEST_MAIN(tst_QMTrackModel)
#include "tst_QMTrackModel.moc"
